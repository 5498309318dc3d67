#pragma once
// Template and data values quoted in error messages. A value can be any size (a 100 MB string
// from a template or a column); a message keeps its first few hundred bytes and an ellipsis.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace Tarquell {

inline constexpr std::size_t kMaxQuotedBytes = 200;

// Appends `text` when short enough; otherwise its first kMaxQuotedBytes bytes, cut back to the
// start of a UTF-8 sequence so that no character is split, followed by "...".
inline void appendShortened(std::string& out, std::string_view text) {
  if (text.size() <= kMaxQuotedBytes) {
    out.append(text);
    return;
  }
  std::size_t end = kMaxQuotedBytes;
  // At most three continuation bytes belong to the character that starts before them.
  for (int k = 0; k < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u; ++k) --end;
  out.append(text.substr(0, end));
  out.append("...");
}

inline std::string shortenedForMessage(std::string_view text) {
  std::string out;
  appendShortened(out, text);
  return out;
}

// "'<text>'", shortened as above.
inline std::string quotedForMessage(std::string_view text) {
  std::string out;
  out.reserve(std::min(text.size(), kMaxQuotedBytes + 3) + 2);
  out.push_back('\'');
  appendShortened(out, text);
  out.push_back('\'');
  return out;
}

}  // namespace Tarquell
