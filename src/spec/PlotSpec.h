#pragma once
// The typed image of one template. Default construction gives the built-in defaults
// that apply when a template omits a key.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "spec/Enums.h"

namespace Tarquell {

struct Padding {
  float left = 0.0f;
  float right = 0.0f;
  float top = 0.0f;
  float bottom = 0.0f;
  static Padding uniform(float v) { return {v, v, v, v}; }
};

struct BoxSpec {
  std::optional<float> x;
  std::optional<float> y;
  std::optional<float> width;
  std::optional<float> height;
};

struct TextStyle {
  bool visible = true;
  std::string text;
  std::string fontFamily = "Default";
  float fontSize = 12.0f;
  std::uint16_t fontWeight = 400;
  std::string fontStyle = "normal";
  std::string color = "#333333";
  std::string overflow = "clip";
  bool clip = true;
  std::string hAlign = "left";
  std::string vAlign = "top";
  TextOrientation orientation = TextOrientation::horizontal;
  TextWrapMode wrapMode = TextWrapMode::none;
  TextBoxSizeMode widthMode = TextBoxSizeMode::autoSize;
  TextBoxSizeMode heightMode = TextBoxSizeMode::autoSize;
  BoxSpec box;

  // The defaults of each use of a text style.
  static TextStyle figureTitle();
  static TextStyle panelTitle();
  static TextStyle xAxisTitle();
  static TextStyle yAxisTitle();
  static TextStyle tickLabel();
  static TextStyle legendElementLabel();
  static TextStyle layerText();
};

// A continuous colour scale: the ramp, how values spread over it, and its domain (empty: the
// data's range; otherwise [low, high]).
struct ColorScaleSpec {
  ColorScheme scheme = ColorScheme::viridis;
  ColorScaleKind scale = ColorScaleKind::linear;
  bool reverse = false;
  std::optional<double> midpoint;
  std::vector<double> domain;
};

// A legend that shows a colour scale as a strip with ticks: a heatmap layer's (named by its id)
// or its own.
struct ColorBarSpec {
  std::string layer;
  ColorScaleSpec color;
  float length = 200.0f;
  float thickness = 16.0f;
  std::uint32_t tickCount = 5;
  float tickLength = 4.0f;
  std::string tickLabelFormat = "auto";
  TextStyle tickLabel = TextStyle::tickLabel();
};

struct LegendElementSpec {
  std::string id = "legend_element_1";
  TextStyle label = TextStyle::legendElementLabel();
  std::string iconShape = "square";  // a marker shape, "line" (a line sample) or "swatch"
  std::string iconColor = "#0d37f0ff";
  float iconSize = 24.0f;
  float iconLineWidth = 2.0f;       // "line" only
  std::vector<float> iconDash;      // "line" only
  std::string iconStrokeColor = "#00000000";  // outline of a marker or swatch
  float iconStrokeWidth = 0.0f;
  float labelGap = 12.0f;
  BoxSpec iconBox;
};

struct LegendSpec {
  std::string id = "legend_1";
  bool visible = false;
  bool overlay = true;
  LegendPlacement placement = LegendPlacement::top;
  std::string background = "#ffffff";
  std::string borderColor = "#cccccc";
  float borderWidth = 0.0f;
  Padding padding = Padding::uniform(8.0f);
  float gap = 12.0f;
  BoxSpec box;
  std::vector<LegendElementSpec> legendElements;
  std::string from;  // the id of the layer whose colour categories the elements were made from
  std::string kind = "elements";  // or "colorBar"
  ColorBarSpec colorBar;
};

struct FigureSpec {
  std::uint32_t width = 1200;
  std::uint32_t height = 800;
  std::uint32_t dpi = 96;
  std::string background = "#ffffff";
  Padding padding = Padding::uniform(24.0f);
  TextStyle title = TextStyle::figureTitle();
  FigureTitlePlacement titlePlacement = FigureTitlePlacement::center;
  std::vector<LegendSpec> legends;
  bool dpiGiven = false;        // the template sets dpi: PNG output records it
  bool antialias = false;       // what PNG output uses when the call does not say
  bool hideEmptyTitle = false;  // a title without text then takes no space
};

struct LayoutSpec {
  std::uint32_t rows = 1;
  std::uint32_t cols = 1;
  float gap = 16.0f;
};

// What a row with a missing or non-finite value in a field a layer maps does: stop the render
// ("error") or leave the row out of that layer ("skip").
enum class MissingPolicy : std::uint8_t { error, skip };

struct DatasetSpec {
  std::string name;
  std::unordered_map<std::string, FieldType> fields;
  MissingPolicy missing = MissingPolicy::error;
};

struct AxisSpec {
  bool visible = true;
  bool axisLineVisible = true;
  bool tickLineVisible = true;
  TextStyle title = TextStyle::xAxisTitle();  // yDefaults() swaps in the y axis title
  AxisTitlePosition titlePosition = AxisTitlePosition::center;
  std::string scale = "linear";
  std::optional<double> min;  // doubles: epoch seconds a minute apart must stay apart
  std::optional<double> max;
  bool invert = false;
  bool grid = true;
  std::string gridColor = "#e0e0e0";
  float gridWidth = 1.0f;
  std::string lineColor = "#666666";
  float lineWidth = 1.0f;
  std::string tickColor = "#666666";
  float tickWidth = 1.0f;
  float tickLength = 6.0f;
  std::uint32_t tickCount = 5;
  TickMode tickMode = TickMode::uniform;
  bool niceDomain = false;  // free ends of the unpadded data extent widen to round steps
  std::vector<double> tickValues;
  float tickValueGap = 2.0f;
  std::string tickLabelFormat = "auto";
  TextStyle tickLabel = TextStyle::tickLabel();
  bool showMinorTicks = false;
  std::uint32_t minorTickCount = 0;
  // Time axes: the zone of their calendar ("UTC", "+05:30", "Europe/Berlin"), ends written as
  // ISO 8601 text, ends written as numbers kept exactly (seconds since 1970; `min` and `max` hold
  // them only to float precision), and tick values written as ISO 8601 text.
  std::string timeZone = "UTC";
  std::optional<std::string> minText;
  std::optional<std::string> maxText;
  std::optional<double> minNumber;
  std::optional<double> maxNumber;
  std::vector<std::string> tickValueTexts;

