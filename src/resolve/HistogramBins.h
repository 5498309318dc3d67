#pragma once
// Where a histogram's bin edges go: binCount equal bins over the data, bins of binWidth anchored
// at binStart, or one bin per integer (discrete); over the data's extent or the axis's min and max.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "bind/DataView.h"
#include "spec/PlotSpec.h"

namespace Tarquell {

struct HistogramBinPlan {
  double lo = 0.0;  // first and last edge; the bins split [lo, hi] equally
  double hi = 1.0;
  std::uint32_t count = 1;
  bool dropOutside = false;  // values outside [lo, hi] are left out (the axis range cuts the data)
  bool explicitEdges = false;  // edges that need not match the data's extent (binWidth, discrete, axis)
};

// `dataRange`: the data's finite (minimum, maximum). `dataAxis`: the axis the data lie along, for
// binRange "axis" (null: the data's extent). Throws std::runtime_error "resolvePlotIR: ..." at the
// key of the config that is out of bounds, under `layerPath`.
HistogramBinPlan planHistogramBins(const HistogramConfig& config, std::pair<double, double> dataRange,
                                   const AxisSpec* dataAxis, const std::string& layerPath);

// Discrete bins count integers: the first other value, in row order, is an error naming the
// field and the row.
void requireIntegerValues(const DataView& column, const std::string& fieldPath, const std::string& fieldName);

}  // namespace Tarquell
