#pragma once
// Records of text layout and glyph rasterisation.
#include <cstdint>
#include <limits>
#include <vector>

#include "spec/Enums.h"

namespace Tarquell {

struct TextWrap {
  float maxWidthPx = std::numeric_limits<float>::infinity();
  TextWrapMode mode = TextWrapMode::none;
};

struct PositionedGlyph {
  std::uint32_t codepoint = 0;
  float x = 0.0f;
  float baselineY = 0.0f;
};

struct TextLine {
  std::uint64_t firstGlyph = 0;
  std::uint64_t glyphCount = 0;
  float width = 0.0f;
  float baselineY = 0.0f;
};

struct TextLayout {
  std::vector<PositionedGlyph> glyphs;
  std::vector<TextLine> lines;
  float width = 0.0f;
  float height = 0.0f;
  float ascent = 0.0f;
  float descent = 0.0f;
  float lineGap = 0.0f;
};

struct TextMetrics {
  float width = 0.0f;
  float height = 0.0f;
  float ascent = 0.0f;
  float descent = 0.0f;
  float lineGap = 0.0f;
};

struct GlyphBitmap {
  int width = 0;
  int height = 0;
  int xoff = 0;
  int yoff = 0;
  float advance = 0.0f;
  std::vector<std::uint8_t> coverage;  // width * height bytes, rows from the top
};

// The box a glyph's bitmap would have, without its coverage.
struct GlyphBox {
  int width = 0;
  int height = 0;
  int xoff = 0;
  int yoff = 0;
};

}  // namespace Tarquell
