// Glyph rasterisation of the TrueType engine: one anti-aliased coverage bitmap per glyph.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "spec/Limits.h"
#include "text/FontEntry.h"
#include "text/FontSizeCheck.h"
#include "text/ParserAllocations.h"
#include "text/StbTextEngine.h"

namespace Tarquell {

namespace {

// Curve flattening tolerance of the rasteriser, in pixels.
constexpr float kFlatnessPx = 0.35f;
// Bitmap bounds beyond this cannot be represented by the rasteriser's int arithmetic.
constexpr float kMaxBoundPx = float(1 << 30);

// The one error for any glyph box that cannot be represented, thrown by both pixelBound and
// bitmapBox.
[[noreturn]] void tooLarge() { throw std::runtime_error("StbTextEngine::rasterizeGlyph: glyph bitmap is too large"); }

int pixelBound(float value) {
  // The negated `<=` also rejects NaN, which compares false. For example, 2^31 is above 2^30 and
  // throws here instead of reaching the int cast.
  if (!(std::fabs(value) <= kMaxBoundPx)) tooLarge();
  return static_cast<int>(value);
}

// The glyph's outline and its box in font units; count 0 when it has none (a space, an
// empty glyph).
class Outline {
 public:
  // For a CFF font the glyph's complexity is checked before its outline is parsed at all.
  Outline(const FontEntry& font, int glyph) : info_(&font.fontInfo) {
    if (info_->cff.size != 0 && !cffGlyphWithinBudget(*info_, glyph))
      throw std::runtime_error("StbTextEngine::rasterizeGlyph: glyph outline is too complex");
    // If stbtt_GetGlyphShape throws part-way, the scope frees whatever it had allocated. release()
    // then takes the returned vertex array out of the scope so that this object owns it and the
    // destructor frees it.
    ParserAllocations scope;
    count_ = stbtt_GetGlyphShape(info_, glyph, &vertices_);
    scope.release(vertices_);
    // A glyph whose shape has no vertices or no box is treated as having no outline; any vertex
    // array is still freed by the destructor.
    if (count_ <= 0 || !stbtt_GetGlyphBox(info_, glyph, &x0, &y0, &x1, &y1)) count_ = 0;
  }
  ~Outline() { stbtt_FreeShape(info_, vertices_); }
  Outline(const Outline&) = delete;
  Outline& operator=(const Outline&) = delete;

  int count() const { return count_; }
  stbtt_vertex* vertices() const { return vertices_; }
  // The glyph's box in font units, with y pointing up; all four stay 0 when count is 0.
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

