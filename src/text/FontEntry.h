#pragma once
// A loaded font: the file's bytes, the parser state over them and what layout needs
// per code point without searching the font.
#include <stb_truetype.h>

#include <array>
#include <cstdint>
#include <vector>

#include "text/FontBufferCheck.h"

namespace Tarquell {

struct FontEntry {
  std::vector<unsigned char> fontData;  // the parser points into this buffer
  stbtt_fontinfo fontInfo{};
  int ascent = 0;  // 'hhea' values in font units
  int descent = 0;
  int lineGap = 0;
  int unitsPerEm = 0;  // 'head' value, never 0
  bool hasKerning = false;
  // Glyph index and advance width of the code points below 256, the bulk of plot text.
  std::array<std::uint16_t, 256> latinGlyph{};
  std::array<std::int16_t, 256> latinAdvance{};
};

// Initialises the parser on a buffer that passed checkFontBuffer; false when it refuses it.
bool initFontInfo(stbtt_fontinfo& info, unsigned char* data, const CheckedFont& font);

// Work bounds of one CFF glyph: charstring steps interpreted (operators and operands, through
// every subroutine call) and outline vertices. Real glyphs need a few thousand of each.
inline constexpr std::uint64_t kMaxCharstringSteps = std::uint64_t(1) << 18;
inline constexpr std::uint64_t kMaxCharstringVertices = std::uint64_t(1) << 16;
// Font units the pen may travel, far below the int range the parser converts positions to.
inline constexpr double kMaxCharstringReach = double(1 << 30);

// False when the parser would exceed those bounds on this CFF glyph; the parser must then not
// be asked for its outline or its box.
bool cffGlyphWithinBudget(const stbtt_fontinfo& info, int glyph);

// The character map's glyph for a code point. Glyph indices are 16-bit; a map that
// gives anything else (a damaged 32-bit map) gives the missing glyph, 0.
inline int lookupGlyph(const stbtt_fontinfo& info, std::uint32_t codepoint) {
  const int glyph = stbtt_FindGlyphIndex(&info, static_cast<int>(codepoint));
  return (glyph < 0 || glyph > 0xFFFF) ? 0 : glyph;
}

inline int glyphIndexOf(const FontEntry& font, std::uint32_t codepoint) {
  if (codepoint < 256) return font.latinGlyph[codepoint];
  return lookupGlyph(font.fontInfo, codepoint);
}

// Advance width in font units. The side bearing is never asked for: the parser reads it
// from a part of 'hmtx' that the file need not have.
inline int glyphAdvance(const FontEntry& font, int glyph) {
  int advance = 0;
  stbtt_GetGlyphHMetrics(&font.fontInfo, glyph, &advance, nullptr);
  return advance;
}

inline int codepointAdvance(const FontEntry& font, std::uint32_t codepoint) {
  if (codepoint < 256) return font.latinAdvance[codepoint];
  return glyphAdvance(font, glyphIndexOf(font, codepoint));
}

// Kerning in font units from 'GPOS' or else 'kern', 0 when the font has neither.
inline int codepointKern(const FontEntry& font, std::uint32_t first, std::uint32_t second) {
  if (!font.hasKerning) return 0;
  return stbtt_GetGlyphKernAdvance(&font.fontInfo, glyphIndexOf(font, first), glyphIndexOf(font, second));
}

}  // namespace Tarquell
