/*
 * Builds the bound representation for one render call. Each declared dataset is checked against
 * its attached columns and its fields get dense indices. Each visible layer of each visible panel
 * is then handed to the binder for its type, which turns field names into those indices. Datasets
 * must be bound first, because boundField reads the DatasetBinding entries through the pointers
 * passed in LayerFields. Within a panel, layers are stable-sorted by zIndex and then appended in
 * panel order. leaveOutMissingRows runs last, over the finished result.
 */
#include "bind/BoundIR.h"

#include "bind/LayerBinders.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

#include "template/MessageText.h"

namespace Tarquell {
namespace {

// Field indices and row counts are stored as uint32, so both are checked against this bound before
// they are narrowed.
constexpr std::uint64_t kMaxU32 = std::numeric_limits<std::uint32_t>::max();

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("buildBoundIR: " + what); }

// Walks the declared fields in the order dataset.fields yields them, so that order sets each bound
// field's index.
BoundDataset bindDataset(const DatasetSpec& dataset, const DatasetStore& store, DatasetBinding& binding,
                         std::vector<std::string>& fieldNames) {
  BoundDataset bound;
  // The first attached column sets the row count; every later one must match it, so counts 5, 5, 4
  // fail on the third.
  bool lengthSeen = false;
  std::uint64_t length = 0;
  for (const auto& [field, type] : dataset.fields) {
    const auto found = store.find(DatasetKey{dataset.name, field});
    if (found == store.end()) continue;  // declared but not attached: stays unbound
    const DataView& view = found->second;
    const std::string column = quotedForMessage(dataset.name + "." + field);
    // A null buffer is accepted only for an empty column.
    if (view.data == nullptr && view.count != 0) fail("data buffer for " + column + " is null but count is non-zero");
    // Each schema type accepts exactly one column kind, so a number column bound to a datetime
    // field fails here.
    const bool kindMatches = (type == FieldType::number && view.kind == ColumnKind::number) ||
                             (type == FieldType::string && view.kind == ColumnKind::string) ||
                             (type == FieldType::boolean && view.kind == ColumnKind::boolean) ||
                             (type == FieldType::datetime && view.kind == ColumnKind::datetime);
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
    // Checked before emplace so the new index still fits in uint32.
    if (bound.fields.size() >= kMaxU32) fail("too many bound fields in dataset " + quotedForMessage(dataset.name));
    binding.boundIndex.emplace(field, static_cast<std::uint32_t>(bound.fields.size()));
    bound.fields.push_back(view);
    // Kept parallel to bound.fields: fieldNames[i] names fields[i].
    fieldNames.push_back(field);
  }
  // A dataset with no attached column keeps rowCount 0, and its layers are dropped when the layers
  // are bound.
  if (lengthSeen) {
    if (length > kMaxU32) fail("dataset " + quotedForMessage(dataset.name) + " row count exceeds uint32");
    bound.rowCount = static_cast<std::uint32_t>(length);
  }
  return bound;
}

// Indexed by LayerKind.
constexpr LayerBinder kBinders[kLayerKindCount] = {
    {bindScatterLayer, scatterRequiredFields},
    {bindHistogramLayer, histogramRequiredFields},
    {bindLineLayer, lineRequiredFields},
    {bindAreaLayer, areaRequiredFields},
    {bindRuleLayer, ruleRequiredFields, true},
    {bindTextLayer, textRequiredFields},
    {bindHeatmapLayer, heatmapRequiredFields},
};

// Where a layer sits and how it is drawn, before its binder adds its fields.
BoundLayer layerShell(const LayerSpec& layer, std::size_t panel, std::size_t index) {
  BoundLayer bound;
  bound.panelIndex = static_cast<std::uint32_t>(panel);
  bound.layerIndex = static_cast<std::uint32_t>(index);
  bound.zIndex = layer.zIndex;
  bound.opacity = layer.opacity;
  bound.xRole = layer.axisData.x;
  bound.yRole = layer.axisData.y;
  return bound;
}

}  // namespace

// findLayerType maps the type name to a row whose kind indexes kBinders; the result points into
// that static table.
const LayerBinder* layerBinderFor(const std::string& type) {
  const LayerTypeRow* row = findLayerType(type);
  return row == nullptr ? nullptr : &kBinders[static_cast<std::size_t>(row->kind)];
}

