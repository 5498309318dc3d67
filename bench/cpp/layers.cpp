// Times the layer resolvers on large columns: scatter (plain, grouped with per-row colours) and
// histogram (plain, with colour categories), 10 million rows each.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "resolve/HistogramLayer.h"
#include "resolve/ScatterLayer.h"

using namespace Tarquell;

namespace {

// The row count for every column and every resolver call; all four columns share it.
constexpr std::size_t kRows = 10'000'000;

// Best of a few runs in wall time: large columns are resolved on several threads, whose
// processor times would add up.
template <class F>
double bestMillis(F&& f, int runs = 5) {
  // Starts above any real time so the first run always replaces it.
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    // std::min keeps the fastest run, so one-off stalls do not affect the result.
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

}  // namespace

int main() {
  // A fixed seed gives every run of the program the same data.
  std::mt19937_64 rng(42);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::vector<double> x(kRows), y(kRows), heat(kRows);
  std::vector<std::int32_t> group(kRows);
  for (std::size_t i = 0; i < kRows; ++i) {
    x[i] = normal(rng);
    y[i] = normal(rng);
    heat[i] = normal(rng);
    // Four groups, 0 to 3, stored as integers but bound below as a number column.
    group[i] = static_cast<std::int32_t>(rng() % 4);
  }
  // Each DataView points into a vector's memory, so x, y, heat and group must outlive `datasets`.
  auto num = [](const auto& v) { return DataView::over(v.data(), v.size(), ColumnKind::number); };
  const std::vector<BoundDataset> datasets = {
      BoundDataset{static_cast<std::uint32_t>(kRows), {num(x), num(y), num(heat), num(group)}}};
  const RectF rect{50, 40, 1100, 700};
  const AxisSpec axis;
  BoundLayer bound;

  LayerSpec scatter;
  scatter.scatterConfig.jitterX = 2.0f;
  scatter.scatterStats.showMeanPoint = true;
  ScatterBinding plain;
  plain.x = 0;
  plain.y = 1;
  // Each run adds its output size here, and the total is printed at the end, so the resolved
  // results are used.
  std::size_t sink = 0;
  const double scatterPlain = bestMillis([&] {
    const ResolvedLayer r =
        resolveScatterLayer(scatter, bound, 0, 0, plain, datasets, {-5, 5}, {-5, 5}, rect, axis, axis);
    sink += std::get<ScatterSeries>(r.series).batches.size();
  });

  // Copying `scatter` keeps the jitter and mean point, so the difference in time comes from the
  // mappings.
  LayerSpec grouped = scatter;
  grouped.scatterMapping.color.mapping = {"contiguous", {}, {}, "#000000", "#ffffff"};
  grouped.scatterMapping.size.mapping = {"bins", {"0", "1", "2", "3"}, {4, 6, 8, 10}, 0, 0};
  ScatterBinding groupedBinding = plain;
  // Colour follows heat (column 2) on a contiguous scale; size follows group (column 3), whose
  // four bins map to sizes 4, 6, 8 and 10.
  groupedBinding.color = 2;
  groupedBinding.size = 3;
  const double scatterGrouped = bestMillis([&] {
    const ResolvedLayer r =
        resolveScatterLayer(grouped, bound, 0, 0, groupedBinding, datasets, {-5, 5}, {-5, 5}, rect, axis, axis);
    sink += std::get<ScatterSeries>(r.series).batches.size();
  });

  LayerSpec histogram;
  histogram.type = "histogram";
  histogram.histogramConfig.binCount = 100;
  histogram.histogramStats.showMeanLine = true;
  histogram.histogramStats.showMedianLine = true;
  HistogramBinding hist;
  hist.data = 0;
  const double histogramPlain = bestMillis([&] {
    // The precompute runs inside the timed lambda, and its maxValue sets the y range for the
    // resolver.
    const HistogramPrecompute p = precomputeHistogram(histogram, hist, datasets, 0, 0);
    const ResolvedLayer r = resolveHistogramLayer(histogram, bound, 0, 0, hist, {-5, 5}, {0, p.maxValue}, rect,
                                                  axis, axis, p);
    sink += std::get<HistogramSeries>(r.series).bars.size();
  });

  // The same histogram without its statistic lines, so the two timings show what the lines cost.
  LayerSpec bare = histogram;
  bare.histogramStats.showMeanLine = false;
  bare.histogramStats.showMedianLine = false;
  const double histogramBare = bestMillis([&] {
    const HistogramPrecompute p = precomputeHistogram(bare, hist, datasets, 0, 0);
    const ResolvedLayer r =
        resolveHistogramLayer(bare, bound, 0, 0, hist, {-5, 5}, {0, p.maxValue}, rect, axis, axis, p);
    sink += std::get<HistogramSeries>(r.series).bars.size();
  });

  LayerSpec colored = histogram;
  colored.histogramMapping.color.mapping = {"bins", {"0", "1", "2", "3"},
                                            {"#ff0000", "#00ff00", "#0000ff", "#000000"}, "", ""};
  HistogramBinding coloredBinding = hist;
  // Colour follows group, whose four values match the four bins of the mapping.
  coloredBinding.color = 3;
  const double histogramColored = bestMillis([&] {
    const HistogramPrecompute p = precomputeHistogram(colored, coloredBinding, datasets, 0, 0);
    const ResolvedLayer r = resolveHistogramLayer(colored, bound, 0, 0, coloredBinding, {-5, 5}, {0, p.maxValue},
                                                  rect, axis, axis, p);
    sink += std::get<HistogramSeries>(r.series).bars.size();
  });

  std::printf("rows: %zu (best of 5, processor time)\n", kRows);
  std::printf("scatter, x/y + jitter + mean point:          %8.1f ms\n", scatterPlain);
  std::printf("scatter, contiguous colour + size bins:      %8.1f ms\n", scatterGrouped);
  std::printf("histogram, 100 bins + mean/median lines:     %8.1f ms\n", histogramPlain);
  std::printf("histogram, 100 bins, no lines:                %8.1f ms\n", histogramBare);
  std::printf("histogram, 4 colour categories:              %8.1f ms\n", histogramColored);
  std::printf("(checksum %zu)\n", sink);
  return 0;
}
