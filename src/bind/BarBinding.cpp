#include "bind/LayerBinders.h"

namespace Tarquell {

// The category field may hold strings: the band axis it lies on takes them.
bool bindBarLayer(const LayerSpec& layer, const LayerFields& fields, BoundLayer& out) {
  const BarLayerSpec& spec = layer.bar;
  BarBinding b;
  if (!bindXY(spec, fields, b)) return false;
  b.series = boundField(fields, spec.series.field, ".mapping.series.field");
  out.binding = b;
  return true;
}

std::vector<RequiredField> barRequiredFields(const LayerSpec& layer) {
  return {{&layer.bar.x.field, "mapping.x.field"}, {&layer.bar.y.field, "mapping.y.field"}};
}

}  // namespace Tarquell
