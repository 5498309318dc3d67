// Glyph rasterisation of the TrueType engine: one anti-aliased coverage bitmap per glyph.
#include <climits>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "text/FontEntry.h"
#include "text/FontSizeCheck.h"
#include "text/StbTextEngine.h"

namespace Tarquell {

namespace {

// Curve flattening tolerance of the rasteriser, in pixels.
constexpr float kFlatnessPx = 0.35f;
// Bitmap bounds beyond this cannot be represented by the rasteriser's int arithmetic.
constexpr float kMaxBoundPx = float(1 << 30);

int pixelBound(float value) {
  if (!(std::fabs(value) <= kMaxBoundPx))
    throw std::runtime_error("StbTextEngine::rasterizeGlyph: glyph bitmap is too large");
  return static_cast<int>(value);
}

}  // namespace

GlyphBitmap StbTextEngine::rasterizeGlyph(std::string_view family, std::uint16_t weight, FontStyle style,
                                          std::uint32_t codepoint, float fontSizePx) const {
  checkFontSize(fontSizePx, "StbTextEngine::rasterizeGlyph");
  const FontEntry& font = resolveFont(family, weight, style);
  const float scale = fontSizePx / static_cast<float>(font.unitsPerEm);
  const int glyph = glyphIndexOf(font, codepoint);

  GlyphBitmap bitmap;
  bitmap.advance = static_cast<float>(glyphAdvance(font, glyph)) * scale;

  stbtt_vertex* rawVertices = nullptr;
  const int vertexCount = stbtt_GetGlyphShape(&font.fontInfo, glyph, &rawVertices);
  const auto freeShape = [&font](stbtt_vertex* v) { stbtt_FreeShape(&font.fontInfo, v); };
  const std::unique_ptr<stbtt_vertex, decltype(freeShape)> vertices(rawVertices, freeShape);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (vertexCount <= 0 || !stbtt_GetGlyphBox(&font.fontInfo, glyph, &x0, &y0, &x1, &y1)) return bitmap;

  const int left = pixelBound(std::floor(static_cast<float>(x0) * scale));
  const int top = pixelBound(std::floor(-static_cast<float>(y1) * scale));
  const int right = pixelBound(std::ceil(static_cast<float>(x1) * scale));
  const int bottom = pixelBound(std::ceil(-static_cast<float>(y0) * scale));
  const long long width = static_cast<long long>(right) - left;
  const long long height = static_cast<long long>(bottom) - top;
  if (width > 0 && height > 0 && width * height > INT_MAX)
    throw std::runtime_error("StbTextEngine::rasterizeGlyph: glyph bitmap is too large");

  bitmap.width = static_cast<int>(width);
  bitmap.height = static_cast<int>(height);
  bitmap.xoff = left;
  bitmap.yoff = top;
  if (bitmap.width < 1 || bitmap.height < 1) return bitmap;

  bitmap.coverage.assign(static_cast<std::size_t>(width * height), 0);
  stbtt__bitmap target{bitmap.width, bitmap.height, bitmap.width, bitmap.coverage.data()};
  stbtt_Rasterize(&target, kFlatnessPx, vertices.get(), vertexCount, scale, scale, 0.0f, 0.0f, left, top, 1,
                  nullptr);
  return bitmap;
}

}  // namespace Tarquell
