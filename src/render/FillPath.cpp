#include "render/FillPath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "render/Blend.h"
#include "render/Painter.h"

namespace Tarquell {

namespace {

// One edge of a ring, with y growing from (x0, y0) to (x1, y1); dir is +1 when the ring runs
// downwards along it, -1 when upwards.
struct Edge {
  double x0, y0, x1, y1;
  int dir;
};

bool finitePoint(PointF p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Calls f(a, b) for every edge of every ring (each ring closed back to its first point). A
// ring holding a NaN or infinite point has no shape and is left out whole.
template <class F>
void forEachEdge(const FillPathCommand& path, F&& f) {
  std::size_t begin = 0;
  for (const std::uint32_t endIndex : path.ringEnds) {
    const std::size_t end = std::min<std::size_t>(endIndex, path.points.size());
    if (end <= begin) continue;
    bool finite = true;
    for (std::size_t i = begin; i < end && finite; ++i) finite = finitePoint(path.points[i]);
    if (finite && end - begin >= 3) {
      for (std::size_t i = begin; i < end; ++i) {
        const PointF a = path.points[i];
        const PointF b = path.points[i + 1 < end ? i + 1 : begin];
        if (a.y == b.y) continue;  // horizontal edges cross no scan line
        f(a, b);
      }
    }
    begin = end;
  }
}

Edge makeEdge(PointF a, PointF b) {
  if (a.y < b.y) return {a.x, a.y, b.x, b.y, 1};
  return {b.x, b.y, a.x, a.y, -1};
}

bool inside(int winding, FillRule rule) { return rule == FillRule::evenOdd ? (winding & 1) != 0 : winding != 0; }

// Edges grouped by the first row they reach; rows are relative to visible.y0.
struct EdgeBuckets {
  std::vector<Edge> edges;
  std::vector<std::uint32_t> start;  // per row: index of its first edge in `edges`
};

// `firstRow(e)` and `endRow(e)` give the rows (absolute) an edge touches, half-open.
template <class FirstRow, class EndRow>
EdgeBuckets bucketEdges(const FillPathCommand& path, const PixelRect& visible, FirstRow firstRow, EndRow endRow) {
  const std::int64_t rows = visible.y1 - visible.y0;
  std::vector<std::uint32_t> count(static_cast<std::size_t>(rows) + 1, 0);
  std::size_t total = 0;
  forEachEdge(path, [&](PointF a, PointF b) {
    const Edge e = makeEdge(a, b);
    const std::int64_t r0 = std::max<std::int64_t>(firstRow(e), visible.y0);
    const std::int64_t r1 = std::min<std::int64_t>(endRow(e), visible.y1);
    if (r0 >= r1) return;
    ++count[static_cast<std::size_t>(r0 - visible.y0)];
    ++total;
  });
  EdgeBuckets buckets;
  buckets.start.assign(static_cast<std::size_t>(rows) + 1, 0);
  std::uint32_t sum = 0;
  for (std::int64_t r = 0; r < rows; ++r) {
    buckets.start[static_cast<std::size_t>(r)] = sum;
    sum += count[static_cast<std::size_t>(r)];
  }
  buckets.start[static_cast<std::size_t>(rows)] = sum;
  buckets.edges.resize(total);
  std::vector<std::uint32_t> fill(buckets.start.begin(), buckets.start.end() - 1);
  forEachEdge(path, [&](PointF a, PointF b) {
    const Edge e = makeEdge(a, b);
    const std::int64_t r0 = std::max<std::int64_t>(firstRow(e), visible.y0);
    const std::int64_t r1 = std::min<std::int64_t>(endRow(e), visible.y1);
    if (r0 >= r1) return;
    buckets.edges[fill[static_cast<std::size_t>(r0 - visible.y0)]++] = e;
  });
  return buckets;
}

// Rows as doubles: coordinates far beyond the canvas must not overflow the integer rows.
std::int64_t clampedRow(double v) {
  if (!(v > -1e15)) return static_cast<std::int64_t>(-1e15);
  if (!(v < 1e15)) return static_cast<std::int64_t>(1e15);
  return static_cast<std::int64_t>(v);
}

double xAt(const Edge& e, double y) { return e.x0 + (y - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0); }

}  // namespace

void fillPath(Canvas& canvas, const FillPathCommand& path, const PixelRect& visible) {
  if (!visible.valid() || path.fill.a == 0) return;
  // A row's centre line y = r + 0.5 crosses an edge when y0 <= r + 0.5 < y1.
  const auto firstRow = [](const Edge& e) { return clampedRow(std::ceil(e.y0 - 0.5)); };
  const auto endRow = [](const Edge& e) { return clampedRow(std::ceil(e.y1 - 0.5)); };
  EdgeBuckets buckets = bucketEdges(path, visible, firstRow, endRow);
  if (buckets.edges.empty()) return;

  Painter painter(path.fill);
  std::vector<Edge> active;
  std::vector<std::pair<double, int>> crossings;
  for (std::int64_t r = visible.y0; r < visible.y1; ++r) {
    const std::size_t row = static_cast<std::size_t>(r - visible.y0);
    const double y = static_cast<double>(r) + 0.5;
    std::erase_if(active, [&](const Edge& e) { return !(y < e.y1); });
    active.insert(active.end(), buckets.edges.begin() + buckets.start[row], buckets.edges.begin() + buckets.start[row + 1]);
    if (active.empty()) continue;
    crossings.clear();
    for (const Edge& e : active) crossings.emplace_back(xAt(e, y), e.dir);
    std::sort(crossings.begin(), crossings.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::uint8_t* line = canvas.pixels.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(canvas.width) * 4u;
    int winding = 0;
    for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
      winding += crossings[k].second;
      if (!inside(winding, path.rule)) continue;
      // Pixels whose centre x + 0.5 lies in [xa, xb).
      const double xa = std::ceil(crossings[k].first - 0.5), xb = std::ceil(crossings[k + 1].first - 0.5);
      const std::int64_t p0 = std::max<std::int64_t>(visible.x0, clampedRow(xa));
      const std::int64_t p1 = std::min<std::int64_t>(visible.x1, clampedRow(xb));
      if (p0 < p1) painter.span(line + p0 * 4, p1 - p0);
    }
  }
}

namespace {

// Signed area accumulation over one pixel row (the method of the font rasterisers): each
// edge piece inside the row adds, to the cells it crosses, the area between it and the cell's
// right side, and to the cell after, the rest of its height; a running sum along the row then
// gives each pixel's covered area, signed by the winding direction.
class RowAccumulator {
 public:
  RowAccumulator(std::int64_t x0, std::int64_t x1) : x0_(x0), x1_(x1), cells_(static_cast<std::size_t>(x1 - x0) + 2, 0.0) {}

