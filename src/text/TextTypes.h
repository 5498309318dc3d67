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

// One point of a glyph outline in font units, y up: a move, a line, or a quadratic or
// cubic curve to (x, y) with its control points.
struct OutlineVertex {
  enum Kind : std::uint8_t { move = 1, line = 2, quad = 3, cubic = 4 };
  std::uint8_t kind = move;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0, cx1 = 0, cy1 = 0;
};

// A glyph's outline and the bitmap box rasterizeGlyph would give it: a bitmap pixel (j, i)
// covers the outline points with x * scale - xoff in [j, j + 1) and -y * scale - yoff in
// [i, i + 1). `font` and `glyph` identify the outline across sizes.
struct GlyphOutline {
  const void* font = nullptr;
  int glyph = 0;
  float scale = 0.0f;
  GlyphBox box;
  std::vector<OutlineVertex> vertices;  // empty for a glyph without outline
};

}  // namespace Tarquell
