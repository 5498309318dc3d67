// Polylines as square stamps at the steps m = 0..J of each segment, centre
// (round(s * dx + P.x), round(s * dy + P.y)) with s = m / J in float.
//
// Only steps whose stamp can reach the visible area are visited. The centre is monotone in
// m, so those steps form one interval that binary searches find. Past 2^24 several m
// convert to the same float and therefore stamp the same square; such steps are visited
// once with their multiplicity. All stamps of a polyline share one colour, so a pixel's
// result depends only on how many stamps reach it, not on their order.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "render/Primitives.h"
#include "render/Region.h"

namespace Tarquell {

namespace {

using U128 = unsigned __int128;

constexpr std::int64_t kExactSteps = std::int64_t{1} << 24;  // every integer up to here is a float
constexpr std::uint32_t kExactStepsBits = 0x4B800000u;     // bit pattern of 2^24f

std::uint32_t bitsOf(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

float floatOfBits(std::uint32_t b) {
  float f;
  std::memcpy(&f, &b, 4);
  return f;
}

std::uint64_t saturate(U128 v) {
  return v > std::numeric_limits<std::uint64_t>::max() ? std::numeric_limits<std::uint64_t>::max()
                                                         : static_cast<std::uint64_t>(v);
}

// The step numbers 0..J as the distinct floats they convert to, indexed in increasing
// order: the integers 0..2^24, then every float above 2^24 up to J.
class StepDomain {
 public:
  explicit StepDomain(float j)
      : j_(j), last_(j <= static_cast<float>(kExactSteps) ? static_cast<std::int64_t>(j)
                                                           : kExactSteps + (bitsOf(j) - kExactStepsBits)) {}

  std::int64_t last() const { return last_; }
  float j() const { return j_; }

  float value(std::int64_t idx) const {
    if (idx <= kExactSteps) return static_cast<float>(idx);
    return floatOfBits(kExactStepsBits + static_cast<std::uint32_t>(idx - kExactSteps));
  }

  // The smallest step m that converts to value(idx); J + 1 past the last index. The steps
  // converting to a float f > 2^24 start at the midpoint to the float below, which belongs
  // to f when f's mantissa is even (ties to even).
  U128 firstStep(std::int64_t idx) const {
    if (idx > last_) return static_cast<U128>(j_) + 1;
    if (idx <= kExactSteps) return static_cast<U128>(idx);
    const float f = value(idx);
    const U128 fv = static_cast<U128>(f);
    const U128 pv = static_cast<U128>(value(idx - 1));
    const U128 mid = pv + (fv - pv) / 2;
    return (bitsOf(f) & 1u) == 0 ? mid : mid + 1;
  }

  std::uint64_t multiplicity(std::int64_t idx) const { return saturate(firstStep(idx + 1) - firstStep(idx)); }

 private:
  float j_;
  std::int64_t last_;
};

// One coordinate of the stamp centres along a segment, monotone in the step index.
struct StepAxis {
  float start;
  float delta;
  const StepDomain* steps;

  bool increasing() const { return !(delta < 0.0f); }
  std::int64_t at(std::int64_t idx) const {
    const float s = steps->value(idx) / steps->j();
    return clampCoord(roundHalfAway(s * delta + start));
  }
};

// Smallest index in [a, b] where the monotone predicate holds (false ... true), else b + 1.
template <class Pred>
std::int64_t firstTrue(std::int64_t a, std::int64_t b, Pred pred) {
  std::int64_t lo = a, hi = b + 1;
  while (lo < hi) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (pred(mid)) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

struct IndexRange {
  std::int64_t begin, end;  // half-open
};

// The step indices in [a, b] whose centre coordinate lies in [lo, hi].
IndexRange stepsWithin(const StepAxis& axis, std::int64_t lo, std::int64_t hi, std::int64_t a, std::int64_t b) {
  if (axis.increasing()) {
    return {firstTrue(a, b, [&](std::int64_t i) { return axis.at(i) >= lo; }),
            firstTrue(a, b, [&](std::int64_t i) { return axis.at(i) > hi; })};
  }
  return {firstTrue(a, b, [&](std::int64_t i) { return axis.at(i) <= hi; }),
          firstTrue(a, b, [&](std::int64_t i) { return axis.at(i) < lo; })};
}

struct Scratch {
  std::vector<U128> colFirst, colEnd, rowFirst, rowEnd;
};

void drawSegment(Canvas& canvas, Painter& painter, const PixelRect& vis, PointF p, PointF q, std::int64_t h,
                 Scratch& scratch) {
  const float dx = q.x - p.x;
  const float dy = q.y - p.y;
  // A non-finite difference (NaN or infinite ends) gives no pixel coordinate.
  if (!std::isfinite(dx) || !std::isfinite(dy)) return;
  float j = std::ceil(std::max(std::fabs(dx), std::fabs(dy)));
  if (!(j >= 1.0f)) j = 1.0f;
  const StepDomain steps(j);
  const StepAxis ax{p.x, dx, &steps};
  const StepAxis ay{p.y, dy, &steps};

  const IndexRange rx = stepsWithin(ax, vis.x0 - h, vis.x1 - 1 + h, 0, steps.last());
  const IndexRange ry = stepsWithin(ay, vis.y0 - h, vis.y1 - 1 + h, 0, steps.last());
  const std::int64_t a = std::max(rx.begin, ry.begin);
  const std::int64_t b = std::min(rx.end, ry.end);
  if (a >= b) return;

  // Stamp by stamp, or pixel by pixel over the box the visible stamps span when the
  // stamps are so wide that they mostly cover each other.
  const std::int64_t side = 2 * std::min<std::int64_t>(h, std::int64_t{1} << 40) + 1;
  const double stampCost = static_cast<double>(b - a) *
                           static_cast<double>(std::min<std::int64_t>(side, vis.x1 - vis.x0)) *
                           static_cast<double>(std::min<std::int64_t>(side, vis.y1 - vis.y0));
  const std::int64_t xa = ax.at(a), xb = ax.at(b - 1), ya = ay.at(a), yb = ay.at(b - 1);
  const std::int64_t c0 = std::max<std::int64_t>(vis.x0, std::min(xa, xb) - h);
  const std::int64_t c1 = std::min<std::int64_t>(vis.x1, std::max(xa, xb) + h + 1);
  const std::int64_t r0 = std::max<std::int64_t>(vis.y0, std::min(ya, yb) - h);
  const std::int64_t r1 = std::min<std::int64_t>(vis.y1, std::max(ya, yb) + h + 1);
  if (c0 >= c1 || r0 >= r1) return;
  const double boxCost = static_cast<double>(c1 - c0) * static_cast<double>(r1 - r0) +
                         64.0 * static_cast<double>((c1 - c0) + (r1 - r0));

  if (stampCost <= boxCost) {
    for (std::int64_t i = a; i < b; ++i) {
      const std::int64_t cx = ax.at(i), cy = ay.at(i);
      fillRegionTimes(canvas, painter, vis, cx - h, cy - h, cx + h + 1, cy + h + 1, steps.multiplicity(i));
    }
    return;
  }

  // A pixel is reached by the steps whose centre is within h of it on both axes: the
  // intersection of one interval per column and one per row, counted with multiplicity.
  const auto cols = static_cast<std::size_t>(c1 - c0), rows = static_cast<std::size_t>(r1 - r0);
  scratch.colFirst.resize(cols);
  scratch.colEnd.resize(cols);
  scratch.rowFirst.resize(rows);
  scratch.rowEnd.resize(rows);
  for (std::size_t k = 0; k < cols; ++k) {
    const std::int64_t x = c0 + static_cast<std::int64_t>(k);
    const IndexRange r = stepsWithin(ax, x - h, x + h, a, b - 1);
    scratch.colFirst[k] = steps.firstStep(r.begin);
    scratch.colEnd[k] = steps.firstStep(std::max(r.begin, r.end));
  }
  for (std::size_t k = 0; k < rows; ++k) {
    const std::int64_t y = r0 + static_cast<std::int64_t>(k);
    const IndexRange r = stepsWithin(ay, y - h, y + h, a, b - 1);
    scratch.rowFirst[k] = steps.firstStep(r.begin);
    scratch.rowEnd[k] = steps.firstStep(std::max(r.begin, r.end));
  }
  for (std::size_t row = 0; row < rows; ++row) {
    const U128 rf = scratch.rowFirst[row], re = scratch.rowEnd[row];
    if (rf >= re) continue;
    std::uint8_t* px = pixelAt(canvas, c0, r0 + static_cast<std::int64_t>(row));
    for (std::size_t k = 0; k < cols; ++k, px += 4) {
      const U128 lo = std::max(rf, scratch.colFirst[k]);
      const U128 hi = std::min(re, scratch.colEnd[k]);
      if (hi > lo) painter.blendTimes(px, saturate(hi - lo));
    }
  }
}

}  // namespace

void drawPolyline(Canvas& canvas, const std::vector<PointF>& points, Rgba color, float width,
                  const std::optional<PixelRect>& clip) {
  if (points.size() < 2) return;
  const PixelRect vis = visibleArea(canvas, clip);
  if (!vis.valid()) return;
  const float hf = roundHalfAway(width * 0.5f);
  const std::int64_t h = hf > 0.0f ? clampCoord(hf) : 0;  // NaN width draws one-pixel stamps
  Painter painter(color);
  Scratch scratch;
  for (std::size_t i = 1; i < points.size(); ++i) drawSegment(canvas, painter, vis, points[i - 1], points[i], h, scratch);
}

}  // namespace Tarquell
