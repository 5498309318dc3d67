/*
 * Every routine writes pixels only through blend, which drops offsets outside the canvas or the
 * half-open clip and composites source-over with straight alpha. markers reuses fillRect and
 * strokeRect for squares and asks inShape for the other shapes, as hugeMarker does per canvas
 * pixel. Coordinates are int64_t so that far-off geometry does not overflow before the bounds
 * test.
 */
#pragma once
// A deliberately literal rasteriser: every rule written out pixel by pixel, with loops over
// the full geometry and std::round. The fast renderer must match it byte for byte.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "render/Primitives.h"
#include "scene/DrawRecords.h"

namespace RefRaster {

using Tarquell::Canvas;
using Tarquell::MarkerBatch;
using Tarquell::MarkerShape;
using Tarquell::PixelRect;
using Tarquell::PointF;
using Tarquell::RectF;
using Tarquell::Rgba;

// std::round takes halves away from zero, so 127.5 gives 128; the clamp keeps out-of-range values
// at 0 or 255.
inline std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)); }

inline void blend(Canvas& c, std::int64_t x, std::int64_t y, Rgba s, const std::optional<PixelRect>& clip) {
  if (x < 0 || y < 0 || x >= c.width || y >= c.height) return;
  if (clip && (x < clip->x0 || x >= clip->x1 || y < clip->y0 || y >= clip->y1)) return;
  std::uint8_t* d = &c.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(c.width) +
                               static_cast<std::size_t>(x)) * 4];
  const float sa = s.a / 255.0f;
  const float da = d[3] / 255.0f;
  // Worked example: half black (a 128) on opaque white gives sa 0.502, outA 1 and each colour 255
  // * 127/255 = 127. One blend therefore yields (127, 127, 127, 255).
  const float outA = (1 - sa) * da + sa;
  const std::uint8_t src[3] = {s.r, s.g, s.b};
  for (int i = 0; i < 3; ++i) {
    d[i] = outA <= 0 ? 0 : toByte(((d[i] / 255.0f) * da * (1 - sa) + (src[i] / 255.0f) * sa) / outA * 255.0f);
  }
  d[3] = toByte(outA * 255.0f);
}

inline void fillRect(Canvas& c, const RectF& r, Rgba col, const std::optional<PixelRect>& clip) {
  // Covers pixels from the floor of the start to the ceil of the end, exclusive. For example, x
  // 1.2 with width 2 covers 1 to 3, x 2.5 with width 0 covers column 2, and a whole-number edge
  // with zero size covers nothing.
  const auto y0 = static_cast<std::int64_t>(std::floor(r.y)), y1 = static_cast<std::int64_t>(std::ceil(r.y + r.height));
  const auto x0 = static_cast<std::int64_t>(std::floor(r.x)), x1 = static_cast<std::int64_t>(std::ceil(r.x + r.width));
  for (std::int64_t y = y0; y < y1; ++y)
    for (std::int64_t x = x0; x < x1; ++x) blend(c, x, y, col, clip);
}

inline void strokeRect(Canvas& c, const RectF& r, Rgba col, float width, const std::optional<PixelRect>& clip) {
  if (width <= 0) return;
  // The band count is the rounded width, at least 1: 0.4 gives one band, and 3 gives three.
  const auto t = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::round(width)));
  const auto X0 = static_cast<std::int64_t>(std::floor(r.x)), Y0 = static_cast<std::int64_t>(std::floor(r.y));
  const auto X1 = static_cast<std::int64_t>(std::ceil(r.x + r.width));
  const auto Y1 = static_cast<std::int64_t>(std::ceil(r.y + r.height));
  // Passes stop at the far edge; the first pass always runs, even without rows or columns.
  for (std::int64_t v = 0; v < t; ++v) {
    if (v == 0 || v < Y1 - Y0) {
      for (std::int64_t x = X0; x < X1; ++x) {
        blend(c, x, Y0 + v, col, clip);
        blend(c, x, Y1 - 1 - v, col, clip);
      }
    }
    if (v == 0 || v < X1 - X0) {
      for (std::int64_t y = Y0; y < Y1; ++y) {
        blend(c, X0 + v, y, col, clip);
        blend(c, X1 - 1 - v, y, col, clip);
      }
    }
  }
}

