/*
 * Copies a bar layer's "mapping", "style" and "config" blocks into the bar part of the layer spec.
 * A block is read only when the template holds it, so the fields of any missing block keep their
 * prior values.
 */
#include "spec/LayerBlocks.h"

namespace Tarquell {

void compileBarBlocks(const TemplateNode& layer, LayerSpec& target) {
  BarLayerSpec& bar = target.bar;
  if (auto m = readObject(layer, "mapping")) {
    readFieldName(*m, "x", bar.x.field);
    readFieldName(*m, "y", bar.y.field);
    // The series field comes from mapping.series.field, and the color mapping from the
    // "colorMapping-bar" member inside that same series object.
    readSeriesMapping(*m, "colorMapping-bar", bar.series);
  }
  if (auto s = readObject(layer, "style")) {
    readString(*s, "fillColor", bar.fillColor);
    readNumber(*s, "fillOpacity", bar.fillOpacity);
    readString(*s, "strokeColor", bar.strokeColor);
    readNumber(*s, "strokeWidth", bar.strokeWidth);
  }
  if (auto c = readObject(layer, "config")) {
    readString(*c, "arrange", bar.arrange);
    readOptionalNumber(*c, "width", bar.width);
    readNumber(*c, "domainPadding", bar.domainPadding);
  }
}

}  // namespace Tarquell
