/*
 * Binds a histogram layer, which needs only its data field; the axis the data lies on is copied
 * from the mapping.
 */
#include "bind/LayerBinders.h"

namespace Tarquell {

bool bindHistogramLayer(const LayerSpec& layer, const LayerFields& fields, BoundLayer& out) {
  const HistogramMapping& m = layer.histogramMapping;
  HistogramBinding b;
  b.datasetIndex = fields.datasetIndex;
  b.dataAxis = m.data.axis;
  const auto data = boundField(fields, m.data.field, ".mapping.data.field");
  if (!data) return false;
  b.data = *data;
  // Color is looked up only after data is bound, so an undeclared color field goes unreported when
  // data has no column.
  b.color = boundField(fields, m.color.field, ".mapping.color.field");
  out.binding = b;
  return true;
}

std::vector<RequiredField> histogramRequiredFields(const LayerSpec& layer) {
  return {{&layer.histogramMapping.data.field, "mapping.data.field"}};
}

}  // namespace Tarquell
