#pragma once
// Datasets and drawable layers bound to the attached columns, for one render call.
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "bind/DataView.h"
#include "bind/DatasetStore.h"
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
  std::variant<ScatterBinding, HistogramBinding, HeatmapBinding> binding;
};

struct BoundIR {
  std::vector<BoundDataset> datasets;
  std::vector<BoundLayer> layers;
};

BoundIR buildBoundIR(const PlotSpec& spec, const DatasetStore& store);

}  // namespace Tarquell