inline void polyline(Canvas& c, const std::vector<PointF>& pts, Rgba col, float width,
                     const std::optional<PixelRect>& clip) {
  if (pts.size() < 2) return;
  // Half size h: width 1 rounds 0.5 up to 1, giving a 3-pixel square. Width 0.9 rounds to 0,
  // giving 1 pixel, and negative widths clamp to 0.
  const auto h = static_cast<std::int64_t>(std::max(0.0f, std::round(width * 0.5f)));
  for (std::size_t i = 1; i < pts.size(); ++i) {
    const PointF p = pts[i - 1], q = pts[i];
    const float dx = q.x - p.x, dy = q.y - p.y;
    // J steps along the longer axis give J + 1 stamps. So a zero-length segment still stamps its
    // point twice, and neighbouring segments both stamp the point they share.
    const auto J = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(std::max(std::fabs(dx), std::fabs(dy)))));
    for (std::int64_t m = 0; m <= J; ++m) {
      const float s = static_cast<float>(m) / static_cast<float>(J);
      const auto cx = static_cast<std::int64_t>(std::round(s * dx + p.x));
      const auto cy = static_cast<std::int64_t>(std::round(s * dy + p.y));
      // Skipping stamps, and stamp pixels, that miss the canvas changes nothing and keeps
      // long and very wide reference lines affordable.
      if (cx + h < 0 || cy + h < 0 || cx - h >= c.width || cy - h >= c.height) continue;
      for (std::int64_t y = std::max<std::int64_t>(cy - h, 0); y <= std::min<std::int64_t>(cy + h, c.height - 1); ++y)
        for (std::int64_t x = std::max<std::int64_t>(cx - h, 0); x <= std::min<std::int64_t>(cx + h, c.width - 1); ++x)
          blend(c, x, y, col, clip);
    }
  }
}

// Membership of pixel offset (j, k) in a marker of radius r, R = ceil(r).
inline bool inShape(MarkerShape shape, float r, std::int64_t R, std::int64_t j, std::int64_t k) {
  switch (shape) {
    case MarkerShape::circle: return static_cast<float>(j * j + k * k) <= r * r;
    case MarkerShape::diamond: return std::abs(j) + std::abs(k) <= R;
    // k + R is never negative for either caller, which keeps the integer division a floor. For R
    // 2, rows k = -2, 0 and 2 allow |j| up to 2, 1 and 0.
    case MarkerShape::triangle: return std::abs(j) <= R - (k + R) / 2;
    default: return false;
  }
}

inline void markers(Canvas& c, const MarkerBatch& b, const std::optional<PixelRect>& clip) {
  for (std::size_t i = 0; i < b.positions.size(); ++i) {
    const float cxf = std::round(b.positions[i].x), cyf = std::round(b.positions[i].y);
    // A single size or fill applies to every marker; otherwise each array is read at the marker's
    // index.
    const float s = b.sizes.size() == 1 ? b.sizes[0] : b.sizes[i];
    // The radius is at least 0.5, so size 0 still gives R 1.
    const float r = std::max(s * 0.5f, 0.5f);
    const Rgba col = b.fills.size() == 1 ? b.fills[0] : b.fills[i];
    if (b.shape == MarkerShape::square) {
      // Size 4 gives r 2 and a 4-pixel box from cx - 2 to cx + 2, exclusive.
      const RectF box{cxf - r, cyf - r, 2 * r, 2 * r};
      RefRaster::fillRect(c, box, col, clip);
      RefRaster::strokeRect(c, box, b.stroke, b.strokeWidth, clip);
      continue;
    }
    const auto cx = static_cast<std::int64_t>(cxf), cy = static_cast<std::int64_t>(cyf);
    const auto R = static_cast<std::int64_t>(std::ceil(r));
    for (std::int64_t k = -R; k <= R; ++k)
      for (std::int64_t j = -R; j <= R; ++j)
        if (inShape(b.shape, r, R, j, k)) blend(c, cx + j, cy + k, col, clip);
  }
}

// For markers too large to loop over: the same membership, asked of every canvas pixel.
inline void hugeMarker(Canvas& c, MarkerShape shape, PointF pos, float size, Rgba col,
                       const std::optional<PixelRect>& clip) {
  const auto cx = static_cast<std::int64_t>(std::round(pos.x)), cy = static_cast<std::int64_t>(std::round(pos.y));
  const float r = std::max(size * 0.5f, 0.5f);
  const auto R = static_cast<std::int64_t>(std::ceil(r));
  for (std::int64_t y = 0; y < c.height; ++y)
    for (std::int64_t x = 0; x < c.width; ++x) {
      const std::int64_t j = x - cx, k = y - cy;
      // The |j| and |k| bound matches the loop range in markers, so both draw the same pixels for
      // shapes inShape accepts. The cost depends on canvas area, not marker size.
      if (std::abs(j) <= R && std::abs(k) <= R && inShape(shape, r, R, j, k)) blend(c, x, y, col, clip);
    }
}

}  // namespace RefRaster
