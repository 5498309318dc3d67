#include <string>

#include "spec/CompileParts.h"
#include "spec/TemplateEnumParsers.h"
#include "template/MessageText.h"

namespace Tarquell {

namespace {

void readFieldName(const TemplateNode& parent, std::string_view key, std::string& field) {
  if (auto node = readObject(parent, key)) readString(*node, "field", field);
}

void readColorMapping(const TemplateNode& parent, std::string_view key, ColorMapping& target) {
  auto node = readObject(parent, key);
  if (!node) return;
  readString(*node, "type", target.type);
  readStringList(*node, "categories", target.categories);
  readStringList(*node, "values", target.values);
  readString(*node, "minValue", target.minValue);
  readString(*node, "maxValue", target.maxValue);
}

void readSizeMapping(const TemplateNode& parent, std::string_view key, SizeMapping& target) {
  auto node = readObject(parent, key);
  if (!node) return;
  readString(*node, "type", target.type);
  readStringList(*node, "categories", target.categories);
  readNumberList(*node, "values", target.values);
  readNumber(*node, "minValue", target.minValue);
  readNumber(*node, "maxValue", target.maxValue);
}

void readLabelMapping(const TemplateNode& parent, std::string_view key, LabelMapping& target) {
  auto node = readObject(parent, key);
  if (!node) return;
  readStringList(*node, "categories", target.categories);
  readStringList(*node, "values", target.values);
}

void readAxisData(const TemplateNode& layer, AxisData& target) {
  auto node = readObject(layer, "axisData");
  if (!node) return;
  std::string x = "primary";
  std::string y = "primary";
  readString(*node, "x", x);
  readString(*node, "y", y);
  target.x = parseAxisRoleAt(x, childPath(node->path, "x"));
  target.y = parseAxisRoleAt(y, childPath(node->path, "y"));
}

void readScatterParts(const TemplateNode& layer, LayerSpec& target) {
  if (auto m = readObject(layer, "mapping")) {
    ScatterMapping& mapping = target.scatterMapping;
    readFieldName(*m, "x", mapping.x.field);
    readFieldName(*m, "y", mapping.y.field);
    if (auto color = readObject(*m, "color")) {
      readString(*color, "field", mapping.color.field);
      readColorMapping(*color, "colorMapping-scatter", mapping.color.mapping);
    }
    if (auto size = readObject(*m, "size")) {
      readString(*size, "field", mapping.size.field);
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
  if (auto c = readObject(layer, "config")) {
    ScatterConfig& config = target.scatterConfig;
    readNumber(*c, "jitterX", config.jitterX);
    readNumber(*c, "jitterY", config.jitterY);
    readNumber(*c, "domainPadding", config.domainPadding);
  }
}

void readHistogramParts(const TemplateNode& layer, LayerSpec& target) {
  if (auto m = readObject(layer, "mapping")) {
    HistogramMapping& mapping = target.histogramMapping;
    if (auto data = readObject(*m, "data")) {
      readString(*data, "field", mapping.data.field);
      std::string axis = "x";
      readString(*data, "axis", axis);
      mapping.data.axis = parseHistogramDataAxisAt(axis, childPath(data->path, "axis"));
    }
    if (auto color = readObject(*m, "color")) {
      readString(*color, "field", mapping.color.field);
      readColorMapping(*color, "colorMapping-histogram", mapping.color.mapping);
    }
  }
  if (auto s = readObject(layer, "style")) {
    HistogramStyle& style = target.histogramStyle;
    readString(*s, "fillColor", style.fillColor);
    readString(*s, "strokeColor", style.strokeColor);
    readNumber(*s, "strokeWidth", style.strokeWidth);
  }
  if (auto s = readObject(layer, "stats")) {
    HistogramStats& stats = target.histogramStats;
    readBool(*s, "showMeanLine", stats.showMeanLine);
    readString(*s, "meanLineColor", stats.meanLineColor);
    readNumber(*s, "meanLineWidth", stats.meanLineWidth);
    readBool(*s, "showMedianLine", stats.showMedianLine);
    readString(*s, "medianLineColor", stats.medianLineColor);
    readNumber(*s, "medianLineWidth", stats.medianLineWidth);
  }
  if (auto c = readObject(layer, "config")) {
    HistogramConfig& config = target.histogramConfig;
    readUint32(*c, "binCount", config.binCount);
    readEnum(*c, "valueMode", config.valueMode, parseHistogramValueMode);
    readBool(*c, "showEmptyBins", config.showEmptyBins);
    readNumber(*c, "domainPadding", config.domainPadding);
    readOptionalNumber(*c, "binWidth", config.binWidth);
    readNumber(*c, "binStart", config.binStart);
    std::string binRange;
    readString(*c, "binRange", binRange);
    if (findMember(*c->value, "binRange")) {
      config.binRange = parseHistogramBinRangeAt(binRange, childPath(c->path, "binRange"));
    }
    readBool(*c, "discrete", config.discrete);
  }
}

}  // namespace

LayerSpec compileLayer(const TemplateNode& node) {
  if (!node.value->IsObject()) throwAtPath(node.path, "must be an object");
  LayerSpec layer;
  readString(node, "id", layer.id);
  readString(node, "type", layer.type);
  readBool(node, "visible", layer.visible);
  readNumber(node, "opacity", layer.opacity);
  readInt32(node, "zIndex", layer.zIndex);
  readString(node, "dataset", layer.dataset);
  readAxisData(node, layer.axisData);

  // Only the part that the type selects is read; the other keeps its defaults even when the
  // template holds keys for it.
  if (layer.type == "scatter") {
    readScatterParts(node, layer);
  } else if (layer.type == "histogram") {
    readHistogramParts(node, layer);
  } else {
    std::string message("unsupported layer type '");
    appendShortened(message, layer.type);
    message.append("' at '").append(childPath(node.path, "type")).append("'");
    throwCompileError(message);
  }
  return layer;
}

}  // namespace Tarquell
