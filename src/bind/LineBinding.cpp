/*
 * Binds line and area layers to column indexes through bindXY and boundField, and lists the fields
 * each layer must name. Both binders write `out` only after every check has passed, so a failed
 * bind leaves the caller's layer as it was.
 */
#include "bind/LayerBinders.h"

namespace Tarquell {

bool bindLineLayer(const LayerSpec& layer, const LayerFields& fields, BoundLayer& out) {
  const LineLayerSpec& spec = layer.line;
  LineBinding b;
  // When bindXY fails the layer is not bound and the series field is never looked up.
  if (!bindXY(spec, fields, b)) return false;
  // The series field is optional: if it yields no index, b.series stays empty and binding still
  // succeeds.
  b.series = boundField(fields, spec.series.field, ".mapping.series.field");
  out.binding = b;
  return true;
}

std::vector<RequiredField> lineRequiredFields(const LayerSpec& layer) {
  // Only x and y are required; series is left out because the binder accepts it unbound.
  return {{&layer.line.x.field, "mapping.x.field"}, {&layer.line.y.field, "mapping.y.field"}};
}

bool bindAreaLayer(const LayerSpec& layer, const LayerFields& fields, BoundLayer& out) {
  const AreaLayerSpec& spec = layer.area;
  AreaBinding b;
  if (!bindXY(spec, fields, b)) return false;
  b.y2 = boundField(fields, spec.y2.field, ".mapping.y2.field");
  // A y2 field that names no attached column would silently draw from the baseline instead.
  if (!spec.y2.field.empty() && !b.y2) return false;
  b.series = boundField(fields, spec.series.field, ".mapping.series.field");
  out.binding = b;
  return true;
}

std::vector<RequiredField> areaRequiredFields(const LayerSpec& layer) {
  std::vector<RequiredField> required{{&layer.area.x.field, "mapping.x.field"}, {&layer.area.y.field, "mapping.y.field"}};
  // y2 is required only when it is named, which matches the check in bindAreaLayer.
  if (!layer.area.y2.field.empty()) required.push_back({&layer.area.y2.field, "mapping.y2.field"});
  return required;
}

}  // namespace Tarquell
