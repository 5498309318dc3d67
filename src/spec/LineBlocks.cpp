/*
 * Reads the mapping, style and config blocks of line and area layers into target.line and
 * target.area. Each key is read only when present. Both layer types read their series through
 * readSeriesMapping, each under its own colour-mapping key.
 */
#include "spec/LayerBlocks.h"

namespace Tarquell {

void compileLineBlocks(const TemplateNode& layer, LayerSpec& target) {
  LineLayerSpec& line = target.line;
  if (auto m = readObject(layer, "mapping")) {
    readFieldName(*m, "x", line.x.field);
    readFieldName(*m, "y", line.y.field);
    // The series field and the line's colour mapping come in under "colorMapping-line".
    readSeriesMapping(*m, "colorMapping-line", line.series);
  }
  if (auto s = readObject(layer, "style")) {
    readString(*s, "strokeColor", line.strokeColor);
    readNumber(*s, "strokeWidth", line.strokeWidth);
    // The dash list replaces the default empty list (a solid line) only when present.
    readNumberList(*s, "dash", line.dash);
    readString(*s, "interpolate", line.interpolate);
    readString(*s, "markerShape", line.markerShape);
    readNumber(*s, "markerSize", line.markerSize);
  }
  if (auto c = readObject(layer, "config")) {
    readString(*c, "sort", line.sort);
    readNumber(*c, "domainPadding", line.domainPadding);
  }
}

void compileAreaBlocks(const TemplateNode& layer, LayerSpec& target) {
  AreaLayerSpec& area = target.area;
  if (auto m = readObject(layer, "mapping")) {
    readFieldName(*m, "x", area.x.field);
    readFieldName(*m, "y", area.y.field);
    // y2 is the area's second boundary, next to y.
    readFieldName(*m, "y2", area.y2.field);
    readSeriesMapping(*m, "colorMapping-area", area.series);
  }
  if (auto s = readObject(layer, "style")) {
    readString(*s, "fillColor", area.fillColor);
    readNumber(*s, "fillOpacity", area.fillOpacity);
    readString(*s, "strokeColor", area.strokeColor);
    readNumber(*s, "strokeWidth", area.strokeWidth);
    readNumberList(*s, "dash", area.dash);
    readString(*s, "interpolate", area.interpolate);
  }
  if (auto c = readObject(layer, "config")) {
    // baseline is read as a plain number; stack and sort are read as raw text.
    readNumber(*c, "baseline", area.baseline);
    readString(*c, "stack", area.stack);
    readString(*c, "sort", area.sort);
    readNumber(*c, "domainPadding", area.domainPadding);
  }
}

}  // namespace Tarquell
