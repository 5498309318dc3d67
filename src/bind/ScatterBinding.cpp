/*
 * Binds a scatter layer: x and y must resolve to column indexes, while color, size and label are
 * optional and stay empty when unbound.
 */
#include "bind/LayerBinders.h"

namespace Tarquell {

bool bindScatterLayer(const LayerSpec& layer, const LayerFields& fields, BoundLayer& out) {
  const ScatterMapping& m = layer.scatterMapping;
  ScatterBinding b;
  b.datasetIndex = fields.datasetIndex;
  const auto x = boundField(fields, m.x.field, ".mapping.x.field");
  if (!x) return false;
  const auto y = boundField(fields, m.y.field, ".mapping.y.field");
  if (!y) return false;
  b.x = *x;
  b.y = *y;
  // The optional channels never fail the bind, which is why scatterRequiredFields lists only x and
  // y.
  b.color = boundField(fields, m.color.field, ".mapping.color.field");
  b.size = boundField(fields, m.size.field, ".mapping.size.field");
  b.label = boundField(fields, m.label.field, ".mapping.label.field");
  out.binding = b;
  return true;
}

std::vector<RequiredField> scatterRequiredFields(const LayerSpec& layer) {
  return {{&layer.scatterMapping.x.field, "mapping.x.field"}, {&layer.scatterMapping.y.field, "mapping.y.field"}};
}

}  // namespace Tarquell
