#pragma once
// UTF-8 decoding that never fails: every byte that does not start a valid
// sequence becomes its own U+FFFD.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tarquell {

inline constexpr std::uint32_t kReplacementCharacter = 0xFFFD;

// Decodes the code point starting at `pos` and moves `pos` past it; `pos` must be < text.size().
std::uint32_t decodeUtf8At(std::string_view text, std::size_t& pos);

// Replaces the contents of `out` with the code points of `text`.
void decodeUtf8(std::string_view text, std::vector<std::uint32_t>& out);

// `text` as valid UTF-8, with U+FFFD where decodeUtf8 gives one, so that exported text says
// what the rasteriser draws.
std::string withReplacementCharacters(std::string_view text);

}  // namespace Tarquell
