/*
 * Binds a heatmap layer: x and y must both have columns, while value is optional.
 */
#include "bind/LayerBinders.h"

namespace Tarquell {

bool bindHeatmapLayer(const LayerSpec& layer, const LayerFields& fields, BoundLayer& out) {
  const HeatmapMapping& m = layer.heatmapMapping;
  HeatmapBinding b;
  b.datasetIndex = fields.datasetIndex;
  // All three fields are looked up before the x/y check, so an undeclared value field throws even
  // when x or y has no column.
  const auto x = boundField(fields, m.x.field, ".mapping.x.field");
  const auto y = boundField(fields, m.y.field, ".mapping.y.field");
  b.value = boundField(fields, m.value.field, ".mapping.value.field");
  if (!x || !y) return false;
  b.x = *x;
  b.y = *y;
  out.binding = b;
  return true;
}

std::vector<RequiredField> heatmapRequiredFields(const LayerSpec& layer) {
  return {{&layer.heatmapMapping.x.field, "mapping.x.field"}, {&layer.heatmapMapping.y.field, "mapping.y.field"}};
}

}  // namespace Tarquell
