/*
 * Finds, for each distinct text in a command list, the code points no registered font can draw,
 * and builds one message per such text. findMissingGlyphs decodes each text once, asks the engine
 * about each printable code point through a cache shared by all texts, and quotes the text with
 * quoted and encodeUtf8.
 */
#include "render/MissingGlyphs.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "text/Utf8Decode.h"

namespace Tarquell {
namespace {

constexpr std::size_t kQuotedCodePoints = 80;  // a longer text is cut in the message

// Picks 1 to 4 UTF-8 bytes by the code point's range; U+2713 is below 0x10000, so it becomes three
// bytes E2 9C 93.
std::string encodeUtf8(std::uint32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Keeps at most kQuotedCodePoints code points and adds "..." when more were cut, so an
// 81-code-point text shows its first 80.
std::string quoted(const std::vector<std::uint32_t>& codePoints) {
  std::string text = "'";
  for (std::size_t i = 0; i < codePoints.size() && i < kQuotedCodePoints; ++i) text += encodeUtf8(codePoints[i]);
  if (codePoints.size() > kQuotedCodePoints) text += "...";
  return text + "'";
}

}  // namespace

std::vector<std::string> findMissingGlyphs(const CommandList& list, const ITextEngine& engine) {
  std::vector<std::string> messages;
  std::unordered_set<std::string_view> seenTexts;
  std::unordered_map<std::uint32_t, bool> covered;  // each code point asked once per render
  std::vector<std::uint32_t> codePoints;
  for (const DrawCommand& command : list.commands) {
    const auto* element = std::get_if<TextElement>(&command);
    // Texts already seen are skipped, so each distinct text gives at most one message; the
    // string_view keys point into the command list.
    if (element == nullptr || !seenTexts.insert(element->text).second) continue;
    decodeUtf8(element->text, codePoints);
    std::vector<std::uint32_t> missing;
    for (const std::uint32_t c : codePoints) {
      if (c < 0x20 || c == 0x7F) continue;  // line breaks and controls are never drawn
      // Only a new code point is sent to the engine, so each is asked once for the whole list.
      auto [slot, added] = covered.try_emplace(c, true);
      if (added) slot->second = engine.anyFontHasGlyph(c);
      // A code point repeated within one text is listed once, in order of first appearance.
      if (!slot->second && std::find(missing.begin(), missing.end(), c) == missing.end()) missing.push_back(c);
    }
    if (missing.empty()) continue;
    std::string message = "text " + quoted(codePoints) + " has characters missing from every registered font: ";
    for (std::size_t i = 0; i < missing.size(); ++i) {
      char code[16];
      // At least four hex digits: 0x41 gives U+0041, 0x1F600 gives U+1F600.
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(missing[i]));
      message += (i > 0 ? ", '" : "'") + encodeUtf8(missing[i]) + "' (" + code + ")";
    }
    messages.push_back(std::move(message));
  }
  return messages;
}

}  // namespace Tarquell