  // The piece of edge e between rows y = top and y = top + 1.
  void add(const Edge& e, double top) {
    const double ya = std::max(e.y0, top), yb = std::min(e.y1, top + 1.0);
    if (!(ya < yb)) return;
    double xa = xAt(e, ya), xb = xAt(e, yb);
    // Cut the piece where it leaves [x0, x1]: a part left of the row's first pixel covers all of
    // it (it stands at x0), a part beyond the last pixel covers none.
    const double left = static_cast<double>(x0_), right = static_cast<double>(x1_);
    double cuts[4] = {ya, yb, ya, yb};
    int n = 2;
    for (const double bound : {left, right}) {
      if ((xa < bound) != (xb < bound) && xa != xb) {
        const double t = (bound - xa) / (xb - xa);
        cuts[n++] = ya + t * (yb - ya);
      }
    }
    std::sort(cuts, cuts + n);
    for (int i = 0; i + 1 < n; ++i) {
      const double s0 = cuts[i], s1 = cuts[i + 1];
      if (!(s0 < s1)) continue;
      const double u0 = std::clamp(xAt(e, s0), left, right), u1 = std::clamp(xAt(e, s1), left, right);
      segment(u0, u1, (s1 - s0) * e.dir);
    }
  }

  // Pixel coverage of column i (absolute), in [0, 1], by the fill rule.
  template <class F>
  void sweep(FillRule rule, F&& pixel) {
    double sum = 0.0;
    for (std::int64_t x = x0_; x < x1_; ++x) {
      sum += cells_[static_cast<std::size_t>(x - x0_)];
      double c = std::fabs(sum);
      if (rule == FillRule::evenOdd) {
        c = std::fmod(c, 2.0);
        if (c > 1.0) c = 2.0 - c;
      } else if (c > 1.0) {
        c = 1.0;
      }
      pixel(x, c);
    }
  }

