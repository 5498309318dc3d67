#pragma once
// Datasets and drawable layers bound to the attached columns, for one render call.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "bind/DataView.h"
#include "bind/DatasetStore.h"
#include "bind/MissingRows.h"
#include "spec/PlotSpec.h"

namespace Tarquell {

struct BoundDataset {
  std::uint32_t rowCount = 0;
  std::vector<DataView> fields;
};

struct ScatterBinding {
  std::uint32_t datasetIndex = 0;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::optional<std::uint32_t> color;
  std::optional<std::uint32_t> size;
  std::optional<std::uint32_t> label;
};

struct HistogramBinding {
  std::uint32_t datasetIndex = 0;
  std::uint32_t data = 0;
  HistogramDataAxis dataAxis = HistogramDataAxis::x;
  std::optional<std::uint32_t> color;
};

struct LineBinding {
  std::uint32_t datasetIndex = 0;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::optional<std::uint32_t> series;
};

struct AreaBinding {
  std::uint32_t datasetIndex = 0;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::optional<std::uint32_t> y2;
  std::optional<std::uint32_t> series;
};

// Rules may draw constants only, without a dataset.
struct RuleBinding {
  std::optional<std::uint32_t> datasetIndex;
  std::optional<std::uint32_t> x;
  std::optional<std::uint32_t> y;
  std::optional<std::uint32_t> x2;
  std::optional<std::uint32_t> y2;
};

struct TextBinding {
  std::uint32_t datasetIndex = 0;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t text = 0;
};

struct HeatmapBinding {
  std::uint32_t datasetIndex = 0;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::optional<std::uint32_t> value;
};

struct BoundLayer {
  std::uint32_t panelIndex = 0;
  std::uint32_t layerIndex = 0;
  std::int32_t zIndex = 0;
  float opacity = 1.0f;
  AxisRole xRole = AxisRole::primary;
  AxisRole yRole = AxisRole::primary;
  // The alternative's index is the layer's LayerKind.
  std::variant<ScatterBinding, HistogramBinding, LineBinding, AreaBinding, RuleBinding, TextBinding, HeatmapBinding>
      binding;
};

struct BoundIR {
  std::vector<BoundDataset> datasets;  // the declared datasets, then the layers' own (see MissingRows.h)
  std::vector<BoundLayer> layers;
  std::vector<std::vector<std::string>> fieldNames;  // of each declared dataset's bound fields
  std::vector<SkippedRows> skipped;  // layers that left rows out under the skip policy
  // Storage of the layers' own datasets.
  std::vector<std::vector<double>> ownedNumbers;
  std::vector<std::vector<std::string>> ownedStrings;
};

BoundIR buildBoundIR(const PlotSpec& spec, const DatasetStore& store);

}  // namespace Tarquell
