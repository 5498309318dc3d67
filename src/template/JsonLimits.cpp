/*
 * Bounds JSON nesting without overflowing the stack. findExcessiveNesting scans raw text before
 * any parse, and jsonDepth measures a parsed value with recursion that stops one level past its
 * cap, so callers can check before copying, merging or writing.
 */
#include "template/JsonLimits.h"

namespace Tarquell {

std::optional<std::size_t> findExcessiveNesting(std::string_view text) {
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;  // the escaped character never ends the string
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        // The bracket that brings the depth to 513 is the one reported: 513 opening brackets in a
        // row give offset 512.
        if (++depth > kMaxJsonDepth) return i;
        break;
      case ']':
      case '}':
        // A stray closer leaves the depth at zero instead of wrapping it around.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return std::nullopt;
}

namespace {

std::size_t depthBelow(const rapidjson::Value& value, std::size_t level, std::size_t cap) {
  // `level` containers enclose `value`; stop descending once the cap is passed.
  if (!value.IsObject() && !value.IsArray()) return level;
  const std::size_t here = level + 1;
  // Past the cap the subtree is not visited, and the loops below stop once a child passes it, so
  // recursion stays within cap + 1 levels.
  if (here > cap) return here;
  std::size_t deepest = here;
  if (value.IsObject()) {
    for (auto it = value.MemberBegin(); it != value.MemberEnd() && deepest <= cap; ++it) {
      const std::size_t d = depthBelow(it->value, here, cap);
      if (d > deepest) deepest = d;
    }
  } else {
    for (auto it = value.Begin(); it != value.End() && deepest <= cap; ++it) {
      const std::size_t d = depthBelow(*it, here, cap);
      if (d > deepest) deepest = d;
    }
  }
  return deepest;
}

}  // namespace

std::size_t jsonDepth(const rapidjson::Value& value, std::size_t cap) { return depthBelow(value, 0, cap); }

}  // namespace Tarquell
