/*
 * Produces warning messages for template and column mismatches that would otherwise leave a plot
 * silently empty. Each check walks the spec and the store on its own and returns messages without
 * throwing. Invisible panels and layers, and datasets the spec does not declare, are skipped,
 * because binding already reports those cases. Datasets are found by a linear search on their
 * name.
 */
#include "bind/ColumnDiagnostics.h"

#include <algorithm>

#include "bind/LayerBinders.h"
#include "template/CloseMatches.h"
#include "template/MessageText.h"

namespace Tarquell {
namespace {

// Returns the first dataset with this name; if names repeat, only the first is ever found.
const DatasetSpec* findDataset(const PlotSpec& spec, const std::string& name) {
  for (const DatasetSpec& dataset : spec.datasets) {
    if (dataset.name == name) return &dataset;
  }
  return nullptr;
}

}  // namespace

std::vector<std::string> findUndeclaredColumns(const PlotSpec& spec, const DatasetStore& store) {
  std::vector<std::string> undeclared;
  // A key is undeclared if its dataset is unknown or that dataset lacks the field.
  for (const auto& [key, view] : store) {
    const DatasetSpec* dataset = findDataset(spec, key.dataset);
    if (dataset == nullptr || dataset->fields.find(key.field) == dataset->fields.end()) {
      undeclared.push_back(key.dataset + "." + key.field);
    }
  }
  // The declared list is built only when there is something to suggest against.
  if (undeclared.empty()) return {};
  // Sorted because the store is an unordered map, whose order is not stable between runs.
  std::sort(undeclared.begin(), undeclared.end());
  std::vector<std::string> declared;
  for (const DatasetSpec& dataset : spec.datasets) {
    // Suggestions are matched against full "dataset.field" names, so a column attached under the
    // wrong dataset can also be suggested.
    for (const auto& field : dataset.fields) declared.push_back(dataset.name + "." + field.first);
  }
  std::sort(declared.begin(), declared.end());  // the fields' own order is a hash map's
  std::vector<std::string> messages;
  for (const std::string& name : undeclared) {
    messages.push_back("column " + quotedForMessage(name) + " is attached but the template declares no such field" +
                       didYouMean(name, declared));
  }
  return messages;
}

std::vector<std::string> findLayersWithoutColumns(const PlotSpec& spec, const DatasetStore& store) {
  std::vector<std::string> messages;
  for (std::size_t p = 0; p < spec.panels.size(); ++p) {
    const PanelSpec& panel = spec.panels[p];
    if (!panel.visible) continue;
    for (std::size_t l = 0; l < panel.layers.size(); ++l) {
      const LayerSpec& layer = panel.layers[l];
      if (!layer.visible || layer.dataset.empty()) continue;
      const DatasetSpec* dataset = findDataset(spec, layer.dataset);
      if (dataset == nullptr) continue;  // binding reports it
      const LayerBinder* binder = layerBinderFor(layer.type);
      // An unknown type yields no required fields; all_of on an empty list is true, but the loop
      // then finds nothing to report.
      const std::vector<RequiredField> required = binder ? binder->requiredFields(layer) : std::vector<RequiredField>{};
      // A layer not fully mapped, or mapped to undeclared fields, draws nothing for other reasons.
      const bool mapped = std::all_of(required.begin(), required.end(), [&](const RequiredField& r) {
        return !r.field->empty() && dataset->fields.find(*r.field) != dataset->fields.end();
      });
      if (!mapped) continue;
      for (const RequiredField& r : required) {
        const std::string& field = *r.field;
        // A required field that has a column is fine; the first one without a column is reported.
        if (store.find(DatasetKey{layer.dataset, field}) != store.end()) continue;
        messages.push_back("panels[" + std::to_string(p) + "].layers[" + std::to_string(l) + "] draws nothing: field " +
                           quotedForMessage(layer.dataset + "." + field) + " (" + r.at + ") has no column attached");
        break;  // one reason is enough: the layer is empty either way
      }
    }
  }
  return messages;
}

// Only scatter and histogram layers list channels; every other type has empty lists and yields no
// message.
std::vector<std::string> findChannelsWithoutColumns(const PlotSpec& spec, const DatasetStore& store) {
  std::vector<std::string> messages;
  struct Channel {
    const std::string* field;
    const char* name;
    const char* at;
  };
  for (std::size_t p = 0; p < spec.panels.size(); ++p) {
    const PanelSpec& panel = spec.panels[p];
    if (!panel.visible) continue;
    for (std::size_t l = 0; l < panel.layers.size(); ++l) {
      const LayerSpec& layer = panel.layers[l];
      if (!layer.visible || layer.dataset.empty()) continue;
      const DatasetSpec* dataset = findDataset(spec, layer.dataset);
      if (dataset == nullptr) continue;
      std::vector<const std::string*> required;
      std::vector<Channel> optional;
      if (layer.type == "scatter") {
        const ScatterMapping& m = layer.scatterMapping;
        required = {&m.x.field, &m.y.field};
        optional = {{&m.color.field, "color", "mapping.color.field"},
                    {&m.size.field, "size", "mapping.size.field"},
                    {&m.label.field, "label", "mapping.label.field"}};
      } else if (layer.type == "histogram") {
        required = {&layer.histogramMapping.data.field};
        optional = {{&layer.histogramMapping.color.field, "color", "mapping.color.field"}};
      }
      // A layer that draws nothing is reported as such; only a drawn layer misses a channel.
      const bool drawn = std::all_of(required.begin(), required.end(), [&](const std::string* field) {
        return store.find(DatasetKey{layer.dataset, *field}) != store.end();
      });
      if (!drawn) continue;
      for (const Channel& c : optional) {
        const std::string& field = *c.field;
        // An empty field means the channel is unmapped, and an undeclared field is an error raised
        // at binding, so neither is reported here.
        if (field.empty() || dataset->fields.find(field) == dataset->fields.end()) continue;
        if (store.find(DatasetKey{layer.dataset, field}) != store.end()) continue;
        messages.push_back("panels[" + std::to_string(p) + "].layers[" + std::to_string(l) + "] field " +
                           quotedForMessage(layer.dataset + "." + field) + " (" + c.at +
                           ") has no column attached: the layer is drawn as if " + c.name + " were not mapped");
      }
    }
  }
  return messages;
}

}  // namespace Tarquell
