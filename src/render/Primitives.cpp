#include "render/Primitives.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/Region.h"

namespace Tarquell {

namespace {

constexpr double kInt32Min = static_cast<double>(std::numeric_limits<std::int32_t>::min());
constexpr double kInt32Max = static_cast<double>(std::numeric_limits<std::int32_t>::max());

std::int32_t clampToInt32(double v, double lo, double hi) {
  return static_cast<std::int32_t>(std::clamp(v, lo, hi));
}

}  // namespace

std::optional<PixelRect> currentClip(const ClipStack& stack) {
  if (stack.empty()) return std::nullopt;
  return stack.back();
}

PixelRect pixelBounds(const Canvas& canvas, const RectF& rect) {
  const float fx0 = std::floor(rect.x);
  const float fy0 = std::floor(rect.y);
  const float fx1 = std::ceil(rect.x + rect.width);
  const float fy1 = std::ceil(rect.y + rect.height);
  if (std::isnan(fx0) || std::isnan(fy0) || std::isnan(fx1) || std::isnan(fy1)) return PixelRect{};
  PixelRect b;
  b.x0 = clampToInt32(std::max(0.0, static_cast<double>(fx0)), 0.0, kInt32Max);
  b.y0 = clampToInt32(std::max(0.0, static_cast<double>(fy0)), 0.0, kInt32Max);
  b.x1 = clampToInt32(std::min(static_cast<double>(canvas.width), static_cast<double>(fx1)), kInt32Min, kInt32Max);
  b.y1 = clampToInt32(std::min(static_cast<double>(canvas.height), static_cast<double>(fy1)), kInt32Min, kInt32Max);
  return b;
}

void pushClipRect(ClipStack& stack, const Canvas& canvas, const RectF& rect) {
  const PixelRect b = pixelBounds(canvas, rect);
  if (!b.valid()) {
    stack.push_back(PixelRect{});
    return;
  }
  if (stack.empty()) {
    stack.push_back(b);
    return;
  }
  const PixelRect& e = stack.back();
  const PixelRect i{std::max(b.x0, e.x0), std::max(b.y0, e.y0), std::min(b.x1, e.x1), std::min(b.y1, e.y1)};
  stack.push_back(i.valid() ? i : PixelRect{});
}

void popClipRect(ClipStack& stack) {
  if (!stack.empty()) stack.pop_back();
}

void blendPixel(Canvas& canvas, std::int32_t x, std::int32_t y, Rgba color, const std::optional<PixelRect>& clip) {
  const PixelRect vis = visibleArea(canvas, clip);
  if (x < vis.x0 || x >= vis.x1 || y < vis.y0 || y >= vis.y1) return;
  blendGeneral(pixelAt(canvas, x, y), makeBlendSource(color));
}

void fillRectWith(Canvas& canvas, const RectF& rect, Painter& painter, const PixelRect& vis) {
  const auto e = rectPixelEdges(rect);
  if (!e) return;
  fillRegion(canvas, painter, vis, e->x0, e->y0, e->x1, e->y1);
}

void strokeRectWith(Canvas& canvas, const RectF& rect, Painter& painter, float width, const PixelRect& vis) {
  if (!(width > 0.0f)) return;
  const auto e = rectPixelEdges(rect);
  if (!e) return;
  // t = max(1, round(width)) bands, each pass v blending row Y0 + v, row Y1 - 1 - v, column
  // X0 + v and column X1 - 1 - v. All passes use one colour, so only how often a pixel is
  // reached matters, not in which order: each side is therefore one region.
  // The outline grows inwards and stops at the far edge: a band deeper than the rectangle
  // would otherwise paint a cross through the whole canvas. A rectangle without rows (or
  // columns) keeps its one-pixel edge lines, so empty histogram bins still show.
  const std::int64_t t = std::max<std::int64_t>(1, clampCoord(roundHalfAway(width)));
  const std::int64_t rowDepth = std::min(t, std::max<std::int64_t>(1, e->y1 - e->y0));
  const std::int64_t colDepth = std::min(t, std::max<std::int64_t>(1, e->x1 - e->x0));
  fillRegion(canvas, painter, vis, e->x0, e->y0, e->x1, e->y0 + rowDepth);  // top
  fillRegion(canvas, painter, vis, e->x0, e->y1 - rowDepth, e->x1, e->y1);  // bottom
  fillRegion(canvas, painter, vis, e->x0, e->y0, e->x0 + colDepth, e->y1);  // left
  fillRegion(canvas, painter, vis, e->x1 - colDepth, e->y0, e->x1, e->y1);  // right
}

bool rectFillCovers(const RectF& rect, const PixelRect& vis) {
  const auto e = rectPixelEdges(rect);
  return e && e->x0 <= vis.x0 && e->y0 <= vis.y0 && e->x1 >= vis.x1 && e->y1 >= vis.y1;
}

bool rectStrokeMisses(const RectF& rect, float width, const PixelRect& vis) {
  if (!(width > 0.0f)) return true;
  const auto e = rectPixelEdges(rect);
  if (!e) return true;
  // The four regions strokeRectWith fills, as it computes them.
  const std::int64_t t = std::max<std::int64_t>(1, clampCoord(roundHalfAway(width)));
  const std::int64_t rowDepth = std::min(t, std::max<std::int64_t>(1, e->y1 - e->y0));
  const std::int64_t colDepth = std::min(t, std::max<std::int64_t>(1, e->x1 - e->x0));
  const auto misses = [&](std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    return std::max<std::int64_t>(x0, vis.x0) >= std::min<std::int64_t>(x1, vis.x1) ||
           std::max<std::int64_t>(y0, vis.y0) >= std::min<std::int64_t>(y1, vis.y1);
  };
  return misses(e->x0, e->y0, e->x1, e->y0 + rowDepth) && misses(e->x0, e->y1 - rowDepth, e->x1, e->y1) &&
         misses(e->x0, e->y0, e->x0 + colDepth, e->y1) && misses(e->x1 - colDepth, e->y0, e->x1, e->y1);
}

void fillRect(Canvas& canvas, const RectF& rect, Rgba color, const std::optional<PixelRect>& clip) {
  const PixelRect vis = visibleArea(canvas, clip);
  if (!vis.valid()) return;
  Painter painter(color);
  fillRectWith(canvas, rect, painter, vis);
}

void strokeRect(Canvas& canvas, const RectF& rect, Rgba color, float width, const std::optional<PixelRect>& clip) {
  const PixelRect vis = visibleArea(canvas, clip);
  if (!vis.valid()) return;
  Painter painter(color);
  strokeRectWith(canvas, rect, painter, width, vis);
}

}  // namespace Tarquell
