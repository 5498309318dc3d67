#pragma once
// The exact (area) shapes behind the whole-pixel rules: what the SVG writer draws and the
// anti-aliased rasteriser covers. Shapes sit where the pixel rules put them, a pixel k
// spanning [k, k + 1), so that vector, smooth and whole-pixel output agree on geometry.
#include <array>
#include <cstdint>
#include <string_view>

#include "scene/DrawRecords.h"

namespace Tarquell {

struct ConvexPolygon {
  std::array<PointF, 8> points;  // in one turning direction, so that unions fill once
  int count = 0;
};

// The area swept by a polyline's square stamps along one segment: a square of side
// 2h + 1 moved from pixel p to pixel q. Nothing (count 0) for non-finite ends.
ConvexPolygon stampedSegment(PointF p, PointF q, std::int64_t h);

// Half side h of the stamps of a polyline of this width: round(width / 2), 0 for NaN.
std::int64_t stampHalf(float width);

// The marker batch checks of the renderers, messages prefixed with "<operation>: ".
void checkMarkerBatch(const MarkerBatch& batch, std::string_view operation);

// The marker radius of the pixel rule, r = max(size / 2, 0.5); NaN gives 0.5.
inline float markerSizeRadius(float size) {
  const float r = size * 0.5f;
  return r >= 0.5f ? r : 0.5f;
}

// A marker with its centre already rounded to whole pixels and its radius r.
struct MarkerShapeArea {
  enum class Kind : std::uint8_t { none, circle, rect, polygon } kind = Kind::none;
  PointF centre;  // circle
  float radius = 0.0f;
  RectF rect;
  ConvexPolygon polygon;  // diamond, triangle
};
MarkerShapeArea markerShapeArea(MarkerShape shape, float cx, float cy, float r);

// The inward outline of a rectangle as up to four bands, each drawn on its own (corners
// twice, like the pixel rule); a side without extent keeps a one-pixel band.
struct OutlineBands {
  std::array<RectF, 4> bands;
  int count = 0;
};
OutlineBands rectOutlineBands(const RectF& rect, float strokeWidth);

}  // namespace Tarquell
