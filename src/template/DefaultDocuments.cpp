/*
 * Holds the built-in JSON text of every default document as compile-time strings and hands them
 * out by id. The texts are built from adjacent string literals and from macros that share repeated
 * pieces such as text blocks, axes and series mappings. Nothing here parses them, so a misplaced
 * brace or comma surfaces only when the text is parsed. kDocuments pairs each text with its id and
 * message label. A static_assert keeps entry i at id i, so defaultDocument can index the table
 * directly. defaultDocumentParseOrder gives a separate fixed order over the same 33 ids.
 */
#include "template/DefaultDocuments.h"

namespace Tarquell {
namespace {

// Text blocks. Six variants differ in which keys they hold and in their values; the
// y axis title carries its alignments before "overflow".
#define TQ_TEXT_TAIL(boxHeight)                                                                   \
  R"("orientation":"horizontal","wrapMode":"none","widthMode":"auto","heightMode":"auto",)"     \
  R"("box":{"x":null,"y":null,"width":null,"height":)" boxHeight "}}"

// Each text block opens its object with { and leaves TQ_TEXT_TAIL to close both the box and the
// block with }}. The height argument is pasted in raw, so "40" becomes the number 40 and "null"
// becomes JSON null.
#define TQ_FIGURE_TITLE                                                                           \
  R"({"visible":true,"text":"Untitled Plot","fontFamily":"Default","fontSize":24,"fontWeight":700,)" \
  R"("fontStyle":"normal","color":"#111111","overflow":"clip","clip":true,)" TQ_TEXT_TAIL("40")

// Same keys and values as the figure title, with hAlign left and vAlign middle added after clip.
#define TQ_LEGEND_ELEMENT_LABEL                                                                   \
  R"({"visible":true,"text":"Untitled Plot","fontFamily":"Default","fontSize":24,"fontWeight":700,)" \
  R"("fontStyle":"normal","color":"#111111","overflow":"clip","clip":true,"hAlign":"left","vAlign":"middle",)" \
  TQ_TEXT_TAIL("40")

// Panel titles are hidden, have empty text and carry no fontWeight key, with size 16 and a box 24
// high.
#define TQ_PANEL_TITLE                                                                            \
  R"({"visible":false,"text":"","fontFamily":"Default","fontSize":16,)"                          \
  R"("fontStyle":"normal","color":"#111111","overflow":"clip","clip":true,)" TQ_TEXT_TAIL("24")

// Has no fontWeight key and no alignment keys. Both the primary and the secondary x axis use it.
#define TQ_X_AXIS_TITLE                                                                           \
  R"({"visible":true,"text":"X","fontFamily":"Default","fontSize":14,)"                          \
  R"("fontStyle":"normal","color":"#222222","overflow":"clip","clip":true,)" TQ_TEXT_TAIL("20")

// Unlike the x title, it sets weight 500 and puts its alignments between color and overflow, an
// order the output keeps.
#define TQ_Y_AXIS_TITLE                                                                           \
  R"({"visible":true,"text":"Y","fontFamily":"Default","fontSize":14,"fontWeight":500,)"         \
  R"("fontStyle":"normal","color":"#222222","hAlign":"center","vAlign":"middle","overflow":"clip","clip":true,)" \
  TQ_TEXT_TAIL("20")

// Tick labels leave the box height null. This block is pasted into every axis and into the
// legend's colorBar.
#define TQ_TICK_LABEL                                                                             \
  R"({"visible":true,"text":"","fontFamily":"Default","fontSize":12,"fontWeight":400,)"          \
  R"("fontStyle":"normal","color":"#333333","overflow":"clip","clip":true,"hAlign":"left","vAlign":"top",)" \
  TQ_TEXT_TAIL("null")

// visible and title are spliced in unquoted, so visible must be the literal true or false and
// title must be one whole text block macro. The axis closes its own object.
#define TQ_AXIS(visible, title)                                                                   \
  R"({"visible":)" visible R"(,"axisLineVisible":true,"tickLineVisible":true,"titlePosition":"center",)" \
  R"("title":)" title R"(,"scale":"linear","min":null,"max":null,"invert":false,"grid":true,)"   \
  R"("gridColor":"#e0e0e0","gridWidth":1,"lineColor":"#666666","lineWidth":1,)"                 \
  R"("tickColor":"#666666","tickWidth":1,"tickLength":6,"tickCount":5,"tickMode":"uniform","niceDomain":false,"tickValues":[],)" \
  R"("tickValueGap":2.0,"tickLabelFormat":"auto","tickLabel":)" TQ_TICK_LABEL                    \
  R"(,"showMinorTicks":false,"minorTickCount":0,"timeZone":"UTC"})"

// Top-level document: figure settings with its title block, empty fonts, legends, datasets and
// panels arrays, a layout of one row and one column, and the default theme name.
constexpr std::string_view kMaster =
    R"({"version":"2.0","fonts":[],)"
    R"("figure":{"width":1200,"height":800,"dpi":96,"background":"#ffffff",)"
    R"("padding":{"left":24,"right":24,"top":24,"bottom":24},)"
    R"("title":)" TQ_FIGURE_TITLE R"(,"titlePlacement":"center","legends":[],"antialias":false,"hideEmptyTitle":false},)"
    R"("datasets":[],"layout":{"rows":1,"cols":1,"gap":16},"panels":[],"theme":"default","config":{}})";

// A hidden overlay legend whose kind is "elements". Its colorBar holds a separate set of keys that
// embeds a tick label block of its own.
constexpr std::string_view kLegend =
    R"({"id":"legend_1","visible":false,"overlay":true,"placement":"top","background":"#ffffff",)"
    R"("borderColor":"#cccccc","borderWidth":0,"padding":{"left":8,"right":8,"top":8,"bottom":8},)"
    R"("gap":12,"box":{"x":null,"y":null,"width":null,"height":null},"legendElements":[],"from":"","kind":"elements",)"
    R"("colorBar":{"layer":"","scheme":"viridis","scale":"linear","reverse":false,"midpoint":null,"domain":[],)"
    R"("length":200,"thickness":16,"tickCount":5,"tickLength":4,"tickLabelFormat":"auto","tickLabel":)" TQ_TICK_LABEL
    R"(}})";

// The icon colours are written with eight hex digits, while most other colours here use six. Both
// forms pass through exactly as written.
constexpr std::string_view kLegendElement =
    R"({"id":"legend_element_1","label":)" TQ_LEGEND_ELEMENT_LABEL
    R"(,"iconShape":"square","iconColor":"#0d37f0ff","iconSize":24,"iconLineWidth":2,"iconDash":[],)"
    R"("iconStrokeColor":"#00000000","iconStrokeWidth":0,"labelGap":12,)"
    R"("iconBox":{"x":null,"y":null,"width":null,"height":null}})";

// Four axes are built from TQ_AXIS. The primary x and y axes are visible; the secondary copies are
// hidden but keep the same titles. The layers array starts empty.
constexpr std::string_view kPanel =
    R"({"id":"panel_1","visible":true,"background":"#f8f8f8","borderColor":"#cccccc","borderWidth":1,)"
    R"("padding":{"left":56,"right":24,"top":24,"bottom":56},"clipContent":true,)"
    R"("title":)" TQ_PANEL_TITLE
    R"(,"xAxis":)" TQ_AXIS("true", TQ_X_AXIS_TITLE)
    R"(,"xSecondary":)" TQ_AXIS("false", TQ_X_AXIS_TITLE)
    R"(,"yAxis":)" TQ_AXIS("true", TQ_Y_AXIS_TITLE)
    R"(,"ySecondary":)" TQ_AXIS("false", TQ_Y_AXIS_TITLE)
    R"(,"layers":[]})";

// The generic layer leaves mapping, style, stats and config as empty objects. Each layer type
// below has four documents of its own for these members.
constexpr std::string_view kLayer =
    R"({"id":"layer_1","type":"scatter","visible":true,"opacity":1.0,"zIndex":0,"dataset":"",)"
    R"("axisData":{"x":"primary","y":"primary"},"mapping":{},"style":{},"stats":{},"config":{}})";

// Each channel nests its mapping under a key that names the layer type, such as
// colorMapping-scatter. Colour uses bins; size uses a contiguous range from 3.0 to 12.0.
constexpr std::string_view kScatterMapping =
    R"({"x":{"field":""},"y":{"field":""},)"
    R"("color":{"field":"","colorMapping-scatter":{"type":"bins","categories":[],"values":[],)"
    R"("minValue":"#150353ff","maxValue":"#f3f717ff","scheme":"","scale":"linear","reverse":false,"midpoint":null,)"
    R"("domain":[]}},)"
    R"("size":{"field":"","sizeMapping-scatter":{"type":"contiguous","categories":[],"values":[],)"
    R"("minValue":3.0,"maxValue":12.0}},)"
    R"("label":{"field":"","labelMapping-scatter":{"categories":[],"values":[]}}})";

constexpr std::string_view kScatterStyle =
    R"({"markerShape":"circle","fillColor":"#3366cc","strokeColor":"#1f3f7f","strokeWidth":1.0,"markerSize":6.0})";

constexpr std::string_view kScatterStats =
    R"({"showMeanPoint":false,"meanPointShape":"diamond","meanPointColor":"#ff6633",)"
    R"("meanPointStrokeColor":"#aa3311","meanPointStrokeWidth":1.0,"meanPointSize":10.0})";

constexpr std::string_view kScatterConfig = R"({"jitterX":0.0,"jitterY":0.0,"domainPadding":0.05})";

// The data channel names an axis, x by default, instead of having separate x and y fields.
constexpr std::string_view kHistogramMapping =
    R"({"data":{"field":"","axis":"x"},)"
    R"("color":{"field":"","colorMapping-histogram":{"type":"bins","categories":[],"values":[],)"
    R"("minValue":"#3355aaff","maxValue":"#88aaffff"}}})";

constexpr std::string_view kHistogramStyle = R"({"fillColor":"#88aaff","strokeColor":"#3355aa","strokeWidth":1.0})";

constexpr std::string_view kHistogramStats =
    R"({"showMeanLine":false,"meanLineColor":"#ff6633","meanLineWidth":2.0,)"
    R"("showMedianLine":false,"medianLineColor":"#33aa66","medianLineWidth":2.0})";

// Values such as 0.0 and 0.05 keep their decimal form in the output, while 20 stays an integer.
constexpr std::string_view kHistogramConfig =
    R"({"binCount":20,"valueMode":"count","showEmptyBins":false,"domainPadding":0.05,)"
    R"("binWidth":null,"binStart":0.0,"binRange":"data","discrete":false})";

constexpr std::string_view kHeatmapMapping = R"({"x":{"field":""},"y":{"field":""},"value":{"field":""}})";

// These colour keys repeat those of the legend's colorBar, in the same order, from scheme through
// domain.
constexpr std::string_view kHeatmapStyle =
    R"({"scheme":"viridis","scale":"linear","reverse":false,"midpoint":null,"domain":[],"missingColor":""})";

// Same content as kEmptyStats, but a constant of its own, and it is the one the heatmap entry
// uses.
constexpr std::string_view kHeatmapStats = R"({})";

constexpr std::string_view kHeatmapConfig = R"({"binCountX":50,"binCountY":50,"aggregate":"count"})";

// Expands to a bare "series" member with no enclosing braces. The caller supplies the comma before
// it, and kind completes the colorMapping- key, giving colorMapping-line for example.
#define TQ_SERIES(kind)                                                                          \
  R"("series":{"field":"","colorMapping-)" kind R"(":{"type":"bins","categories":[],"values":[],)"  \
  R"("minValue":"#150353ff","maxValue":"#f3f717ff"}})"

// The trailing "}" closes the mapping object, which TQ_SERIES leaves open.
constexpr std::string_view kLineMapping = R"({"x":{"field":""},"y":{"field":""},)" TQ_SERIES("line") "}";

constexpr std::string_view kLineStyle =
    R"({"strokeColor":"#3366cc","strokeWidth":2.0,"dash":[],"interpolate":"linear",)"
    R"("markerShape":"circle","markerSize":0.0})";

// Shared by the line, area, rule and text stats entries; each entry still has its own id and
// label.
constexpr std::string_view kEmptyStats = "{}";

constexpr std::string_view kLineConfig = R"({"sort":"none","domainPadding":0.05})";

// Adds a y2 channel before the series and is otherwise laid out like the line mapping.
constexpr std::string_view kAreaMapping =
    R"({"x":{"field":""},"y":{"field":""},"y2":{"field":""},)" TQ_SERIES("area") "}";

constexpr std::string_view kAreaStyle =
    R"({"fillColor":"#3366cc","fillOpacity":0.4,"strokeColor":"#3366cc","strokeWidth":0.0,"dash":[],)"
    R"("interpolate":"linear"})";

constexpr std::string_view kAreaConfig =
    R"({"baseline":0.0,"stack":"none","sort":"none","domainPadding":0.05})";

// Each of the four channels carries both a field and a values list.
constexpr std::string_view kRuleMapping =
    R"({"x":{"field":"","values":[]},"y":{"field":"","values":[]},)"
    R"("x2":{"field":"","values":[]},"y2":{"field":"","values":[]}})";

constexpr std::string_view kRuleStyle =
    R"({"strokeColor":"#cc3333","strokeWidth":1.5,"dash":[],"fillColor":"#cc333333"})";

constexpr std::string_view kRuleConfig = R"({"domain":true})";

constexpr std::string_view kTextMapping = R"({"x":{"field":""},"y":{"field":""},"text":{"field":""}})";

// Text layers keep their font keys flat in the style instead of in a nested text block, so they
// use none of the text macros.
constexpr std::string_view kTextStyle =
    R"({"fontFamily":"Default","fontSize":12,"fontWeight":400,"fontStyle":"normal","color":"#333333",)"
    R"("hAlign":"center","vAlign":"bottom","orientation":"horizontal"})";

constexpr std::string_view kTextConfig =
    R"({"format":"auto","dx":0,"dy":-6,"clip":true,"domainPadding":0.05})";

#undef TQ_SERIES
#undef TQ_AXIS
#undef TQ_TICK_LABEL
#undef TQ_Y_AXIS_TITLE
#undef TQ_X_AXIS_TITLE
#undef TQ_PANEL_TITLE
#undef TQ_LEGEND_ELEMENT_LABEL
#undef TQ_FIGURE_TITLE
#undef TQ_TEXT_TAIL

// Indexed by DefaultDocumentId.
constexpr DefaultDocumentText kDocuments[kDefaultDocumentCount] = {
    {DefaultDocumentId::master, "normalizeTemplate: master defaults", kMaster},
    {DefaultDocumentId::legend, "normalizeTemplate: legend defaults", kLegend},
    {DefaultDocumentId::legendElement, "normalizeTemplate: legend element defaults", kLegendElement},
    {DefaultDocumentId::panel, "normalizeTemplate: panel defaults", kPanel},
    {DefaultDocumentId::layer, "normalizeTemplate: layer defaults", kLayer},
    {DefaultDocumentId::scatterMapping, "normalizeTemplate: scatter mapping defaults", kScatterMapping},
    {DefaultDocumentId::scatterStyle, "normalizeTemplate: scatter style defaults", kScatterStyle},
    {DefaultDocumentId::scatterStats, "normalizeTemplate: scatter stats defaults", kScatterStats},
    {DefaultDocumentId::scatterConfig, "normalizeTemplate: scatter config defaults", kScatterConfig},
    {DefaultDocumentId::histogramMapping, "normalizeTemplate: histogram mapping defaults", kHistogramMapping},
    {DefaultDocumentId::histogramStyle, "normalizeTemplate: histogram style defaults", kHistogramStyle},
    {DefaultDocumentId::histogramStats, "normalizeTemplate: histogram stats defaults", kHistogramStats},
    {DefaultDocumentId::histogramConfig, "normalizeTemplate: histogram config defaults", kHistogramConfig},
    {DefaultDocumentId::lineMapping, "normalizeTemplate: line mapping defaults", kLineMapping},
    {DefaultDocumentId::lineStyle, "normalizeTemplate: line style defaults", kLineStyle},
    {DefaultDocumentId::lineStats, "normalizeTemplate: line stats defaults", kEmptyStats},
    {DefaultDocumentId::lineConfig, "normalizeTemplate: line config defaults", kLineConfig},
    {DefaultDocumentId::areaMapping, "normalizeTemplate: area mapping defaults", kAreaMapping},
    {DefaultDocumentId::areaStyle, "normalizeTemplate: area style defaults", kAreaStyle},
    {DefaultDocumentId::areaStats, "normalizeTemplate: area stats defaults", kEmptyStats},
    {DefaultDocumentId::areaConfig, "normalizeTemplate: area config defaults", kAreaConfig},
    {DefaultDocumentId::ruleMapping, "normalizeTemplate: rule mapping defaults", kRuleMapping},
    {DefaultDocumentId::ruleStyle, "normalizeTemplate: rule style defaults", kRuleStyle},
    {DefaultDocumentId::ruleStats, "normalizeTemplate: rule stats defaults", kEmptyStats},
    {DefaultDocumentId::ruleConfig, "normalizeTemplate: rule config defaults", kRuleConfig},
    {DefaultDocumentId::textMapping, "normalizeTemplate: text mapping defaults", kTextMapping},
    {DefaultDocumentId::textStyle, "normalizeTemplate: text style defaults", kTextStyle},
    {DefaultDocumentId::textStats, "normalizeTemplate: text stats defaults", kEmptyStats},
    {DefaultDocumentId::textConfig, "normalizeTemplate: text config defaults", kTextConfig},
    {DefaultDocumentId::heatmapMapping, "normalizeTemplate: heatmap mapping defaults", kHeatmapMapping},
    {DefaultDocumentId::heatmapStyle, "normalizeTemplate: heatmap style defaults", kHeatmapStyle},
    {DefaultDocumentId::heatmapStats, "normalizeTemplate: heatmap stats defaults", kHeatmapStats},
    {DefaultDocumentId::heatmapConfig, "normalizeTemplate: heatmap config defaults", kHeatmapConfig},
};

// Checked at compile time: entry i must hold id i. A table with fewer initialisers than
// kDefaultDocumentCount fills the rest with id master, which is zero, so the check fails at the
// first missing index. Reordering the entries fails it too.
constexpr bool documentsIndexedById() {
  for (std::size_t i = 0; i < kDefaultDocumentCount; ++i) {
    if (static_cast<std::size_t>(kDocuments[i].id) != i) return false;
  }
  return true;
}
static_assert(documentsIndexedById());

}  // namespace

// Has no range check. id must be one of the declared enumerators, whose values 0 to 32 index
// kDocuments directly because of the check above.
const DefaultDocumentText& defaultDocument(DefaultDocumentId id) { return kDocuments[static_cast<std::size_t>(id)]; }

const std::array<DefaultDocumentId, kDefaultDocumentCount>& defaultDocumentParseOrder() {
  // Lists each of the 33 ids once, in an order unlike the enum. The legend element comes before
  // the legend, then the 28 per-type documents, then layer, panel and master. Each document
  // follows the ones for the objects its empty arrays hold. Nothing checks this list against the
  // table, so a new id must be added here by hand.
  static constexpr std::array<DefaultDocumentId, kDefaultDocumentCount> order = {
      DefaultDocumentId::legendElement,  DefaultDocumentId::legend,         DefaultDocumentId::scatterMapping,
      DefaultDocumentId::scatterStyle,   DefaultDocumentId::scatterStats,   DefaultDocumentId::scatterConfig,
      DefaultDocumentId::histogramMapping, DefaultDocumentId::histogramStyle, DefaultDocumentId::histogramStats,
      DefaultDocumentId::histogramConfig, DefaultDocumentId::lineMapping,   DefaultDocumentId::lineStyle,
      DefaultDocumentId::lineStats,      DefaultDocumentId::lineConfig,     DefaultDocumentId::areaMapping,
      DefaultDocumentId::areaStyle,      DefaultDocumentId::areaStats,      DefaultDocumentId::areaConfig,
      DefaultDocumentId::ruleMapping,    DefaultDocumentId::ruleStyle,      DefaultDocumentId::ruleStats,
      DefaultDocumentId::ruleConfig,     DefaultDocumentId::textMapping,    DefaultDocumentId::textStyle,
      DefaultDocumentId::textStats,      DefaultDocumentId::textConfig,     DefaultDocumentId::heatmapMapping,
      DefaultDocumentId::heatmapStyle,   DefaultDocumentId::heatmapStats,   DefaultDocumentId::heatmapConfig,
      DefaultDocumentId::layer,          DefaultDocumentId::panel,          DefaultDocumentId::master,
  };
  // A function-local static, so the returned reference stays valid for the whole program.
  return order;
}

}  // namespace Tarquell
