/*
 * Reads a scatter layer's template into the scatter mapping, style, stats and config parts of a
 * LayerSpec. Each of the four top-level blocks is read only when it is present, and it must then
 * be an object. Inside a block, every absent key leaves the prior value in place. The color, size
 * and label channels each take a field name plus a nested mapping object, stored under a
 * channel-specific key inside the channel's own object.
 */
#include "spec/LayerBlocks.h"

#include <string>

#include "spec/TemplateEnumParsers.h"

namespace Tarquell {

namespace {

// With the key absent the whole SizeMapping is left untouched, and each list present replaces the
// old list whole.
void readSizeMapping(const TemplateNode& parent, std::string_view key, SizeMapping& target) {
  auto node = readObject(parent, key);
  if (!node) return;
  readString(*node, "type", target.type);
  readStringList(*node, "categories", target.categories);
  readNumberList(*node, "values", target.values);
  readNumber(*node, "minValue", target.minValue);
  readNumber(*node, "maxValue", target.maxValue);
}

// Reads categories and values as two independent string lists, each replaced whole when present.
void readLabelMapping(const TemplateNode& parent, std::string_view key, LabelMapping& target) {
  auto node = readObject(parent, key);
  if (!node) return;
  readStringList(*node, "categories", target.categories);
  readStringList(*node, "values", target.values);
}

}  // namespace

void compileScatterBlocks(const TemplateNode& layer, LayerSpec& target) {
  if (auto m = readObject(layer, "mapping")) {
    ScatterMapping& mapping = target.scatterMapping;
    readFieldName(*m, "x", mapping.x.field);
    readFieldName(*m, "y", mapping.y.field);
    if (auto color = readObject(*m, "color")) {
      readString(*color, "field", mapping.color.field);
      // The nested mapping sits under "colorMapping-scatter" inside the color object, so its
      // template path ends in mapping.color.colorMapping-scatter.
      readColorMapping(*color, "colorMapping-scatter", mapping.color.mapping);
    }
    if (auto size = readObject(*m, "size")) {
      readString(*size, "field", mapping.size.field);
      // Same layout as the color channel: the field sits beside a nested mapping stored under
      // "sizeMapping-scatter".
      readSizeMapping(*size, "sizeMapping-scatter", mapping.size.mapping);
    }
    if (auto label = readObject(*m, "label")) {
      readString(*label, "field", mapping.label.field);
      readLabelMapping(*label, "labelMapping-scatter", mapping.label.mapping);
    }
  }
  if (auto s = readObject(layer, "style")) {
    ScatterStyle& style = target.scatterStyle;
    readString(*s, "markerShape", style.markerShape);
    readString(*s, "fillColor", style.fillColor);
    readString(*s, "strokeColor", style.strokeColor);
    readNumber(*s, "strokeWidth", style.strokeWidth);
    readNumber(*s, "markerSize", style.markerSize);
  }
  if (auto s = readObject(layer, "stats")) {
    ScatterStats& stats = target.scatterStats;
    readBool(*s, "showMeanPoint", stats.showMeanPoint);
    readString(*s, "meanPointShape", stats.meanPointShape);
    readString(*s, "meanPointColor", stats.meanPointColor);
    readString(*s, "meanPointStrokeColor", stats.meanPointStrokeColor);
    readNumber(*s, "meanPointStrokeWidth", stats.meanPointStrokeWidth);
    readNumber(*s, "meanPointSize", stats.meanPointSize);
  }
  // Jitter and padding are copied as written; no range is checked here.
  if (auto c = readObject(layer, "config")) {
    ScatterConfig& config = target.scatterConfig;
    readNumber(*c, "jitterX", config.jitterX);
    readNumber(*c, "jitterY", config.jitterY);
    readNumber(*c, "domainPadding", config.domainPadding);
  }
}

}  // namespace Tarquell