 private:
  const stbtt_fontinfo* info_;
  stbtt_vertex* vertices_ = nullptr;
  int count_ = 0;
};

// The bitmap box of an outline's font-unit box at this scale. A font's glyph boxes are
// arbitrary data, so the size is bounded here whatever the font size.
GlyphBox bitmapBox(const Outline& o, float scale) {
  GlyphBox box;
  if (o.count() <= 0) return box;
  const int left = pixelBound(std::floor(static_cast<float>(o.x0) * scale));
  // Font units grow upward and bitmap rows grow downward, so the top comes from -y1 and the bottom
  // from -y0. For example, y0 = -200, y1 = 700 at scale 0.02 gives top = floor(-14) = -14 and
  // bottom = ceil(4) = 4, a height of 18.
  const int top = pixelBound(std::floor(-static_cast<float>(o.y1) * scale));
  const int right = pixelBound(std::ceil(static_cast<float>(o.x1) * scale));
  const int bottom = pixelBound(std::ceil(-static_cast<float>(o.y0) * scale));
  // The difference is taken in long long; with both bounds within ±2^30 it cannot overflow.
  const long long width = static_cast<long long>(right) - left;
  const long long height = static_cast<long long>(bottom) - top;
  // Only a positive area is checked against kMaxCanvasPixels. A zero or negative width or height
  // passes and gives a box that rasterizeGlyph returns without coverage.
  if (width > 0 && height > 0 && static_cast<unsigned long long>(width * height) > kMaxCanvasPixels) tooLarge();
  box.width = static_cast<int>(width);
  box.height = static_cast<int>(height);
  box.xoff = left;
  box.yoff = top;
  return box;
}

}  // namespace

GlyphBitmap StbTextEngine::rasterizeGlyph(std::string_view family, std::uint16_t weight, FontStyle style,
                                          std::uint32_t codepoint, float fontSizePx) const {
  checkFontSize(fontSizePx, "StbTextEngine::rasterizeGlyph");
  const FontEntry& font = resolveFont(family, weight, style);
  // Pixels per font unit; for example 16 px on a 2048 unitsPerEm font gives 0.0078125.
  const float scale = fontSizePx / static_cast<float>(font.unitsPerEm);
  const int glyph = glyphIndexOf(font, codepoint);

  GlyphBitmap bitmap;
  // The advance is set before the outline is examined, so a glyph without an outline, such as a
  // space, still moves the pen.
  bitmap.advance = static_cast<float>(glyphAdvance(font, glyph)) * scale;
  const Outline outline(font, glyph);
  if (outline.count() <= 0) return bitmap;
  const GlyphBox box = bitmapBox(outline, scale);
  bitmap.width = box.width;
  bitmap.height = box.height;
  bitmap.xoff = box.xoff;
  bitmap.yoff = box.yoff;
  // A box with no area returns with offsets and advance set but with empty coverage.
  if (bitmap.width < 1 || bitmap.height < 1) return bitmap;

  // Coverage is row-major, one byte per pixel; its size is bounded by the kMaxCanvasPixels check
  // in bitmapBox.
  bitmap.coverage.assign(static_cast<std::size_t>(box.width) * static_cast<std::size_t>(box.height), 0);
  stbtt__bitmap target{bitmap.width, bitmap.height, bitmap.width, bitmap.coverage.data()};
  // This scope frees any block the rasteriser allocates if it throws part-way.
  const ParserAllocations scope;
  // The box offsets move the outline so that the box's top-left corner lands on pixel (0, 0); the
  // 1 is stb_truetype's invert flag, which flips the font's upward y into bitmap rows.
  stbtt_Rasterize(&target, kFlatnessPx, outline.vertices(), outline.count(), scale, scale, 0.0f, 0.0f, box.xoff,
                  box.yoff, 1, nullptr);
  return bitmap;
}

GlyphBox StbTextEngine::glyphBitmapBox(std::string_view family, std::uint16_t weight, FontStyle style,
                                       std::uint32_t codepoint, float fontSizePx) const {
  // The operation name matches rasterizeGlyph so that this call reports the same errors.
  checkFontSize(fontSizePx, "StbTextEngine::rasterizeGlyph");
  const FontEntry& font = resolveFont(family, weight, style);
  const float scale = fontSizePx / static_cast<float>(font.unitsPerEm);
  const Outline outline(font, glyphIndexOf(font, codepoint));
  return bitmapBox(outline, scale);
}

GlyphOutline StbTextEngine::glyphOutline(std::string_view family, std::uint16_t weight, FontStyle style,
                                         std::uint32_t codepoint, float fontSizePx) const {
  checkFontSize(fontSizePx, "StbTextEngine::rasterizeGlyph");
  const FontEntry& font = resolveFont(family, weight, style);
  GlyphOutline result;
  result.font = &font;
  result.glyph = glyphIndexOf(font, codepoint);
  result.scale = fontSizePx / static_cast<float>(font.unitsPerEm);
  const Outline outline(font, result.glyph);
  result.box = bitmapBox(outline, result.scale);
  // When the outline has count 0, the result gets an empty box and no vertices.
  result.vertices.reserve(static_cast<std::size_t>(std::max(0, outline.count())));
  for (int i = 0; i < outline.count(); ++i) {
    const stbtt_vertex& v = outline.vertices()[i];
    // Vertices stay in font units; result.scale converts them to pixels, as it does for
    // rasterisation.
    result.vertices.push_back(OutlineVertex{v.type, v.x, v.y, v.cx, v.cy, v.cx1, v.cy1});
  }
  return result;
}

}  // namespace Tarquell
