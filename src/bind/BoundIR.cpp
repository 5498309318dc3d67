#include "bind/BoundIR.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

#include "template/MessageText.h"

namespace Tarquell {
namespace {

constexpr std::uint64_t kMaxU32 = std::numeric_limits<std::uint32_t>::max();

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("buildBoundIR: " + what); }

// What binding needs of one dataset besides its BoundDataset.
struct DatasetBinding {
  const DatasetSpec* spec = nullptr;
  std::unordered_map<std::string, std::uint32_t> boundIndex;  // field name -> index into fields
};

BoundDataset bindDataset(const DatasetSpec& dataset, const DatasetStore& store, DatasetBinding& binding,
                         std::vector<std::string>& fieldNames) {
  BoundDataset bound;
  bool lengthSeen = false;
  std::uint64_t length = 0;
  for (const auto& [field, type] : dataset.fields) {
    const auto found = store.find(DatasetKey{dataset.name, field});
    if (found == store.end()) continue;  // declared but not attached: stays unbound
    const DataView& view = found->second;
    const std::string column = quotedForMessage(dataset.name + "." + field);
    if (view.data == nullptr && view.count != 0) fail("data buffer for " + column + " is null but count is non-zero");
    const bool kindMatches = (type == FieldType::number && view.kind == ColumnKind::number) ||
                             (type == FieldType::string && view.kind == ColumnKind::string) ||
                             (type == FieldType::boolean && view.kind == ColumnKind::boolean);
    if (!kindMatches) {
      fail("type mismatch for " + column + " (schema='" + fieldTypeName(type) + "', provided='" +
           columnKindName(view.kind) + "')");
    }
    if (!lengthSeen) {
      lengthSeen = true;
      length = view.count;
    } else if (view.count != length) {
      fail("inconsistent vector lengths in dataset " + quotedForMessage(dataset.name));
    }
    if (bound.fields.size() >= kMaxU32) fail("too many bound fields in dataset " + quotedForMessage(dataset.name));
    binding.boundIndex.emplace(field, static_cast<std::uint32_t>(bound.fields.size()));
    bound.fields.push_back(view);
    fieldNames.push_back(field);
  }
  if (lengthSeen) {
    if (length > kMaxU32) fail("dataset " + quotedForMessage(dataset.name) + " row count exceeds uint32");
    bound.rowCount = static_cast<std::uint32_t>(length);
  }
  return bound;
}

enum class FieldRefState { bound, unbound };

struct FieldRef {
  FieldRefState state = FieldRefState::unbound;
  std::uint32_t index = 0;
};

// Empty or declared-but-unattached fields are unbound; undeclared fields are an error.
FieldRef resolveField(const std::string& field, const std::string& layerPath, const char* suffix,
                      const DatasetBinding& dataset) {
  if (field.empty()) return {};
  if (dataset.spec->fields.find(field) == dataset.spec->fields.end()) {
    fail("field " + quotedForMessage(field) + " at '" + layerPath + suffix + "' is not declared in dataset schema " +
         quotedForMessage(dataset.spec->name));
  }
  const auto bound = dataset.boundIndex.find(field);
  if (bound == dataset.boundIndex.end()) return {};
  return {FieldRefState::bound, bound->second};
}

std::optional<std::uint32_t> optionalIndex(const FieldRef& ref) {
  if (ref.state == FieldRefState::bound) return ref.index;
  return std::nullopt;
}

// Fills the layer's binding; false when a required channel leaves the layer undrawable.
bool bindChannels(const LayerSpec& layer, const std::string& layerPath, std::uint32_t datasetIndex,
                  const DatasetBinding& dataset, BoundLayer& out) {
  if (layer.type == "scatter") {
    const ScatterMapping& m = layer.scatterMapping;
    ScatterBinding b;
    b.datasetIndex = datasetIndex;
    const FieldRef x = resolveField(m.x.field, layerPath, ".mapping.x.field", dataset);
    if (x.state != FieldRefState::bound) return false;
    const FieldRef y = resolveField(m.y.field, layerPath, ".mapping.y.field", dataset);
    if (y.state != FieldRefState::bound) return false;
    b.x = x.index;
    b.y = y.index;
    b.color = optionalIndex(resolveField(m.color.field, layerPath, ".mapping.color.field", dataset));
    b.size = optionalIndex(resolveField(m.size.field, layerPath, ".mapping.size.field", dataset));
    b.label = optionalIndex(resolveField(m.label.field, layerPath, ".mapping.label.field", dataset));
    out.binding = b;
    return true;
  }
  if (layer.type == "histogram") {
    const HistogramMapping& m = layer.histogramMapping;
    HistogramBinding b;
    b.datasetIndex = datasetIndex;
    b.dataAxis = m.data.axis;
    const FieldRef data = resolveField(m.data.field, layerPath, ".mapping.data.field", dataset);
    if (data.state != FieldRefState::bound) return false;
    b.data = data.index;
    b.color = optionalIndex(resolveField(m.color.field, layerPath, ".mapping.color.field", dataset));
    out.binding = b;
    return true;
  }
  fail("unsupported layer type " + quotedForMessage(layer.type) + " at '" + layerPath + ".type'");
}

}  // namespace

