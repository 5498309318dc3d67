/*
 * Decodes UTF-8 one code point at a time in decodeUtf8At, which the other two functions loop over:
 * decodeUtf8 collects the code points and withReplacementCharacters rebuilds the text from them.
 * Any byte that does not start a valid sequence is consumed alone as U+FFFD, so each call advances
 * one to four bytes and decoding never fails.
 */
#include "text/Utf8Decode.h"

namespace Tarquell {

namespace {

constexpr bool isContinuation(unsigned char b) { return (b & 0xC0u) == 0x80u; }

}  // namespace

std::uint32_t decodeUtf8At(std::string_view text, std::size_t& pos) {
  // Reads relative to `pos` without bounds checks; each branch checks `left` before reading past
  // the lead byte.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  const std::size_t left = text.size() - pos;  // bytes from the lead on
  const unsigned char b0 = byte(0);

  if (b0 < 0x80u) {
    pos += 1;
    return b0;
  }
  // 0xC0 and 0xC1 are left out because they could only give overlong forms of values below 0x80.
  if (b0 >= 0xC2u && b0 <= 0xDFu) {
    if (left >= 2 && isContinuation(byte(1))) {
      const std::uint32_t c = (std::uint32_t(b0 & 0x1Fu) << 6) | (byte(1) & 0x3Fu);
      pos += 2;
      return c;
    }
  } else if (b0 >= 0xE0u && b0 <= 0xEFu) {
    if (left >= 3 && isContinuation(byte(1)) && isContinuation(byte(2))) {
      const unsigned char b1 = byte(1);
      // E0 followed by a byte below A0 would give a value below U+0800, and ED followed by A0 or
      // more would give a surrogate in D800..DFFF.
      const bool overlong = b0 == 0xE0u && b1 < 0xA0u;
      const bool surrogate = b0 == 0xEDu && b1 >= 0xA0u;
      if (!overlong && !surrogate) {
        const std::uint32_t c =
            (std::uint32_t(b0 & 0x0Fu) << 12) | (std::uint32_t(b1 & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
        pos += 3;
        return c;
      }
    }
  } else if (b0 >= 0xF0u && b0 <= 0xF4u) {
    if (left >= 4 && isContinuation(byte(1)) && isContinuation(byte(2)) && isContinuation(byte(3))) {
      const unsigned char b1 = byte(1);
      // F0 followed by a byte below 90 gives a value below U+10000; F4 followed by 90 or more goes
      // past U+10FFFF.
      const bool overlong = b0 == 0xF0u && b1 < 0x90u;
      const bool tooLarge = b0 == 0xF4u && b1 >= 0x90u;
      if (!overlong && !tooLarge) {
        const std::uint32_t c = (std::uint32_t(b0 & 0x07u) << 18) | (std::uint32_t(b1 & 0x3Fu) << 12) |
                                (std::uint32_t(byte(2) & 0x3Fu) << 6) | (byte(3) & 0x3Fu);
        pos += 4;
        return c;
      }
    }
  }
  // Stray continuation bytes, 0xC0/0xC1, 0xF5..0xFF and every broken sequence.
  pos += 1;
  return kReplacementCharacter;
}

std::string withReplacementCharacters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const std::uint32_t c = decodeUtf8At(text, pos);
    // Only a one-byte replacement is rewritten as EF BF BD; a real U+FFFD in the input decodes
    // from three bytes and is copied unchanged.
    if (c == kReplacementCharacter && pos - start == 1)
      out += "\xEF\xBF\xBD";
    else
      out.append(text.substr(start, pos - start));
  }
  return out;
}

void decodeUtf8(std::string_view text, std::vector<std::uint32_t>& out) {
  out.clear();
  // Each code point takes at least one byte, so the byte count bounds the number of code points.
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) out.push_back(decodeUtf8At(text, pos));
}

}  // namespace Tarquell
