#pragma once
// The one bound on JSON nesting. RapidJSON's reader, deep copy, writer and our merge all
// recurse once per level, so an unbounded document would overflow the stack; real templates
// nest fewer than ten levels.
#include <cstddef>
#include <optional>
#include <string_view>

#include <rapidjson/document.h>

namespace Tarquell {

// Containers (objects and arrays) on the deepest route through a document, the root included.
inline constexpr std::size_t kMaxJsonDepth = 512;

// Offset of the first '[' or '{' (outside strings) that opens a level beyond kMaxJsonDepth,
// found by a linear scan without recursion; nullopt when the text stays within the limit.
std::optional<std::size_t> findExcessiveNesting(std::string_view text);

// Containers on the deepest route of `value` (a scalar has 0). Descends at most `cap` + 1
// levels, so it returns at most `cap` + 1 and its own recursion stays bounded.
std::size_t jsonDepth(const rapidjson::Value& value, std::size_t cap = kMaxJsonDepth);

inline bool exceedsJsonDepth(const rapidjson::Value& value) {
  return jsonDepth(value, kMaxJsonDepth) > kMaxJsonDepth;
}

}  // namespace Tarquell