BoundIR buildBoundIR(const PlotSpec& spec, const DatasetStore& store) {
  BoundIR ir;
  std::unordered_map<std::string_view, std::uint32_t> datasetIndex;
  std::vector<DatasetBinding> bindings(spec.datasets.size());
  ir.datasets.reserve(spec.datasets.size());
  for (std::size_t i = 0; i < spec.datasets.size(); ++i) {
    const DatasetSpec& dataset = spec.datasets[i];
    if (dataset.name.empty()) fail("datasets[" + std::to_string(i) + "].name must not be empty");
    if (!datasetIndex.emplace(dataset.name, static_cast<std::uint32_t>(i)).second) {
      fail("duplicate dataset name " + quotedForMessage(dataset.name));
    }
    bindings[i].spec = &dataset;
    ir.datasets.push_back(bindDataset(dataset, store, bindings[i], ir.fieldNames.emplace_back()));
  }

  std::vector<BoundLayer> panelLayers;
  for (std::size_t p = 0; p < spec.panels.size(); ++p) {
    const PanelSpec& panel = spec.panels[p];
    if (!panel.visible) continue;
    panelLayers.clear();
    for (std::size_t l = 0; l < panel.layers.size(); ++l) {
      const LayerSpec& layer = panel.layers[l];
      if (!layer.visible || layer.dataset.empty()) continue;
      const std::string layerPath = "panels[" + std::to_string(p) + "].layers[" + std::to_string(l) + "]";
      const auto found = datasetIndex.find(layer.dataset);
      if (found == datasetIndex.end()) fail("unknown dataset " + quotedForMessage(layer.dataset) + " used at " + layerPath);
      const std::uint32_t d = found->second;
      if (ir.datasets[d].rowCount == 0) continue;
      BoundLayer bound;
      bound.panelIndex = static_cast<std::uint32_t>(p);
      bound.layerIndex = static_cast<std::uint32_t>(l);
      bound.zIndex = layer.zIndex;
      bound.opacity = layer.opacity;
      bound.xRole = layer.axisData.x;
      bound.yRole = layer.axisData.y;
      if (bindChannels(layer, layerPath, d, bindings[d], bound)) panelLayers.push_back(bound);
    }
    // Drawing order within the panel; equal zIndex keeps template order.
    std::stable_sort(panelLayers.begin(), panelLayers.end(),
                     [](const BoundLayer& a, const BoundLayer& b) { return a.zIndex < b.zIndex; });
    ir.layers.insert(ir.layers.end(), panelLayers.begin(), panelLayers.end());
  }
  ir.skipped = leaveOutMissingRows(spec, ir);
  return ir;
}

}  // namespace Tarquell