  void clear() { std::fill(cells_.begin(), cells_.end(), 0.0); }

 private:
  // A piece from x = a to x = b (both in [x0, x1]) of signed height d.
  void segment(double a, double b, double d) {
    const double lo = std::min(a, b) - static_cast<double>(x0_), hi = std::max(a, b) - static_cast<double>(x0_);
    const double loFloor = std::floor(lo);
    const std::size_t i0 = static_cast<std::size_t>(loFloor);
    if (hi <= loFloor + 1.0) {
      // Within one cell: the area right of the piece is its height times the distance from its
      // middle to the cell's right side.
      const double mid = 0.5 * (lo + hi) - loFloor;
      cells_[i0] += d * (1.0 - mid);
      cells_[i0 + 1] += d * mid;
      return;
    }
    // Across cells: the piece's x grows linearly with its height, so each cell it crosses takes
    // a trapezoid; s is the height per unit of x.
    const double s = d / (hi - lo);
    const double hiCeil = std::ceil(hi);
    const std::size_t i1 = static_cast<std::size_t>(hiCeil) - 1;  // the last cell it reaches
    double x = lo;
    for (std::size_t i = i0; i <= i1; ++i) {
      const double cellRight = static_cast<double>(i) + 1.0;
      const double xEnd = std::min(hi, cellRight);
      const double h = s * (xEnd - x);                     // height of the piece in this cell
      const double mid = 0.5 * (x + xEnd) - static_cast<double>(i);  // its middle, in the cell
      cells_[i] += h * (1.0 - mid);
      cells_[i + 1] += h * mid;
      x = xEnd;
    }
  }

  std::int64_t x0_, x1_;
  std::vector<double> cells_;
};

}  // namespace

void fillPathSmooth(Canvas& canvas, const FillPathCommand& path, const PixelRect& visible) {
  if (!visible.valid() || path.fill.a == 0) return;
  // An edge touches the rows floor(y0) .. ceil(y1) - 1.
  const auto firstRow = [](const Edge& e) { return clampedRow(std::floor(e.y0)); };
  const auto endRow = [](const Edge& e) { return clampedRow(std::ceil(e.y1)); };
  EdgeBuckets buckets = bucketEdges(path, visible, firstRow, endRow);
  if (buckets.edges.empty()) return;

  Painter whole(path.fill);
  std::array<BlendSource, 256> sources;
  std::array<bool, 256> ready{};
  RowAccumulator row(visible.x0, visible.x1);
  std::vector<Edge> active;
  for (std::int64_t r = visible.y0; r < visible.y1; ++r) {
    const std::size_t index = static_cast<std::size_t>(r - visible.y0);
    const double top = static_cast<double>(r);
    std::erase_if(active, [&](const Edge& e) { return !(top < e.y1); });
    active.insert(active.end(), buckets.edges.begin() + buckets.start[index],
                  buckets.edges.begin() + buckets.start[index + 1]);
    if (active.empty()) continue;
    row.clear();
    for (const Edge& e : active) row.add(e, top);
    std::uint8_t* line = canvas.pixels.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(canvas.width) * 4u;
    row.sweep(path.rule, [&](std::int64_t x, double coverage) {
      const std::uint8_t alpha = roundToByte(static_cast<float>(coverage * path.fill.a));
      if (alpha == 0) return;
      std::uint8_t* p = line + x * 4;
      if (alpha == path.fill.a) {
        whole.blend(p);
        return;
      }
      if (!ready[alpha]) {
        sources[alpha] = makeBlendSource(Rgba{path.fill.r, path.fill.g, path.fill.b, alpha});
        ready[alpha] = true;
      }
      blendGeneral(p, sources[alpha]);
    });
  }
}

}  // namespace Tarquell
