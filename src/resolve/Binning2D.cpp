/*
 * Bins scattered points into a grid of equal cells and reduces an optional value per cell to a
 * count, sum or mean. binPoints2D first checks the grid size and computes the edges. It then gives
 * every point a cell index with BinRule on worker threads, and accumulates counts and sums on one
 * thread in row order, so the result matches a single-threaded run. binRangeOf separately finds a
 * finite range for an axis.
 */
#include "resolve/Binning2D.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "resolve/BinRule.h"
#include "scene/WorkerThreads.h"
#include "spec/Limits.h"

namespace Tarquell {

namespace {

// Marks a point that falls outside either axis or lacks a finite weight; such points add nothing
// to any cell.
constexpr std::uint32_t kNoCell = std::numeric_limits<std::uint32_t>::max();

// Each edge is lo plus a fraction of the span: lo 0, hi 10 and 4 bins give 0, 2.5, 5, 7.5 and 10.
std::vector<double> edgesOf(const BinAxis& a) {
  std::vector<double> edges(std::size_t{a.bins} + 1);
  for (std::size_t i = 0; i <= a.bins; ++i) {
    edges[i] = (static_cast<double>(i) / static_cast<double>(a.bins)) * (a.hi - a.lo) + a.lo;
  }
  return edges;
}

}  // namespace

bool binRangeOf(std::span<const double> values, double& lo, double& hi) {
  bool any = false;
  for (const double v : values) {
    if (!std::isfinite(v)) continue;
    if (!any) {
      lo = hi = v;
      any = true;
    } else {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  // A single distinct value is widened by half of max(1, |value|) on each side, so all 4 gives [2,
  // 6] and all 0 gives [-0.5, 0.5]. lo and hi are left untouched when no value is finite.
  if (any && lo == hi) {
    const double d = std::max(1.0, std::fabs(lo)) * 0.5;
    lo -= d;
    hi += d;
  }
  return any;
}

Bins2D binPoints2D(std::span<const double> x, std::span<const double> y, std::span<const double> value,
                   const BinAxis& xAxis, const BinAxis& yAxis, BinAggregate aggregate, std::string_view path) {
  // The product is taken in 64 bits so two large bin counts cannot wrap before the limit test.
  // Zero bins on either axis also raise the limit error.
  const std::uint64_t cells = std::uint64_t{xAxis.bins} * yAxis.bins;
  if (xAxis.bins == 0 || yAxis.bins == 0 || cells > kMaxHeatmapCells) {
    throw std::runtime_error("resolvePlotIR: heatmap cells exceed the limit of " + std::to_string(kMaxHeatmapCells) +
                             " at '" + std::string(path) + "'");
  }
  const bool weighted = aggregate != BinAggregate::count;
  // Entries past the end of the shorter coordinate span are ignored.
  const std::size_t n = std::min(x.size(), y.size());
  Bins2D out;
  out.columns = xAxis.bins;
  out.rows = yAxis.bins;
  out.xEdges = edgesOf(xAxis);
  out.yEdges = edgesOf(yAxis);

  // The cell of every point first, in parallel chunks (each point on its own, so any split gives
  // the same cells); then the sums in row order on one thread, so they round as one thread would.
  const BinRule xRule(xAxis.lo, xAxis.hi, xAxis.bins), yRule(yAxis.lo, yAxis.hi, yAxis.bins);
  std::vector<std::uint32_t> cellOf(n);
  const unsigned threads = threadsFor(n);
  // Four chunks per thread when running in parallel; the cells do not depend on how the rows are
  // split.
  const std::size_t chunks = threads == 1 ? 1 : std::size_t{threads} * 4;
  runTasks(chunks, threads, [&](std::size_t c) {
    const auto [begin, end] = chunkRange(n, chunks, c);
    for (std::size_t r = begin; r < end; ++r) {
      const double px = x[r], py = y[r];
      // Written so that NaN fails every test.
      const bool inside = px >= xAxis.lo && px <= xAxis.hi && py >= yAxis.lo && py <= yAxis.hi &&
                          (!weighted || (r < value.size() && std::isfinite(value[r])));
      // Row-major index: the y bin times columns plus the x bin, so row 0 holds the lowest y. The
      // BinRules need no outside cell because the inside test has already left those points out.
      cellOf[r] = inside ? yRule(py) * xAxis.bins + xRule(px) : kNoCell;
    }
  });

  out.counts.assign(static_cast<std::size_t>(cells), 0);
  // Sums exist only for sum and mean; a count grid never reads value.
  std::vector<double> sums(weighted ? static_cast<std::size_t>(cells) : 0, 0.0);
  for (std::size_t r = 0; r < n; ++r) {
    const std::uint32_t c = cellOf[r];
    if (c == kNoCell) continue;
    ++out.counts[c];
    if (weighted) sums[c] += value[r];
  }
  out.values.resize(static_cast<std::size_t>(cells));
  for (std::size_t i = 0; i < out.values.size(); ++i) {
    const double count = static_cast<double>(out.counts[i]);
    // Empty cells become NaN, so the mean below never divides by zero.
    if (out.counts[i] == 0) out.values[i] = std::nan("");
    else if (aggregate == BinAggregate::count) out.values[i] = count;
    else if (aggregate == BinAggregate::sum) out.values[i] = sums[i];
    else out.values[i] = sums[i] / count;
  }
  return out;
}

}  // namespace Tarquell
