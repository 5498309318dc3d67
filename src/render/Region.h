#pragma once
// Integer pixel regions clipped to the visible area before any pixel loop starts.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "render/Painter.h"
#include "render/Primitives.h"

namespace Tarquell {

// Pixel coordinates are clamped to +-2^61 before leaving float, which is far outside any
// canvas and leaves room to add two of them in 64 bits. Callers pass integral values.
inline constexpr std::int64_t kCoordLimit = std::int64_t{1} << 61;

inline std::int64_t clampCoord(double v) {
  if (!(v > -static_cast<double>(kCoordLimit))) return -kCoordLimit;  // NaN is the caller's to exclude
  if (v > static_cast<double>(kCoordLimit)) return kCoordLimit;
  return static_cast<std::int64_t>(v);
}

// Canvas bounds intersected with the clip; empty when nothing can be drawn, including
// a canvas whose pixel buffer does not match its size.
inline PixelRect visibleArea(const Canvas& canvas, const std::optional<PixelRect>& clip) {
  if (canvas.width <= 0 || canvas.height <= 0 ||
      canvas.pixels.size() != static_cast<std::size_t>(canvas.width) * static_cast<std::size_t>(canvas.height) * 4u) {
    return PixelRect{};
  }
  PixelRect v{0, 0, canvas.width, canvas.height};
  if (clip) {
    v.x0 = std::max(v.x0, clip->x0);
    v.y0 = std::max(v.y0, clip->y0);
    v.x1 = std::min(v.x1, clip->x1);
    v.y1 = std::min(v.y1, clip->y1);
  }
  if (!v.valid()) return PixelRect{};
  return v;
}

inline std::uint8_t* pixelAt(Canvas& canvas, std::int64_t x, std::int64_t y) {
  return canvas.pixels.data() +
         (static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas.width) + static_cast<std::size_t>(x)) * 4u;
}
inline const std::uint8_t* pixelAt(const Canvas& canvas, std::int64_t x, std::int64_t y) {
  return canvas.pixels.data() +
         (static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas.width) + static_cast<std::size_t>(x)) * 4u;
}

struct IntBounds {
  std::int64_t x0, y0, x1, y1;
};

// The pixel edges of a rectangle: floor of the near edges and ceil of the far ones, in
// float as the rule says; nothing when any of them is NaN, which touches no pixel.
inline std::optional<IntBounds> rectPixelEdges(const RectF& r) {
  const float fx0 = std::floor(r.x);
  const float fy0 = std::floor(r.y);
  const float fx1 = std::ceil(r.x + r.width);
  const float fy1 = std::ceil(r.y + r.height);
  if (std::isnan(fx0) || std::isnan(fy0) || std::isnan(fx1) || std::isnan(fy1)) return std::nullopt;
  return IntBounds{clampCoord(fx0), clampCoord(fy0), clampCoord(fx1), clampCoord(fy1)};
}

// Blends every pixel of [x0, x1) x [y0, y1) that lies in `vis` once.
inline void fillRegion(Canvas& canvas, Painter& painter, const PixelRect& vis, std::int64_t x0, std::int64_t y0,
                       std::int64_t x1, std::int64_t y1) {
  x0 = std::max<std::int64_t>(x0, vis.x0);
  y0 = std::max<std::int64_t>(y0, vis.y0);
  x1 = std::min<std::int64_t>(x1, vis.x1);
  y1 = std::min<std::int64_t>(y1, vis.y1);
  if (x0 >= x1 || y0 >= y1) return;
  for (std::int64_t y = y0; y < y1; ++y) painter.span(pixelAt(canvas, x0, y), x1 - x0);
}

// As fillRegion, blending each pixel `times` times.
inline void fillRegionTimes(Canvas& canvas, Painter& painter, const PixelRect& vis, std::int64_t x0,
                            std::int64_t y0, std::int64_t x1, std::int64_t y1, std::uint64_t times) {
  if (times == 1) {
    fillRegion(canvas, painter, vis, x0, y0, x1, y1);
    return;
  }
  x0 = std::max<std::int64_t>(x0, vis.x0);
  y0 = std::max<std::int64_t>(y0, vis.y0);
  x1 = std::min<std::int64_t>(x1, vis.x1);
  y1 = std::min<std::int64_t>(y1, vis.y1);
  if (x0 >= x1 || y0 >= y1) return;
  for (std::int64_t y = y0; y < y1; ++y) {
    std::uint8_t* p = pixelAt(canvas, x0, y);
    for (std::int64_t x = x0; x < x1; ++x, p += 4) painter.blendTimes(p, times);
  }
}

// Every pixel of `vis` blended `times` times with one colour, each in constant time where the
// pixel is opaque (CountedBlend): whole-canvas shapes repeated thousands of times.
inline void fillAreaTimes(Canvas& canvas, Rgba color, const PixelRect& vis, std::uint64_t times) {
  if (!vis.valid() || times == 0) return;
  CountedBlend blend(color);
  for (std::int64_t y = vis.y0; y < vis.y1; ++y) {
    std::uint8_t* p = pixelAt(canvas, vis.x0, y);
    for (std::int64_t x = vis.x0; x < vis.x1; ++x, p += 4) blend.apply(p, times);
  }
}

// The whole-pixel rectangle and outline with a caller's painter (markers reuse theirs).
void fillRectWith(Canvas& canvas, const RectF& rect, Painter& painter, const PixelRect& vis);
void strokeRectWith(Canvas& canvas, const RectF& rect, Painter& painter, float width, const PixelRect& vis);
// Whether fillRectWith would blend every pixel of `vis` once, and strokeRectWith none of them.
bool rectFillCovers(const RectF& rect, const PixelRect& vis);
bool rectStrokeMisses(const RectF& rect, float width, const PixelRect& vis);

}  // namespace Tarquell