// Empty or declared-but-unattached fields are unbound; undeclared fields are an error.
std::optional<std::uint32_t> boundField(const LayerFields& layer, const std::string& field, const char* suffix) {
  // An unmapped field needs no dataset, so a layer without one can still bind empty channels.
  if (field.empty()) return std::nullopt;
  // Reached when a layer bound without a dataset, such as a rule, maps a field.
  if (layer.dataset == nullptr) fail("field " + quotedForMessage(field) + " at '" + layer.layerPath + suffix + "' needs the layer's dataset");
  const DatasetBinding& dataset = *layer.dataset;
  // Declaration is checked before attachment, so a misspelt field throws even when no column is
  // attached.
  if (dataset.spec->fields.find(field) == dataset.spec->fields.end()) {
    fail("field " + quotedForMessage(field) + " at '" + layer.layerPath + suffix +
         "' is not declared in dataset schema " + quotedForMessage(dataset.spec->name));
  }
  const auto bound = dataset.boundIndex.find(field);
  if (bound == dataset.boundIndex.end()) return std::nullopt;
  return bound->second;
}

BoundIR buildBoundIR(const PlotSpec& spec, const DatasetStore& store) {
  BoundIR ir;
  // Keys view the names in spec.datasets, which outlive this call's map.
  std::unordered_map<std::string_view, std::uint32_t> datasetIndex;
  // Sized once so that &bindings[d] stays valid while layers are bound.
  std::vector<DatasetBinding> bindings(spec.datasets.size());
  ir.datasets.reserve(spec.datasets.size());
  for (std::size_t i = 0; i < spec.datasets.size(); ++i) {
    const DatasetSpec& dataset = spec.datasets[i];
    if (dataset.name.empty()) fail("datasets[" + std::to_string(i) + "].name must not be empty");
    if (!datasetIndex.emplace(dataset.name, static_cast<std::uint32_t>(i)).second) {
      fail("duplicate dataset name " + quotedForMessage(dataset.name));
    }
    bindings[i].spec = &dataset;
    // emplace_back adds this dataset's name list, keeping fieldNames[i] parallel to datasets[i].
    ir.datasets.push_back(bindDataset(dataset, store, bindings[i], ir.fieldNames.emplace_back()));
  }

  std::vector<BoundLayer> panelLayers;
  for (std::size_t p = 0; p < spec.panels.size(); ++p) {
    const PanelSpec& panel = spec.panels[p];
    if (!panel.visible) continue;
    panelLayers.clear();
    for (std::size_t l = 0; l < panel.layers.size(); ++l) {
      const LayerSpec& layer = panel.layers[l];
      if (!layer.visible) continue;
      const std::string layerPath = "panels[" + std::to_string(p) + "].layers[" + std::to_string(l) + "]";
      // Without a dataset, only binders marked drawsWithoutData are used, with dataset index 0 and
      // a null binding; unknown types are skipped here, not reported.
      if (layer.dataset.empty()) {
        const LayerBinder* binder = layerBinderFor(layer.type);
        if (binder == nullptr || !binder->drawsWithoutData) continue;
        BoundLayer bound = layerShell(layer, p, l);
        if (binder->bind(layer, LayerFields{layerPath, 0, nullptr}, bound)) panelLayers.push_back(bound);
        continue;
      }
      const auto found = datasetIndex.find(layer.dataset);
      if (found == datasetIndex.end()) fail("unknown dataset " + quotedForMessage(layer.dataset) + " used at " + layerPath);
      const std::uint32_t d = found->second;
      // A layer on an empty dataset is dropped before its type is looked up, so an unsupported
      // type there raises no error.
      if (ir.datasets[d].rowCount == 0) continue;
      BoundLayer bound = layerShell(layer, p, l);
      const LayerBinder* binder = layerBinderFor(layer.type);
      if (binder == nullptr) fail("unsupported layer type " + quotedForMessage(layer.type) + " at '" + layerPath + ".type'");
      // A false return means a required field has no column, and the layer is left out.
      if (binder->bind(layer, LayerFields{layerPath, d, &bindings[d]}, bound)) panelLayers.push_back(bound);
    }
    // Drawing order within the panel; equal zIndex keeps template order.
    std::stable_sort(panelLayers.begin(), panelLayers.end(),
                     [](const BoundLayer& a, const BoundLayer& b) { return a.zIndex < b.zIndex; });
    ir.layers.insert(ir.layers.end(), panelLayers.begin(), panelLayers.end());
  }
  // Runs only after every layer is bound, because it works on the finished layer list.
  ir.skipped = leaveOutMissingRows(spec, ir);
  return ir;
}

}  // namespace Tarquell
