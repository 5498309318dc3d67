#pragma once
// Structural checks of a font file before the TrueType parser sees it. The parser
// trusts every offset and count in the file; these checks make sure that whatever it
// will read lies inside the buffer, so a truncated or damaged file is rejected
// instead of being read out of bounds.
#include <cstdint>
#include <optional>
#include <span>

namespace Tarquell {

struct CheckedFont {
  std::uint32_t fontStart = 0;  // offset of the first font (non-zero inside a collection)
  std::uint32_t cffOffset = 0;  // 'CFF ' table when the font has no 'glyf' outlines, else 0
  std::uint32_t cffLength = 0;
  std::uint16_t unitsPerEm = 0;
};

// Largest file the parser's 32-bit offsets and its CFF reader can address safely.
inline constexpr std::size_t kMaxFontFileBytes = 0x3FFFFFFF;

// nullopt when the buffer is not a font the parser can read safely.
std::optional<CheckedFont> checkFontBuffer(std::span<const std::uint8_t> data);

}  // namespace Tarquell
