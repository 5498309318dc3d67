// Polylines as square stamps at the steps m = 0..J of each segment, centre
// (round(s * dx + P.x), round(s * dy + P.y)) with s = m / J in float.
//
// Only steps whose stamp can reach the visible area are visited. The centre is monotone in
// m, so those steps form one interval that binary searches find. Past 2^24 several m
// convert to the same float and therefore stamp the same square; such steps are visited
// once with their multiplicity. All stamps of a polyline share one colour, so a pixel's
// result depends only on how many stamps reach it, not on their order; the same holds for
// consecutive polylines of one colour. When the stamps would blend far more pixels than
// they span, they are counted per pixel instead and each pixel is blended its count of
// times at once.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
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
  StepDomain steps;

  bool increasing() const { return !(delta < 0.0f); }
  std::int64_t at(std::int64_t idx) const {
    const float s = steps.value(idx) / steps.j();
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

// The steps of one segment whose stamps reach the visible area: indices [a, b).
struct VisibleSteps {
  StepAxis ax, ay;
  std::int64_t a = 0, b = 0;
  StepDomain steps() const { return ax.steps; }
};

std::optional<VisibleSteps> visibleSteps(const PixelRect& vis, PointF p, PointF q, std::int64_t h) {
  const float dx = q.x - p.x;
  const float dy = q.y - p.y;
  // A non-finite difference (NaN or infinite ends) gives no pixel coordinate.
  if (!std::isfinite(dx) || !std::isfinite(dy)) return std::nullopt;
  float j = std::ceil(std::max(std::fabs(dx), std::fabs(dy)));
  if (!(j >= 1.0f)) j = 1.0f;
  const StepDomain steps(j);
  VisibleSteps v{{p.x, dx, steps}, {p.y, dy, steps}};
  // The centres are monotone, so when both end stamps lie inside every step does: the
  // common case of a line within the plot needs no search.
  const auto inside = [&](std::int64_t c, std::int64_t lo, std::int64_t hi) { return c >= lo && c <= hi; };
  const std::int64_t last = steps.last();
  if (inside(v.ax.at(0), vis.x0 - h, vis.x1 - 1 + h) && inside(v.ax.at(last), vis.x0 - h, vis.x1 - 1 + h) &&
      inside(v.ay.at(0), vis.y0 - h, vis.y1 - 1 + h) && inside(v.ay.at(last), vis.y0 - h, vis.y1 - 1 + h)) {
    v.a = 0;
    v.b = last + 1;
    return v;
  }
  const IndexRange rx = stepsWithin(v.ax, vis.x0 - h, vis.x1 - 1 + h, 0, steps.last());
  const IndexRange ry = stepsWithin(v.ay, vis.y0 - h, vis.y1 - 1 + h, 0, steps.last());
  v.a = std::max(rx.begin, ry.begin);
  v.b = std::min(rx.end, ry.end);
  if (v.a >= v.b) return std::nullopt;
  return v;
}

// A stamp, or a run of identical stamps, cut to the visible area.
struct Stamp {
  std::int32_t x0, y0, x1, y1;
  std::uint64_t times;
  bool sameRect(const Stamp& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

// Counts beyond this give the same pixel as this many blends (the rule settles within 511
// repetitions), and keep the per-pixel sums far from overflowing.
constexpr std::uint64_t kCountCap = std::uint64_t{1} << 20;

// Stamps counted in one pass over the box: about 50 MB of them with their sort indices.
constexpr std::size_t kStampsPerPass = std::size_t{1} << 20;

Stamp stampAt(const VisibleSteps& v, const PixelRect& vis, std::int64_t h, std::int64_t idx) {
  const std::int64_t cx = v.ax.at(idx), cy = v.ay.at(idx);
  return {static_cast<std::int32_t>(std::max<std::int64_t>(cx - h, vis.x0)),
          static_cast<std::int32_t>(std::max<std::int64_t>(cy - h, vis.y0)),
          static_cast<std::int32_t>(std::min<std::int64_t>(cx + h + 1, vis.x1)),
          static_cast<std::int32_t>(std::min<std::int64_t>(cy + h + 1, vis.y1)), 0};
}

// What drawing the visible stamps one by one would cost, and the box they span.
// The work of placing one stamp, in pixels of a plain fill.
constexpr double kStampWork = 16.0;

struct Plan {
  double stampPixels = 0.0;
  double stamps = 0.0;
  std::int64_t c0 = std::numeric_limits<std::int64_t>::max(), r0 = std::numeric_limits<std::int64_t>::max();
  std::int64_t c1 = std::numeric_limits<std::int64_t>::min(), r1 = std::numeric_limits<std::int64_t>::min();
  double boxPixels() const { return c0 < c1 && r0 < r1 ? static_cast<double>(c1 - c0) * static_cast<double>(r1 - r0) : 0.0; }
};

// The pixels one stamp of half width h blends at most: its square cut to the visible area.
double stampArea(const PixelRect& vis, std::int64_t h) {
  const std::int64_t side = 2 * std::min<std::int64_t>(h, std::int64_t{1} << 40) + 1;
  return static_cast<double>(std::min<std::int64_t>(side, vis.x1 - vis.x0)) *
         static_cast<double>(std::min<std::int64_t>(side, vis.y1 - vis.y0));
}

void addToPlan(Plan& plan, const VisibleSteps& v, const PixelRect& vis, std::int64_t h) {
  plan.stamps += static_cast<double>(v.b - v.a);
  plan.stampPixels += static_cast<double>(v.b - v.a) * stampArea(vis, h);
  // The centres are monotone, so the first and last visible stamps span the others.
  const Stamp first = stampAt(v, vis, h, v.a), last = stampAt(v, vis, h, v.b - 1);
  plan.c0 = std::min<std::int64_t>({plan.c0, first.x0, last.x0});
  plan.r0 = std::min<std::int64_t>({plan.r0, first.y0, last.y0});
  plan.c1 = std::max<std::int64_t>({plan.c1, first.x1, last.x1});
  plan.r1 = std::max<std::int64_t>({plan.r1, first.y1, last.y1});
}

void stampOneByOne(Canvas& canvas, Painter& painter, const PixelRect& vis, const VisibleSteps& v, std::int64_t h) {
  const StepDomain steps = v.steps();
  for (std::int64_t i = v.a; i < v.b; ++i) {
    const std::int64_t cx = v.ax.at(i), cy = v.ay.at(i);
    fillRegionTimes(canvas, painter, vis, cx - h, cy - h, cx + h + 1, cy + h + 1, steps.multiplicity(i));
  }
}

void pushStamp(std::vector<Stamp>& out, Stamp s, std::uint64_t times) {
  s.times = std::min(times, kCountCap);
  if (!out.empty() && out.back().sameRect(s)) {
    out.back().times = std::min(out.back().times + s.times, kCountCap);
    return;
  }
  out.push_back(s);
}

// The visible stamps of one segment as runs of equal rectangles. Each edge of the cut
// rectangle is monotone in the step index and takes at most one value per visible column
// or row, so there are O(columns + rows) runs however many steps there are; long runs are
// found by binary search instead of step by step.
void collectStamps(std::vector<Stamp>& out, const VisibleSteps& v, const PixelRect& vis, std::int64_t h) {
  const StepDomain steps = v.steps();
  const std::int64_t stepByStep = 4 * (static_cast<std::int64_t>(vis.x1 - vis.x0) + (vis.y1 - vis.y0)) + 64;
  if (v.b - v.a <= stepByStep) {
    for (std::int64_t i = v.a; i < v.b; ++i) pushStamp(out, stampAt(v, vis, h, i), steps.multiplicity(i));
    return;
  }
  for (std::int64_t i = v.a; i < v.b;) {
    const Stamp s = stampAt(v, vis, h, i);
    const std::int64_t next = firstTrue(i + 1, v.b - 1, [&](std::int64_t k) { return !stampAt(v, vis, h, k).sameRect(s); });
    pushStamp(out, s, saturate(steps.firstStep(next) - steps.firstStep(i)));
    i = next;
  }
}

// Counts the stamps per pixel row by row: each stamp adds its count to a column
// difference array in its first row and takes it back after its last, so the work is one
// pass over the box plus a constant per stamp.
void blendCounted(Canvas& canvas, const std::vector<Stamp>& stamps, const Plan& plan, Rgba color) {
  const auto rows = static_cast<std::size_t>(plan.r1 - plan.r0), cols = static_cast<std::size_t>(plan.c1 - plan.c0);
  // Stamp indices grouped by first row and by end row (counting sort): those of row r are
  // at [startAt[r], startAt[r + 1]) and [endAt[r], endAt[r + 1]).
  std::vector<std::size_t> startAt(rows + 2, 0), endAt(rows + 2, 0);
  for (const Stamp& st : stamps) {
    ++startAt[static_cast<std::size_t>(st.y0 - plan.r0) + 1];
    ++endAt[static_cast<std::size_t>(st.y1 - plan.r0) + 1];
  }
  for (std::size_t r = 1; r < startAt.size(); ++r) {
    startAt[r] += startAt[r - 1];
    endAt[r] += endAt[r - 1];
  }
  std::vector<std::size_t> byStart(stamps.size()), byEnd(stamps.size());
  {
    std::vector<std::size_t> nextStart(startAt), nextEnd(endAt);
    for (std::size_t k = 0; k < stamps.size(); ++k) {
      byStart[nextStart[static_cast<std::size_t>(stamps[k].y0 - plan.r0)]++] = k;
      byEnd[nextEnd[static_cast<std::size_t>(stamps[k].y1 - plan.r0)]++] = k;
    }
  }

  std::vector<std::int64_t> diff(cols + 1, 0);
  const auto add = [&](const Stamp& st, std::int64_t sign) {
    diff[static_cast<std::size_t>(st.x0 - plan.c0)] += sign * static_cast<std::int64_t>(st.times);
    diff[static_cast<std::size_t>(st.x1 - plan.c0)] -= sign * static_cast<std::int64_t>(st.times);
  };
  CountedBlend blender(color);
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t k = startAt[r]; k < startAt[r + 1]; ++k) add(stamps[byStart[k]], 1);
    for (std::size_t k = endAt[r]; k < endAt[r + 1]; ++k) add(stamps[byEnd[k]], -1);
    std::int64_t count = 0;
    std::uint8_t* px = pixelAt(canvas, plan.c0, plan.r0 + static_cast<std::int64_t>(r));
    for (std::size_t c = 0; c < cols; ++c, px += 4) {
      count += diff[c];
      if (count > 0) blender.apply(px, static_cast<std::uint64_t>(count));
    }
  }
}

// Stamps counted by their centres. A pixel's count is the sum of the counts of the centres
// within h of it in both directions, so a stamp costs one addition however wide it is, and
// the counts of the whole box come from one sliding-window pass. Only for segments of a few
// steps per visible pixel; the rest go through the stamp list.
class CentreCounts {
 public:
  // None when the grid would be too large: very wide stamps or a huge visible area.
  static std::optional<CentreCounts> over(const PixelRect& vis, std::int64_t h) {
    if (h > kMaxHalf) return std::nullopt;
    const std::int64_t w = std::int64_t{vis.x1} - vis.x0 + 2 * h, ht = std::int64_t{vis.y1} - vis.y0 + 2 * h;
    if (w * ht > kMaxCells) return std::nullopt;
    return CentreCounts(vis, h, w, ht);
  }

  std::int64_t half() const { return h_; }
  // Steps beyond this many in one segment are cheaper found as runs of equal stamps.
  std::int64_t maxSteps() const { return 4 * (w_ + ht_) + 64; }

  // Counts a whole segment whose steps are exact floats and whose end stamps, hence all its
  // stamps, lie in the grid, with the centres StepAxis::at gives; false leaves it to the
  // caller. Most segments of a dense line are one or two steps long.
  bool addWhole(PointF p, PointF q, WorkMeter& meter) {
    const float dx = q.x - p.x, dy = q.y - p.y;
    if (!std::isfinite(dx) || !std::isfinite(dy)) return true;  // no pixel coordinate: nothing drawn
    float j = std::ceil(std::max(std::fabs(dx), std::fabs(dy)));
    if (!(j >= 1.0f)) j = 1.0f;
    if (j > static_cast<float>(kExactSteps)) return false;
    const auto at = [j](float m, float delta, float start) {
      return clampCoord(roundHalfAway(m / j * delta + start));
    };
    const std::int64_t cx0 = at(0.0f, dx, p.x) - x0_, cy0 = at(0.0f, dy, p.y) - y0_;
    const std::int64_t cx1 = at(j, dx, p.x) - x0_, cy1 = at(j, dy, p.y) - y0_;
    const auto inGrid = [](std::int64_t c, std::int64_t size) { return c >= 0 && c < size; };
    if (!inGrid(cx0, w_) || !inGrid(cx1, w_) || !inGrid(cy0, ht_) || !inGrid(cy1, ht_)) return false;
    const auto steps = static_cast<std::int64_t>(j);
    meter.add(static_cast<std::uint64_t>(steps + 1));
    bump(cx0, cy0);
    for (std::int64_t m = 1; m < steps; ++m) {
      const float fm = static_cast<float>(m);
      bump(at(fm, dx, p.x) - x0_, at(fm, dy, p.y) - y0_);
    }
    bump(cx1, cy1);
    // The centres are monotone: the ends span the others.
    c0_ = std::min({c0_, cx0, cx1}), c1_ = std::max({c1_, cx0, cx1});
    r0_ = std::min({r0_, cy0, cy1}), r1_ = std::max({r1_, cy0, cy1});
    return true;
  }

  void add(const VisibleSteps& v) {
    const StepDomain steps = v.steps();
    const std::int64_t ox = std::int64_t{x0_}, oy = std::int64_t{y0_};
    for (std::int64_t i = v.a; i < v.b; ++i) {
      // Visible steps have centres within h of the visible area: inside the grid.
      const std::int64_t c = v.ax.at(i) - ox, r = v.ay.at(i) - oy;
      std::uint32_t& cell = cells_[static_cast<std::size_t>(r * w_ + c)];
      const std::uint64_t times = i < kExactSteps ? 1 : steps.multiplicity(i);
      cell = static_cast<std::uint32_t>(std::min<std::uint64_t>(cell + std::min(times, kCountCap), kCountCap));
      c0_ = std::min(c0_, c), c1_ = std::max(c1_, c), r0_ = std::min(r0_, r), r1_ = std::max(r1_, r);
    }
  }

  // The pixels the counted stamps reach, as a number of pixels.
  double boxPixels() const {
    return c0_ > c1_ ? 0.0 : static_cast<double>(c1_ - c0_ + 1 + 2 * h_) * static_cast<double>(r1_ - r0_ + 1 + 2 * h_);
  }

  // Blends every pixel its count of times and clears the grid.
  void blend(Canvas& canvas, Rgba color) {
    if (c0_ > c1_) return;
    const std::int64_t h = h_;
    // Pixel (x, y) sums the cells of columns x - x0_ - h .. + h, rows likewise; cells lie at
    // offset h from the pixels they centre on, so pixel column j reads cell columns j .. j + 2h.
    const std::int64_t px0 = std::max<std::int64_t>(c0_ - 2 * h, 0), px1 = std::min<std::int64_t>(c1_, w_ - 2 * h - 1);
    const std::int64_t py0 = std::max<std::int64_t>(r0_ - 2 * h, 0), py1 = std::min<std::int64_t>(r1_, ht_ - 2 * h - 1);
    const std::int64_t cols = px1 - px0 + 1 + 2 * h;
    std::vector<std::uint64_t> column(static_cast<std::size_t>(cols), 0);
    const auto addRow = [&](std::int64_t r, bool add) {
      const std::uint32_t* row = cells_.data() + r * w_ + px0;
      for (std::int64_t c = 0; c < cols; ++c) column[static_cast<std::size_t>(c)] += add ? row[c] : -std::uint64_t{row[c]};
    };
    for (std::int64_t r = py0; r < py0 + 2 * h; ++r) addRow(r, true);
    CountedBlend blender(color);
    for (std::int64_t y = py0; y <= py1; ++y) {
      addRow(y + 2 * h, true);
      std::uint64_t window = 0;
      for (std::int64_t c = 0; c < 2 * h; ++c) window += column[static_cast<std::size_t>(c)];
      std::uint8_t* px = pixelAt(canvas, x0_ + h + px0, y0_ + h + y);
      for (std::int64_t j = 0; j <= px1 - px0; ++j, px += 4) {
        window += column[static_cast<std::size_t>(j + 2 * h)];
        if (window > 0) blender.apply(px, std::min(window, kCountCap));
        window -= column[static_cast<std::size_t>(j)];
      }
      addRow(y, false);
    }
    for (std::int64_t r = r0_; r <= r1_; ++r) std::fill_n(cells_.data() + r * w_ + c0_, c1_ - c0_ + 1, 0u);
    c0_ = r0_ = std::numeric_limits<std::int64_t>::max();
    c1_ = r1_ = std::numeric_limits<std::int64_t>::min();
  }

 private:
  static constexpr std::int64_t kMaxHalf = 64;

  void bump(std::int64_t c, std::int64_t r) {
    std::uint32_t& cell = cells_[static_cast<std::size_t>(r * w_ + c)];
    cell += cell < kCountCap;  // the cap settles every pixel; one step counts once
  }
  static constexpr std::int64_t kMaxCells = std::int64_t{1} << 23;

  CentreCounts(const PixelRect& vis, std::int64_t h, std::int64_t w, std::int64_t ht)
      : x0_(vis.x0 - h), y0_(vis.y0 - h), h_(h), w_(w), ht_(ht), cells_(static_cast<std::size_t>(w * ht), 0u) {}

  std::int64_t x0_, y0_, h_, w_, ht_;
  std::vector<std::uint32_t> cells_;
  std::int64_t c0_ = std::numeric_limits<std::int64_t>::max(), r0_ = std::numeric_limits<std::int64_t>::max();
  std::int64_t c1_ = std::numeric_limits<std::int64_t>::min(), r1_ = std::numeric_limits<std::int64_t>::min();
};

}  // namespace

