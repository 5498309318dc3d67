#include "bind/LayerBinders.h"

namespace Tarquell {
namespace {

// The x and y fields every line and area needs; false when either has no column.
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

}  // namespace

bool bindLineLayer(const LayerSpec& layer, const LayerFields& fields, BoundLayer& out) {
  const LineLayerSpec& spec = layer.line;
  LineBinding b;
  if (!bindXY(spec, fields, b)) return false;
  b.series = boundField(fields, spec.series.field, ".mapping.series.field");
  out.binding = b;
  return true;
}

std::vector<RequiredField> lineRequiredFields(const LayerSpec& layer) {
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
  if (!layer.area.y2.field.empty()) required.push_back({&layer.area.y2.field, "mapping.y2.field"});
  return required;
}

}  // namespace Tarquell
