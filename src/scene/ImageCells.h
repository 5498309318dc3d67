#pragma once
// Where the cells of an image command fall on the pixel grid. A pixel belongs to the cell whose
// span holds the pixel's centre, so cell k of n covers the pixels ceil(e_k - 0.5) up to
// ceil(e_{k+1} - 0.5) - 1, with e_k = origin + extent * k / n. Drawing each cell as a rectangle
// between these whole-pixel edges gives the same pixels as drawing the image.
#include <cmath>
#include <cstdint>

#include "scene/CommandList.h"

namespace Tarquell {

// Far outside any canvas, and room to add two of them in 64 bits.
inline constexpr double kCellEdgeLimit = 4611686018427387904.0;  // 2^62

inline std::int64_t imageCellEdge(float origin, float extent, std::uint64_t k, std::uint64_t n) {
  const double e = static_cast<double>(origin) +
                   static_cast<double>(extent) * (static_cast<double>(k) / static_cast<double>(n));
  const double p = std::ceil(e - 0.5);
  if (!(p > -kCellEdgeLimit)) return static_cast<std::int64_t>(-kCellEdgeLimit);
  if (p > kCellEdgeLimit) return static_cast<std::int64_t>(kCellEdgeLimit);
  return static_cast<std::int64_t>(p);
}

// Images that draw nothing: no cells, a cell count that does not match, a rectangle that is not
// finite or has no positive extent.
inline bool imageDrawable(const ImageCommand& c) {
  const RectF& r = c.rect;
  return c.columns > 0 && c.rows > 0 &&
         c.cells.size() == static_cast<std::uint64_t>(c.columns) * static_cast<std::uint64_t>(c.rows) &&
         std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height) &&
         r.width > 0.0f && r.height > 0.0f;
}

}  // namespace Tarquell
