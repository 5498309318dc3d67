/*
 * Lets panel tests build a PanelSpec together with its bound data, one layer at a time, and then
 * hand both to resolvePanel or resolveAxisDomains. Each add call appends a LayerSpec, one
 * BoundDataset with that layer's columns, and a BoundLayer that refers to the dataset by index. As
 * a result, layers, datasets and bound entries stay aligned by position.
 */
#pragma once
// A panel with layers bound to columns held here, built up case by case.
#include <deque>
#include <string>
#include <vector>

#include "bind/BoundIR.h"
#include "resolve/AxisDomains.h"
#include "spec/PlotSpec.h"

namespace Tarquell::testing {

// One panel with its layers, bound datasets and the columns they view.
struct PanelData {
  PanelSpec panel;
  std::vector<BoundDataset> datasets;
  std::deque<BoundLayer> bound;
  // Deques keep earlier column vectors and bound layers in place on push_back, so DataViews over
  // their data and references returned by add calls stay valid.
  std::deque<std::vector<double>> numbers;
  std::deque<std::vector<std::string>> strings;

  DataView numberColumn(std::vector<double> values) {
    numbers.push_back(std::move(values));
    return DataView::over(numbers.back().data(), numbers.back().size(), ColumnKind::number);
  }
  DataView stringColumn(std::vector<std::string> values) {
    strings.push_back(std::move(values));
    return DataView::over(strings.back().data(), strings.back().size(), ColumnKind::string);
  }

  BoundLayer& addLayer(const std::string& type, std::vector<DataView> columns) {
    LayerSpec layer;
    layer.type = type;
    panel.layers.push_back(layer);
    BoundDataset dataset;
    // The row count comes from the first column; a layer with no columns gets 0.
    dataset.rowCount = columns.empty() ? 0 : static_cast<std::uint32_t>(columns[0].count);
    dataset.fields = std::move(columns);
    datasets.push_back(std::move(dataset));
    BoundLayer b;
    b.layerIndex = static_cast<std::uint32_t>(panel.layers.size() - 1);
    bound.push_back(b);
    return bound.back();
  }
  BoundLayer& addScatter(DataView x, DataView y) {
    BoundLayer& b = addLayer("scatter", {x, y});
    // Points at the dataset just added, with x as field 0 and y as field 1.
    b.binding = ScatterBinding{static_cast<std::uint32_t>(datasets.size() - 1), 0, 1, {}, {}, {}};
    return b;
  }
  BoundLayer& addScatter(std::vector<double> x, std::vector<double> y = {}) {
    // A missing y becomes zeros of x's length so the two columns match.
    if (y.empty()) y.assign(x.size(), 0.0);
    const DataView xv = numberColumn(std::move(x));
    return addScatter(xv, numberColumn(std::move(y)));
  }
  BoundLayer& addHistogram(std::vector<double> values, HistogramDataAxis axis, std::uint32_t binCount) {
    BoundLayer& b = addLayer("histogram", {numberColumn(std::move(values))});
    panel.layers.back().histogramConfig.binCount = binCount;
    b.binding = HistogramBinding{static_cast<std::uint32_t>(datasets.size() - 1), 0, axis, {}};
    return b;
  }

  BoundIR boundIR(std::uint32_t panelIndex) const {
    BoundIR ir;
    ir.datasets = datasets;
    for (BoundLayer b : bound) {
      // Each copy is stamped with the requested panel index; the stored entries are left
      // unchanged.
      b.panelIndex = panelIndex;
      ir.layers.push_back(b);
    }
    return ir;
  }

  AxisDomains resolve() const {
    std::vector<const BoundLayer*> layers;
    for (const BoundLayer& b : bound) layers.push_back(&b);
    return resolveAxisDomains(panel, 0, layers, datasets);
  }
};

}  // namespace Tarquell::testing
