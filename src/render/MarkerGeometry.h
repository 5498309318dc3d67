#pragma once
// Marker geometry: which pixels of each row a marker covers. Shared by the marker paths so
// that they cannot disagree about a single pixel.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "render/Region.h"
#include "scene/DrawRecords.h"

namespace Tarquell {

// Shapes up to this radius keep a half-width per row; larger ones compute only the rows
// that are visible.
inline constexpr std::int64_t kTabledRadius = 2048;

// Covered columns per row offset k of a circle, diamond or triangle: |j| <= halfWidth(k),
// nothing when it is negative. All three shapes are symmetric about their centre column.
class ShapeRows {
  using U128 = unsigned __int128;

 public:
  // Returns whether the rows changed.
  bool prepare(MarkerShape shape, float r) {
    std::uint32_t bits;
    std::memcpy(&bits, &r, 4);
    if (ready_ && shape == shape_ && bits == rBits_) return false;
    ready_ = true;
    shape_ = shape;
    rBits_ = bits;
    rr_ = r * r;
    const float fr = std::ceil(r);
    radius_ = fr > static_cast<float>(kCoordLimit) ? kCoordLimit : static_cast<std::int64_t>(fr);
    tabled_ = radius_ <= kTabledRadius;
    rowList_.clear();
    if (!tabled_) return true;
    half_.assign(static_cast<std::size_t>(2 * radius_ + 1), -1);
    if (shape == MarkerShape::circle) {
      // The covered half-width shrinks as |k| grows, so one walk fills the table.
      std::int64_t j = radius_;
      for (std::int64_t k = 0; k <= radius_; ++k) {
        while (j >= 0 && !insideCircleSmall(j, k)) --j;
        half_[static_cast<std::size_t>(radius_ + k)] = j;
        half_[static_cast<std::size_t>(radius_ - k)] = j;
      }
    } else {
      for (std::int64_t k = -radius_; k <= radius_; ++k) half_[static_cast<std::size_t>(k + radius_)] = formula(k);
    }
    for (std::int64_t k = -radius_; k <= radius_; ++k) {
      const std::int64_t h = half_[static_cast<std::size_t>(k + radius_)];
      if (h >= 0) rowList_.push_back(Row{k, h});
    }
    return true;
  }

  struct Row {
    std::int64_t k, half;
  };
  std::int64_t radius() const { return radius_; }
  bool tabled() const { return tabled_; }
  // The non-empty rows of a tabled shape, top to bottom.
  const std::vector<Row>& rowList() const { return rowList_; }

  std::int64_t halfWidth(std::int64_t k) const {
    if (tabled_) return half_[static_cast<std::size_t>(k + radius_)];
    if (shape_ != MarkerShape::circle) return formula(k);
    const std::uint64_t ak = static_cast<std::uint64_t>(k < 0 ? -k : k);
    if (!insideCircleLarge(0, ak)) return -1;
    std::int64_t lo = 0, hi = radius_;  // inside at lo; find the last inside
    while (lo < hi) {
      const std::int64_t mid = lo + (hi - lo + 1) / 2;
      if (insideCircleLarge(static_cast<std::uint64_t>(mid), ak)) lo = mid;
      else hi = mid - 1;
    }
    return lo;
  }

 private:
  std::int64_t formula(std::int64_t k) const {
    if (shape_ == MarkerShape::diamond) return radius_ - (k < 0 ? -k : k);
    return radius_ - (k + radius_) / 2;  // triangle, pointing down
  }
  // j^2 + k^2 as an exact integer, converted to float, compared with r * r in float.
  bool insideCircleSmall(std::int64_t j, std::int64_t k) const { return static_cast<float>(j * j + k * k) <= rr_; }
  bool insideCircleLarge(std::uint64_t j, std::uint64_t k) const {
    const U128 s = static_cast<U128>(j) * j + static_cast<U128>(k) * k;
    return static_cast<float>(s) <= rr_;
  }

  bool ready_ = false;
  MarkerShape shape_ = MarkerShape::circle;
  std::uint32_t rBits_ = 0;
  float rr_ = 0.0f;
  std::int64_t radius_ = 0;
  bool tabled_ = true;
  std::vector<std::int64_t> half_;
  std::vector<Row> rowList_;
};

// r = max(s / 2, 0.5); a NaN size also gives the smallest marker.
inline float markerRadius(float size) {
  const float r = size * 0.5f;
  return r >= 0.5f ? r : 0.5f;
}

// Calls run(y, x0, x1) for the covered pixels x0 <= x < x1 of each row y of one marker,
// already cut to the visible area. Squares without an outline go through here too.
template <class Run>
inline void markerRuns(MarkerShape shape, const ShapeRows& rows, float r, float fx, float fy, const PixelRect& vis,
                       Run&& run) {
  if (shape == MarkerShape::square) {
    const auto e = rectPixelEdges(RectF{fx - r, fy - r, 2.0f * r, 2.0f * r});
    if (!e) return;
    const std::int64_t x0 = std::max<std::int64_t>(e->x0, vis.x0), x1 = std::min<std::int64_t>(e->x1, vis.x1);
    const std::int64_t y0 = std::max<std::int64_t>(e->y0, vis.y0), y1 = std::min<std::int64_t>(e->y1, vis.y1);
    if (x0 >= x1) return;
    for (std::int64_t y = y0; y < y1; ++y) run(y, x0, x1);
    return;
  }
  const std::int64_t cx = clampCoord(fx), cy = clampCoord(fy);
  const std::int64_t radius = rows.radius();
  if (rows.tabled() && cx - radius >= vis.x0 && cx + radius < vis.x1 && cy - radius >= vis.y0 &&
      cy + radius < vis.y1) {
    for (const ShapeRows::Row& row : rows.rowList()) run(cy + row.k, cx - row.half, cx + row.half + 1);
    return;
  }
  const std::int64_t y0 = std::max<std::int64_t>(vis.y0, cy - radius);
  const std::int64_t y1 = std::min<std::int64_t>(vis.y1 - 1, cy + radius);
  for (std::int64_t y = y0; y <= y1; ++y) {
    const std::int64_t w = rows.halfWidth(y - cy);
    if (w < 0) continue;
    const std::int64_t x0 = std::max<std::int64_t>(vis.x0, cx - w);
    const std::int64_t x1 = std::min<std::int64_t>(vis.x1, cx + w + 1);
    if (x0 < x1) run(y, x0, x1);
  }
}

}  // namespace Tarquell
