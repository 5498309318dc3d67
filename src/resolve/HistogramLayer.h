#pragma once
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "bind/BoundIR.h"
#include "resolve/AxisDomain.h"
#include "resolve/PlotIR.h"
#include "spec/PlotSpec.h"

namespace Tarquell {

struct HistogramBinSeries {
  std::int32_t category = -1;
  std::vector<double> values;
};

struct HistogramPrecompute {
  std::vector<double> edges;
  std::vector<HistogramBinSeries> bins;
  double mean = 0.0;
  double median = 0.0;  // computed only when the layer draws a median line
  bool hasStats = false;
  double maxValue = 0.0;
  // The data column's (minimum, maximum), as numericFieldRange reports it; absent without values.
  // Lets the data axis take its domain without reading the column once more.
  std::optional<std::pair<double, double>> dataRange;
};

HistogramPrecompute precomputeHistogram(const LayerSpec& layer, const HistogramBinding& binding,
                                        const std::vector<BoundDataset>& datasets, std::uint32_t panelIndex,
                                        std::uint32_t layerIndex, const AxisSpec* dataAxis = nullptr);

ResolvedLayer resolveHistogramLayer(const LayerSpec& layer, const BoundLayer& bound, std::uint32_t panelIndex,
                                    std::uint32_t layerIndex, const HistogramBinding& binding, AxisDomain xDomain,
                                    AxisDomain yDomain, const RectF& dataRect, const AxisSpec& xAxis,
                                    const AxisSpec& yAxis, const HistogramPrecompute& precompute);

}  // namespace Tarquell
