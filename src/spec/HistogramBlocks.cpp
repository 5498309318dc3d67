/*
 * Reads a histogram layer's mapping, style, stats and config blocks into the histogram members of
 * a LayerSpec. Each key is read only when present. The two keys whose texts become enums (the data
 * axis and binRange) are parsed with their template path, so errors name where the text was found.
 */
#include "spec/LayerBlocks.h"

#include <string>

#include "spec/TemplateEnumParsers.h"

namespace Tarquell {

void compileHistogramBlocks(const TemplateNode& layer, LayerSpec& target) {
  if (auto m = readObject(layer, "mapping")) {
    HistogramMapping& mapping = target.histogramMapping;
    if (auto data = readObject(*m, "data")) {
      readString(*data, "field", mapping.data.field);
      // Defaults to "x" when the key is absent. The text is always parsed, so a present but
      // unknown axis throws at "<data path>.axis".
      std::string axis = "x";
      readString(*data, "axis", axis);
      mapping.data.axis = parseHistogramDataAxisAt(axis, childPath(data->path, "axis"));
    }
    if (auto color = readObject(*m, "color")) {
      readString(*color, "field", mapping.color.field);
      // The histogram colour mapping sits under its own key, which sets it apart from the scatter
      // and line ones.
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
    // When present, binWidth switches binning from a count of bins to fixed-width edges starting
    // at binStart.
    readOptionalNumber(*c, "binWidth", config.binWidth);
    readNumber(*c, "binStart", config.binStart);
    // Starts empty, so the text is parsed only when the key exists; an absent key keeps the
    // default range.
    std::string binRange;
    readString(*c, "binRange", binRange);
    if (findMember(*c->value, "binRange")) {
      config.binRange = parseHistogramBinRangeAt(binRange, childPath(c->path, "binRange"));
    }
    readBool(*c, "discrete", config.discrete);
  }
}

}  // namespace Tarquell
