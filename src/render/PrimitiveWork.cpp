/*
 * Estimates drawing work for primitives from bounding boxes cut to the visible area and converted
 * with workUnits. boxWork is the base that rectWork and fillPathWork build on.
 */
#include "render/PrimitiveWork.h"

#include <algorithm>
#include <cmath>

#include "scene/WorkBudget.h"

namespace Tarquell {

std::uint64_t boxWork(double x0, double y0, double x1, double y1, const PixelRect& vis) {
  if (!vis.valid()) return 0;
  // A NaN corner charges nothing rather than producing a NaN area.
  if (std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1)) return 0;
  // One pixel of margin each way covers rounding and smooth edges.
  const double left = std::max<double>(std::min(x0, x1) - 1.0, vis.x0);
  const double right = std::min<double>(std::max(x0, x1) + 1.0, vis.x1);
  const double top = std::max<double>(std::min(y0, y1) - 1.0, vis.y0);
  const double bottom = std::min<double>(std::max(y0, y1) + 1.0, vis.y1);
  // Returns 0 for a box entirely outside the visible area. For example, x from 10 to 20 inside a
  // 0..100 area gives 9..21, so 12 columns.
  if (!(left < right) || !(top < bottom)) return 0;
  return workUnits((right - left) * (bottom - top));
}

std::uint64_t rectWork(const RectCommand& c, const PixelRect& vis) {
  const double x0 = c.rect.x, y0 = c.rect.y;
  const double x1 = x0 + static_cast<double>(c.rect.width), y1 = y0 + static_cast<double>(c.rect.height);
  std::uint64_t units = boxWork(x0, y0, x1, y1, vis);
  // Stroke bands are charged on top of the fill even where they overlap it.
  if (c.strokeWidth > 0.0f) {
    // The outline's four bands, each at most the stroke deep.
    const double w = static_cast<double>(c.strokeWidth) + 1.0;
    units += boxWork(x0, y0, x1, y0 + w, vis) + boxWork(x0, y1 - w, x1, y1, vis) + boxWork(x0, y0, x0 + w, y1, vis) +
             boxWork(x1 - w, y0, x1, y1, vis);
  }
  return units;
}

std::uint64_t fillPathWork(const FillPathCommand& path, const PixelRect& vis) {
  // An empty path or invisible area still costs one unit, so no command is free.
  if (path.points.empty() || !vis.valid()) return 1;
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const PointF& p : path.points) {
    x0 = std::min<double>(x0, p.x), y0 = std::min<double>(y0, p.y);
    x1 = std::max<double>(x1, p.x), y1 = std::max<double>(y1, p.y);
  }
  // This is the rows scanned: the path's height plus a pixel each way, clipped, and never
  // negative.
  const double rows = std::max(0.0, std::min<double>(y1 + 1.0, vis.y1) - std::max<double>(y0 - 1.0, vis.y0));
  const double edges = static_cast<double>(path.points.size()) * rows;
  // Each point is charged once per row, so 4 points over 10 rows add 40. The box is charged twice.
  return workUnits(1.0 + edges + 2.0 * static_cast<double>(boxWork(x0, y0, x1, y1, vis)));
}

}  // namespace Tarquell
