/*
 * Builds the exact area shapes that match the whole-pixel drawing rules. A line segment becomes
 * the convex hull of its two end stamps, a marker becomes a rectangle, circle or small polygon,
 * and a rectangle outline becomes bands. It also validates marker batch sizes. stampHalf supplies
 * the h that stampedSegment expects, and markerShapeArea takes a radius such as markerSizeRadius
 * gives.
 */
#include "scene/ShapeGeometry.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace Tarquell {

namespace {

// This is the z part of (a - o) x (b - o), computed in double. It is positive when o, a, b turn
// counter-clockwise in x-right, y-up axes.
double cross(PointF o, PointF a, PointF b) {
  return (static_cast<double>(a.x) - o.x) * (static_cast<double>(b.y) - o.y) -
         (static_cast<double>(a.y) - o.y) * (static_cast<double>(b.x) - o.x);
}

// Andrew's monotone chain over a few points; always the same turning direction.
ConvexPolygon convexHull(std::array<PointF, 8> pts, int n) {
  // Points are sorted by x, then by y, as the monotone chain needs.
  std::sort(pts.begin(), pts.begin() + n, [](PointF a, PointF b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::array<PointF, 16> hull{};
  int k = 0;
  for (int i = 0; i < n; ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  // The upper chain walks back from the second-to-last point. lower = k + 1 stops it from popping
  // into the finished lower chain.
  for (int i = n - 2, lower = k + 1; i >= 0; --i) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  ConvexPolygon poly;
  // The chain ends on its first point again, hence k - 1. The 8 corners of two stamps give at most
  // 6 vertices.
  poly.count = std::min(k - 1, 8);
  for (int i = 0; i < poly.count; ++i) poly.points[i] = hull[i];
  return poly;
}

}  // namespace

std::int64_t stampHalf(float width) {
  // width 3 gives round(1.5) = 2, width 0.9 gives round(0.45) = 0, and NaN fails the test below
  // and gives 0.
  const float h = std::round(width * 0.5f);
  if (!(h > 0.0f)) return 0;
  return h > 1e15f ? std::int64_t{1000000000000000} : static_cast<std::int64_t>(h);
}

ConvexPolygon stampedSegment(PointF p, PointF q, std::int64_t h) {
  // Testing the differences catches infinite or NaN ends, and also finite ends so far apart that
  // their difference overflows.
  if (!std::isfinite(q.x - p.x) || !std::isfinite(q.y - p.y)) return {};
  // Stamp centres are whole pixels, so a stamp at pixel c spans [c - h, c + h + 1).
  const float e = static_cast<float>(h) + 0.5f;
  // With h = 1 and p = (10, 10), the centre is 10.5 and e = 1.5, so the square spans 9 to 12:
  // pixels 9, 10 and 11.
  const PointF a{p.x + 0.5f, p.y + 0.5f}, b{q.x + 0.5f, q.y + 0.5f};
  std::array<PointF, 8> corners{};
  int n = 0;
  for (const PointF c : {a, b}) {
    corners[n++] = {c.x - e, c.y - e};
    corners[n++] = {c.x + e, c.y - e};
    corners[n++] = {c.x + e, c.y + e};
    corners[n++] = {c.x - e, c.y + e};
  }
  return convexHull(corners, n);
}

void checkMarkerBatch(const MarkerBatch& b, std::string_view operation) {
  const auto fail = [&](const char* what) { throw std::runtime_error(std::string(operation) + ": " + what); };
  // Empty lists fail first. A list of one entry applies to every position, so even zero positions
  // pass with one fill and one size.
  if (b.fills.empty()) fail("'fills' must contain at least one color");
  if (b.sizes.empty()) fail("'sizes' must contain at least one size");
  const std::size_t n = b.positions.size();
  if (b.fills.size() != 1 && b.fills.size() != n) fail("'fills' must have size 1 or match 'positions' size");
  if (b.sizes.size() != 1 && b.sizes.size() != n) fail("'sizes' must have size 1 or match 'positions' size");
}

MarkerShapeArea markerShapeArea(MarkerShape shape, float cx, float cy, float r) {
  MarkerShapeArea m;
  // A non-finite centre leaves kind as none, and the caller gets no shape.
  if (!std::isfinite(cx) || !std::isfinite(cy)) return m;
  if (shape == MarkerShape::square) {
    m.kind = MarkerShapeArea::Kind::rect;
    // The square is not shifted by half a pixel: it spans cx - r to cx + r.
    m.rect = {cx - r, cy - r, 2.0f * r, 2.0f * r};
    return m;
  }
  // The pixel rule tests pixel centres, (cx + j + 0.5, cy + k + 0.5), against the shape.
  const float x = cx + 0.5f, y = cy + 0.5f;
  if (shape == MarkerShape::circle) {
    m.kind = MarkerShapeArea::Kind::circle;
    m.centre = {x, y};
    m.radius = r;
    return m;
  }
  m.kind = MarkerShapeArea::Kind::polygon;
  // Diamond and triangle use the radius rounded up; r = 2.3 gives 3, so the diamond's half
  // diagonal is 3.5.
  const float big = std::ceil(r);
  if (shape == MarkerShape::diamond) {
    const float d = big + 0.5f;
    m.polygon.points = {PointF{x, y - d}, PointF{x + d, y}, PointF{x, y + d}, PointF{x - d, y}};
    m.polygon.count = 4;
    return m;
  }
  // Triangle pointing down from the top row, each side moving half a pixel per row as the
  // rows do, with the pixel footprint's area (2R^2 + 4R + 1).
  const float a = std::sqrt((big + 1.0f) * (big + 1.0f) - 0.5f);
  const float top = cy - big;
  m.polygon.points = {PointF{x - a, top}, PointF{x + a, top}, PointF{x, top + 2.0f * a}};
  m.polygon.count = 3;
  return m;
}

OutlineBands rectOutlineBands(const RectF& rect, float strokeWidth) {
  OutlineBands out;
  // A NaN width or a non-positive stroke fails these tests and gives no bands, as does a negative
  // or NaN side.
  if (!(strokeWidth > 0.0f) || !(rect.width >= 0.0f) || !(rect.height >= 0.0f)) return out;
  // For a 10 x 3 rectangle with stroke 5, t = 5, rows = 3 and cols = 5, so the top and bottom
  // bands both cover the whole height.
  const float t = std::max(1.0f, std::round(strokeWidth));
  const float rows = std::min(t, std::max(1.0f, rect.height));
  const float cols = std::min(t, std::max(1.0f, rect.width));
  out.bands[out.count++] = {rect.x, rect.y, rect.width, rows};
  out.bands[out.count++] = {rect.x, rect.y + rect.height - rows, rect.width, rows};
  // A zero-height rectangle keeps only the two one-row bands, which lie on the same row.
  if (rect.height > 0.0f) {
    out.bands[out.count++] = {rect.x, rect.y, cols, rect.height};
    out.bands[out.count++] = {rect.x + rect.width - cols, rect.y, cols, rect.height};
  }
  return out;
}

}  // namespace Tarquell