  static AxisSpec xDefaults(bool visible);
  static AxisSpec yDefaults(bool visible);
};

struct AxisData {
  AxisRole x = AxisRole::primary;
  AxisRole y = AxisRole::primary;
};

struct ColorMapping {
  std::string type = "bins";
  std::vector<std::string> categories;
  std::vector<std::string> values;
  std::string minValue;
  std::string maxValue;
  // Contiguous mode: a colour map instead of the minValue-maxValue blend when `scheme` is set.
  std::string scheme{};
  ColorScaleSpec colorScale{};
};

struct SizeMapping {
  std::string type = "contiguous";
  std::vector<std::string> categories;
  std::vector<float> values;
  float minValue = 3.0f;
  float maxValue = 12.0f;
};

struct LabelMapping {
  std::vector<std::string> categories;
  std::vector<std::string> values;
};

struct FieldRef {
  std::string field;
};

struct ScatterMapping {
  FieldRef x;
  FieldRef y;
  struct { std::string field; ColorMapping mapping{"bins", {}, {}, "#150353ff", "#f3f717ff"}; } color;
  struct { std::string field; SizeMapping mapping; } size;
  struct { std::string field; LabelMapping mapping; } label;
};

struct ScatterStyle {
  std::string markerShape = "circle";
  std::string fillColor = "#3366cc";
  std::string strokeColor = "#1f3f7f";
  float strokeWidth = 0.0f;
  float markerSize = 12.0f;
};

struct ScatterStats {
  bool showMeanPoint = false;
  std::string meanPointShape = "diamond";
  std::string meanPointColor = "#ff6633";
  std::string meanPointStrokeColor = "#aa3311";
  float meanPointStrokeWidth = 1.0f;
  float meanPointSize = 10.0f;
};

struct ScatterConfig {
  float jitterX = 0.0f;
  float jitterY = 0.0f;
  float domainPadding = 0.05f;
};

struct HistogramMapping {
  struct { std::string field; HistogramDataAxis axis = HistogramDataAxis::x; } data;
  struct { std::string field; ColorMapping mapping{"bins", {}, {}, "#3355aaff", "#88aaffff"}; } color;
};

struct HistogramStyle {
  std::string fillColor = "#88aaffb4";
  std::string strokeColor = "#3355aa";
  float strokeWidth = 1.0f;
};

struct HistogramStats {
  bool showMeanLine = false;
  std::string meanLineColor = "#ff6633";
  float meanLineWidth = 2.0f;
  bool showMedianLine = false;
  std::string medianLineColor = "#33aa66";
  float medianLineWidth = 2.0f;
};

struct HistogramConfig {
  std::uint32_t binCount = 20;
  HistogramValueMode valueMode = HistogramValueMode::count;
  bool showEmptyBins = false;
  float domainPadding = 0.05f;
  std::optional<double> binWidth;  // set: edges at binStart + k x binWidth instead of binCount bins
  double binStart = 0.0;
  HistogramBinRange binRange = HistogramBinRange::data;
  bool discrete = false;  // one bin per integer value, centred on it
};

// The series of a line or area layer: one per distinct value of the field, coloured by the
// mapping (categories to colours, or a gradient over numbers).
struct SeriesMapping {
  std::string field;
  ColorMapping mapping{"bins", {}, {}, "#150353ff", "#f3f717ff"};
};

struct LineLayerSpec {
  FieldRef x;
  FieldRef y;
  SeriesMapping series;
  std::string strokeColor = "#3366cc";
  float strokeWidth = 2.0f;
  std::vector<float> dash;  // on/off lengths in pixels; empty: solid
  std::string interpolate = "linear";
  std::string markerShape = "circle";
  float markerSize = 0.0f;  // 0: no markers
  std::string sort = "none";
  float domainPadding = 0.05f;
};

struct AreaLayerSpec {
  FieldRef x;
  FieldRef y;
  FieldRef y2;
  SeriesMapping series;
  std::string fillColor = "#3366cc";
  float fillOpacity = 0.4f;
  std::string strokeColor = "#3366cc";
  float strokeWidth = 0.0f;  // 0: no outline
  std::vector<float> dash;
  std::string interpolate = "linear";
  float baseline = 0.0f;
  std::string stack = "none";
  std::string sort = "none";
  float domainPadding = 0.05f;
};

// A rule channel: a field, or constant values when the field is empty.
struct RuleValues {
  std::string field;
  std::vector<double> values;
};

struct RuleLayerSpec {
  RuleValues x;
  RuleValues y;
  RuleValues x2;
  RuleValues y2;
  std::string strokeColor = "#cc3333";
  float strokeWidth = 1.5f;
  std::vector<float> dash;
  std::string fillColor = "#cc333333";
  bool domain = true;  // the values take part in the axis domains
};

struct TextLayerSpec {
  FieldRef x;
  FieldRef y;
  FieldRef text;
  TextStyle style = TextStyle::layerText();
  float dx = 0.0f;
  float dy = 0.0f;
  std::string format = "auto";
  bool clip = true;
  float domainPadding = 0.05f;
};

struct HeatmapMapping {
  FieldRef x;
  FieldRef y;
  FieldRef value;
};

struct HeatmapStyle {
  ColorScaleSpec color;
  std::string missingColor;  // empty: cells without rows stay clear
};

struct HeatmapConfig {
  std::uint32_t binCountX = 50;
  std::uint32_t binCountY = 50;
  std::string aggregate = "count";
};

struct LayerSpec {
  std::string id = "layer_1";
  std::string type = "scatter";
  bool visible = true;
  float opacity = 1.0f;
  std::int32_t zIndex = 0;
  std::string dataset;
  AxisData axisData;
  ScatterMapping scatterMapping;
  ScatterStyle scatterStyle;
  ScatterStats scatterStats;
  ScatterConfig scatterConfig;
  HistogramMapping histogramMapping;
  HistogramStyle histogramStyle;
  HistogramStats histogramStats;
  HistogramConfig histogramConfig;
  LineLayerSpec line;
  AreaLayerSpec area;
  RuleLayerSpec rule;
  TextLayerSpec text;
  HeatmapMapping heatmapMapping;
  HeatmapStyle heatmapStyle;
  HeatmapConfig heatmapConfig;
};

struct PanelSpec {
  std::string id = "panel_1";
  bool visible = true;
  std::string background = "#f8f8f8";
  std::string borderColor = "#cccccc";
  float borderWidth = 1.0f;
  Padding padding = Padding::uniform(12.0f);
  bool clipContent = true;
  TextStyle title = TextStyle::panelTitle();
  AxisSpec xAxis = AxisSpec::xDefaults(true);
  AxisSpec yAxis = AxisSpec::yDefaults(true);
  AxisSpec xSecondary = AxisSpec::xDefaults(false);
  AxisSpec ySecondary = AxisSpec::yDefaults(false);
  std::vector<LayerSpec> layers;
};

struct PlotSpec {
  std::string version = "2.0";
  FigureSpec figure;
  std::vector<DatasetSpec> datasets;
  LayoutSpec layout;
  std::vector<PanelSpec> panels;
};

}  // namespace Tarquell
