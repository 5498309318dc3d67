#pragma once
// Counting points into a grid of equal bins along x and y, with an optional value per point
// summed or averaged per cell. Bin edges follow the 1-D histogram: a value on an inner edge
// belongs to the upper bin and the maximum to the last bin.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Tarquell {

enum class BinAggregate : std::uint8_t { count = 0, sum = 1, mean = 2 };

struct BinAxis {
  double lo = 0.0, hi = 1.0;  // lo < hi; values outside are left out
  std::uint32_t bins = 1;
};

struct Bins2D {
  std::uint32_t columns = 0, rows = 0;  // x bins, y bins
  std::vector<double> xEdges, yEdges;   // columns + 1 and rows + 1 edges
  // columns x rows cells, row 0 the lowest y bin; NaN where no point fell.
  std::vector<double> values;
  std::vector<std::uint64_t> counts;
};

// The finite range of the values, widened as the histogram widens a single value; false when
// there is no finite value.
bool binRangeOf(std::span<const double> values, double& lo, double& hi);

// Points with a non-finite coordinate (or, for sum and mean, value) are left out. A large column
// is binned on several threads, giving the same result as one. Throws std::runtime_error
// "resolvePlotIR: heatmap cells exceed the limit of <n> at '<path>'" beyond kMaxHeatmapCells.
Bins2D binPoints2D(std::span<const double> x, std::span<const double> y, std::span<const double> value,
                   const BinAxis& xAxis, const BinAxis& yAxis, BinAggregate aggregate, std::string_view path);

}  // namespace Tarquell
