#include "render/TextDrawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "render/PrimitiveWork.h"
#include "render/Region.h"
#include "render/TextPlacement.h"

namespace Tarquell {

namespace {

// Rounded pixel coordinate, or nothing when it is not finite.
std::optional<std::int64_t> pixelCoord(float v) {
  const float r = roundHalfAway(v);
  if (!std::isfinite(r)) return std::nullopt;
  return clampCoord(r);
}

// Whether the rounded pixel coordinates from `a` to `b` (either order) can meet [lo, hi).
// Infinite ends reach as far as they point; a NaN end decides nothing, so the pixel loop,
// which drops such pixels itself, is left to decide.
bool spanMeets(float a, float b, std::int32_t lo, std::int32_t hi) {
  const float ra = roundHalfAway(a), rb = roundHalfAway(b);
  if (std::isnan(ra) || std::isnan(rb)) return true;
  return static_cast<double>(std::max(ra, rb)) >= lo && static_cast<double>(std::min(ra, rb)) < hi;
}

// The clip of a text command: the current clip and, with clip-to-box, the box's pixel
// bounds. `drawn` is false when both exist and do not overlap.
struct TextClip {
  bool drawn = true;
  std::optional<PixelRect> clip;
};

TextClip textClip(const Canvas& canvas, const TextElement& t, const std::optional<PixelRect>& current) {
  PixelRect box{};
  if (t.clipToBox) box = pixelBounds(canvas, t.box);
  if (current && box.valid()) {
    const PixelRect i{std::max(box.x0, current->x0), std::max(box.y0, current->y0), std::min(box.x1, current->x1),
                      std::min(box.y1, current->y1)};
    if (!i.valid()) return {false, std::nullopt};
    return {true, i};
  }
  if (current) return {true, current};
  if (box.valid()) return {true, box};
  return {true, std::nullopt};
}

// Blend sources for every coverage value: alpha = round(c / 255 * colour alpha).
struct CoverageSources {
  std::array<BlendSource, 256> source;
  std::array<bool, 256> skip;  // alpha rounds to 0
  explicit CoverageSources(Rgba color) {
    for (int c = 0; c < 256; ++c) {
      const std::uint8_t a = roundToByte((static_cast<float>(c) / 255.0f) * static_cast<float>(color.a));
      skip[static_cast<std::size_t>(c)] = c == 0 || a == 0;
      source[static_cast<std::size_t>(c)] = makeBlendSource(Rgba{color.r, color.g, color.b, a});
    }
  }
};

}  // namespace

void drawText(Canvas& canvas, const TextElement& t, const std::optional<PixelRect>& clip,
              const StbTextEngine& engine, GlyphCache& glyphs, WorkBudget* budget) {
  if (t.text.empty()) return;
  chargeWork(budget, t.text.size());
  const TextPlacement placed = placeText(t, engine);
  const TextLayout& layout = placed.layout;
  const float dx = placed.dx, dy = placed.dy;
  const bool vertical = placed.vertical;

  const TextClip tc = textClip(canvas, t, clip);
  if (!tc.drawn) return;
  const PixelRect vis = visibleArea(canvas, tc.clip);
  const bool clockwise = t.orientation == TextOrientation::verticalClockwise;
  const CoverageSources sources(t.color);
  std::vector<std::int64_t> rowPos;      // per bitmap row: canvas column (vertical text)
  std::vector<std::int64_t> colPos;      // per bitmap column: canvas row (vertical text)
  std::vector<int> visibleCols;

  for (const PositionedGlyph& g : layout.glyphs) {
    const GlyphBitmap* cached =
        glyphs.find(engine, t.fontFamily, t.fontWeight, t.fontStyle, g.codepoint, t.fontSize);
    // The box comes without rasterising, and with the errors rasterising would raise, so a
    // glyph that cannot show is neither rasterised nor kept, whatever its size.
    const GlyphBox box = cached ? GlyphBox{cached->width, cached->height, cached->xoff, cached->yoff}
                                : engine.glyphBitmapBox(t.fontFamily, t.fontWeight, t.fontStyle, g.codepoint,
                                                        t.fontSize);
    if (box.width <= 0 || box.height <= 0 || t.color.a == 0 || !vis.valid()) continue;
    const float k = dx + g.x + static_cast<float>(box.xoff);
    const float l = dy + g.baselineY + static_cast<float>(box.yoff);
    // Canvas column of bitmap row i and canvas row of bitmap column j for vertical text,
    // rounded per pixel; both are monotone, so the first and last give the extent.
    const auto columnOfRow = [&](int i) {
      const float fi = static_cast<float>(i);
      return clockwise ? t.box.x + t.box.width - 1.0f - (fi + l) : t.box.x + (fi + l);
    };
    const auto rowOfColumn = [&](int j) {
      const float fj = static_cast<float>(j);
      return clockwise ? t.box.y + (fj + k) : t.box.y + t.box.height - 1.0f - (fj + k);
    };

    std::optional<std::int64_t> gx, gy;
    if (!vertical) {
      gx = pixelCoord(k + t.box.x);
      gy = pixelCoord(l + t.box.y);
      if (!gx || !gy) continue;
      if (*gx >= vis.x1 || *gx + box.width <= vis.x0 || *gy >= vis.y1 || *gy + box.height <= vis.y0) continue;
    } else if (!spanMeets(columnOfRow(0), columnOfRow(box.height - 1), vis.x0, vis.x1) ||
               !spanMeets(rowOfColumn(0), rowOfColumn(box.width - 1), vis.y0, vis.y1)) {
      continue;
    }
    if (budget) {
      // The bitmap made once per glyph and size, then the pixels blended, each weighted by
      // what it costs against a pixel of a plain fill.
      const std::uint64_t made = cached ? 0 : std::uint64_t(box.width) * std::uint64_t(box.height);
      const std::uint64_t blended =
          vertical ? boxWork(columnOfRow(0), rowOfColumn(0), columnOfRow(box.height - 1), rowOfColumn(box.width - 1), vis)
                   : boxWork(double(*gx), double(*gy), double(*gx + box.width), double(*gy + box.height), vis);
      budget->charge(1 + kGlyphPixelMadeWork * made + kGlyphPixelBlendWork * blended);
    }

    const GlyphBitmap& bm =
        cached ? *cached : glyphs.rasterize(engine, t.fontFamily, t.fontWeight, t.fontStyle, g.codepoint, t.fontSize);
    if (bm.coverage.size() < static_cast<std::size_t>(bm.width) * static_cast<std::size_t>(bm.height)) continue;
    const auto blendAt = [&](int i, int j, std::int64_t x, std::int64_t y) {
      const std::uint8_t c = bm.coverage[static_cast<std::size_t>(i) * static_cast<std::size_t>(bm.width) +
                                         static_cast<std::size_t>(j)];
      if (!sources.skip[c]) blendGeneral(pixelAt(canvas, x, y), sources.source[c]);
    };

    if (!vertical) {
      const std::int64_t i0 = std::max<std::int64_t>(0, vis.y0 - *gy);
      const std::int64_t i1 = std::min<std::int64_t>(bm.height, vis.y1 - *gy);
      const std::int64_t j0 = std::max<std::int64_t>(0, vis.x0 - *gx);
      const std::int64_t j1 = std::min<std::int64_t>(bm.width, vis.x1 - *gx);
      for (std::int64_t i = i0; i < i1; ++i) {
        for (std::int64_t j = j0; j < j1; ++j) blendAt(static_cast<int>(i), static_cast<int>(j), *gx + j, *gy + i);
      }
      continue;
    }

    // Vertical text: bitmap row i fixes the canvas column and bitmap column j the canvas
    // row; positions outside the visible area are dropped here.
    constexpr std::int64_t kOff = std::numeric_limits<std::int64_t>::min();
    rowPos.assign(static_cast<std::size_t>(bm.height), kOff);
    colPos.assign(static_cast<std::size_t>(bm.width), kOff);
    for (int i = 0; i < bm.height; ++i) {
      const auto x = pixelCoord(columnOfRow(i));
      if (x && *x >= vis.x0 && *x < vis.x1) rowPos[static_cast<std::size_t>(i)] = *x;
    }
    visibleCols.clear();
    for (int j = 0; j < bm.width; ++j) {
      const auto y = pixelCoord(rowOfColumn(j));
      if (y && *y >= vis.y0 && *y < vis.y1) {
        colPos[static_cast<std::size_t>(j)] = *y;
        visibleCols.push_back(j);
      }
    }
    for (int i = 0; i < bm.height; ++i) {
      const std::int64_t x = rowPos[static_cast<std::size_t>(i)];
      if (x == kOff) continue;
      for (const int j : visibleCols) blendAt(i, j, x, colPos[static_cast<std::size_t>(j)]);
    }
  }
}

}  // namespace Tarquell