void drawPolylines(Canvas& canvas, const std::vector<PolylineRef>& lines, Rgba color,
                   const std::optional<PixelRect>& clip, WorkBudget* budget) {
  const PixelRect vis = visibleArea(canvas, clip);
  if (!vis.valid()) return;
  const auto halfWidth = [](float width) -> std::int64_t {
    const float hf = roundHalfAway(width * 0.5f);
    return hf > 0.0f ? clampCoord(hf) : 0;  // NaN width draws one-pixel stamps
  };


  // Stamp by stamp while that blends no more than a few times the pixels the stamps so far
  // span; beyond, counting per pixel bounds the work by that box whatever the widths, steps
  // and number of lines. Blending k stamps and then m more is blending k + m, so the stamps
  // drawn before the switch stay, and later ones are counted in chunks that keep their
  // memory bounded however many lines the run has. One pass: each segment's visible steps
  // are found once.
  Plan plan;
  Painter painter(color);
  bool counting = false;
  // Charged as the work is met, before it is done, in lumps so the hot loop stays off the
  // shared counter; a lump is far below a millisecond of drawing.
  WorkMeter meter(budget);
  std::vector<Stamp> stamps;
  const auto flushCounted = [&] {
    Plan box;
    for (const Stamp& st : stamps) {
      box.c0 = std::min<std::int64_t>(box.c0, st.x0), box.r0 = std::min<std::int64_t>(box.r0, st.y0);
      box.c1 = std::max<std::int64_t>(box.c1, st.x1), box.r1 = std::max<std::int64_t>(box.r1, st.y1);
    }
    // Each pass clears, counts and blends its box: a few plain fills' worth per pixel.
    meter.add(workUnits(4.0 * box.boxPixels()));
    meter.flush();
    blendCounted(canvas, stamps, box, color);
    stamps.clear();
  };
  // Counting by centres serves the segments of the run's first width; others are listed.
  std::optional<CentreCounts> centres;
  bool centresTried = false;
  const auto drawSegment = [&](const VisibleSteps& v, std::int64_t h) {
    if (!counting) addToPlan(plan, v, vis, h);  // once counting, nothing asks the plan
    if (!counting && plan.stampPixels <= 4.0 * plan.boxPixels() + 65536.0) {
      // Each stamp costs a few plain pixels' worth besides its own pixels.
      meter.add(workUnits(static_cast<double>(v.b - v.a) * (stampArea(vis, h) + kStampWork)));
      stampOneByOne(canvas, painter, vis, v, h);
      return;
    }
    counting = true;
    meter.add(static_cast<std::uint64_t>(v.b - v.a));
    if (!centresTried) {
      centresTried = true;
      centres = CentreCounts::over(vis, h);
    }
    if (centres && centres->half() == h && v.b - v.a <= centres->maxSteps()) {
      centres->add(v);
      return;
    }
    collectStamps(stamps, v, vis, h);
    if (stamps.size() >= kStampsPerPass) flushCounted();
  };
  for (const PolylineRef& line : lines) {
    const std::vector<PointF>& points = *line.points;
    const std::int64_t h = halfWidth(line.width);
    for (std::size_t i = 1; i < points.size(); ++i) {
      if (counting && centres && centres->half() == h && centres->addWhole(points[i - 1], points[i], meter)) continue;
      if (const auto v = visibleSteps(vis, points[i - 1], points[i], h)) drawSegment(*v, h);
    }
  }
  if (!stamps.empty()) flushCounted();
  if (centres) {
    meter.add(workUnits(4.0 * centres->boxPixels()));
    meter.flush();
    centres->blend(canvas, color);
  }
  meter.flush();  // the total charged is the whole run's work
}

void drawPolyline(Canvas& canvas, const std::vector<PointF>& points, Rgba color, float width,
                  const std::optional<PixelRect>& clip, WorkBudget* budget) {
  drawPolylines(canvas, {PolylineRef{&points, width}}, color, clip, budget);
}

}  // namespace Tarquell
