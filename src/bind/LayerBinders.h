#pragma once
// Each layer type binds its own fields to the attached columns; buildBoundIR and the column
// diagnostics pick the binder by the layer's type.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "bind/BoundIR.h"
#include "spec/PlotSpec.h"
#include "template/LayerTypes.h"

namespace Tarquell {

// What binding needs of one dataset besides its BoundDataset.
struct DatasetBinding {
  const DatasetSpec* spec = nullptr;
  std::unordered_map<std::string, std::uint32_t> boundIndex;  // field name -> index into fields
};

// The layer being bound and the dataset it draws from.
struct LayerFields {
  const std::string& layerPath;  // "panels[<p>].layers[<l>]"
  std::uint32_t datasetIndex = 0;
  const DatasetBinding* dataset = nullptr;  // null for a layer without a dataset
};

// The bound column index of `field`; nullopt when the field is empty or declared but not
// attached. An undeclared field throws "buildBoundIR: field '<f>' at '<layer path><suffix>' is
// not declared in dataset schema '<dataset>'".
std::optional<std::uint32_t> boundField(const LayerFields& layer, const std::string& field, const char* suffix);

// The x and y fields of a layer spec with both (lines, areas, bars); false when either has no column.
template <class Spec, class Binding>
bool bindXY(const Spec& spec, const LayerFields& fields, Binding& b) {
  b.datasetIndex = fields.datasetIndex;
  const auto x = boundField(fields, spec.x.field, ".mapping.x.field");
  if (!x) return false;
  const auto y = boundField(fields, spec.y.field, ".mapping.y.field");
  if (!y) return false;
  b.x = *x;
  b.y = *y;
  return true;
}

// A field the layer cannot draw without, and where the template names it ("mapping.x.field").
struct RequiredField {
  const std::string* field;
  const char* at;
};

struct LayerBinder {
  // Fills out.binding; false when a required field is unbound and the layer draws nothing.
  bool (*bind)(const LayerSpec& layer, const LayerFields& fields, BoundLayer& out);
  std::vector<RequiredField> (*requiredFields)(const LayerSpec& layer);
  bool drawsWithoutData = false;  // bound even when the layer names no dataset
};

// The binder of the type named exactly `type`, or nullptr.
const LayerBinder* layerBinderFor(const std::string& type);

bool bindScatterLayer(const LayerSpec& layer, const LayerFields& fields, BoundLayer& out);
std::vector<RequiredField> scatterRequiredFields(const LayerSpec& layer);
bool bindHistogramLayer(const LayerSpec& layer, const LayerFields& fields, BoundLayer& out);
std::vector<RequiredField> histogramRequiredFields(const LayerSpec& layer);
bool bindLineLayer(const LayerSpec& layer, const LayerFields& fields, BoundLayer& out);
std::vector<RequiredField> lineRequiredFields(const LayerSpec& layer);
bool bindAreaLayer(const LayerSpec& layer, const LayerFields& fields, BoundLayer& out);
std::vector<RequiredField> areaRequiredFields(const LayerSpec& layer);
bool bindRuleLayer(const LayerSpec& layer, const LayerFields& fields, BoundLayer& out);
std::vector<RequiredField> ruleRequiredFields(const LayerSpec& layer);
bool bindTextLayer(const LayerSpec& layer, const LayerFields& fields, BoundLayer& out);
std::vector<RequiredField> textRequiredFields(const LayerSpec& layer);
bool bindHeatmapLayer(const LayerSpec& layer, const LayerFields& fields, BoundLayer& out);
std::vector<RequiredField> heatmapRequiredFields(const LayerSpec& layer);
bool bindBarLayer(const LayerSpec& layer, const LayerFields& fields, BoundLayer& out);
std::vector<RequiredField> barRequiredFields(const LayerSpec& layer);

}  // namespace Tarquell
