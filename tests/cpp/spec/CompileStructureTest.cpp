// Structural rules of the compiler: root, version, datasets, panels, layers, legends, the
// enumerations it parses itself, and which violation is reported first.
#include <gtest/gtest.h>

#include "CompileTestSupport.h"

using namespace Tarquell;
using namespace Tarquell::testing;

namespace {

// One row of a rejection table: the template text, the exception kind expected and the exact text
// of what(). expectCompileError compares the whole message with EXPECT_EQ, so any change of
// wording, quoting or path in the compiler breaks the row.
struct Violation {
  // Raw JSON text of the template. It must parse. Otherwise parseJson throws std::logic_error,
  // which neither catch clause of expectCompileError handles, so the test fails on that error
  // rather than on a message mismatch.
  std::string json;
  // RT means the compiler's own std::runtime_error is expected. IA means std::invalid_argument,
  // raised by an enum parser the compiler calls; that message carries the parser's name instead of
  // compileTemplateToSpec.
  ErrorKind kind;
  // Paths inside the message use dotted keys and zero-based bracketed indices. For example, the
  // second layer of the first panel is 'panels[0].layers[1]'.
  std::string message;
};

// Each INSTANTIATE_TEST_SUITE_P below adds its Values rows as separate instances of the single
// test, grouped under the suite's prefix name.
class CompileRejects : public ::testing::TestWithParam<Violation> {};

// Because every row expects one exact message, rows with several faults pin the order in which the
// compiler checks things. The ReadingOrder rows show that this order is fixed by the compiler and
// not by key order in the text: {"panels": 1, "version": 1} reports the version, although panels
// comes first.
TEST_P(CompileRejects, WithExactMessage) {
  expectCompileError(GetParam().json, GetParam().kind, GetParam().message);
}

// A non-object root is refused before any key is read, whether it is an array, null or a JSON
// string whose content looks like an object. A present version must be a string and is compared as
// written: " 2.0" and the empty string are both rejected and quoted back unchanged.
INSTANTIATE_TEST_SUITE_P(
    RootAndVersion, CompileRejects,
    ::testing::Values(
        Violation{"[]", RT, "compileTemplateToSpec: template root must be a JSON object"},
        Violation{"null", RT, "compileTemplateToSpec: template root must be a JSON object"},
        Violation{"\"{}\"", RT, "compileTemplateToSpec: template root must be a JSON object"},
        Violation{R"({"version": 2})", RT, "compileTemplateToSpec: 'version' must be a string"},
        Violation{R"({"version": null})", RT, "compileTemplateToSpec: 'version' must be a string"},
        Violation{R"({"version": "2"})", RT, "compileTemplateToSpec: unsupported version '2'"},
        Violation{R"({"version": " 2.0"})", RT, "compileTemplateToSpec: unsupported version ' 2.0'"},
        Violation{R"({"version": ""})", RT, "compileTemplateToSpec: unsupported version ''"}));

// The rows trace the checks on a single dataset entry: it must be an object, then its name must be
// present, a string, non-empty and unique among earlier names, then its schema must be present and
// an object whose keys are non-empty and whose values are strings naming a known type. The
// empty-key row shows the path gains a bare trailing dot, because the empty key is appended as is.
INSTANTIATE_TEST_SUITE_P(
    Datasets, CompileRejects,
    ::testing::Values(
        Violation{R"({"datasets": [1]})", RT, "compileTemplateToSpec: 'datasets[0]' must be an object"},
        Violation{R"({"datasets": [{"name": "a", "schema": {}}, []]})", RT,
                  "compileTemplateToSpec: 'datasets[1]' must be an object"},
        Violation{R"({"datasets": [{"schema": {}}]})", RT, "compileTemplateToSpec: 'datasets[0].name' is required"},
        Violation{R"({"datasets": [{"name": null, "schema": {}}]})", RT,
                  "compileTemplateToSpec: 'datasets[0].name' must be a string"},
        Violation{R"({"datasets": [{"name": "", "schema": {}}]})", RT,
                  "compileTemplateToSpec: 'datasets[0].name' must not be empty"},
        Violation{R"({"datasets": [{"name": "a", "schema": {}}, {"name": "a", "schema": {}}]})", RT,
                  "compileTemplateToSpec: duplicate dataset name 'a'"},
        // The duplicate is found before the missing schema of the second dataset.
        Violation{R"({"datasets": [{"name": "a", "schema": {}}, {"name": "a"}]})", RT,
                  "compileTemplateToSpec: duplicate dataset name 'a'"},
        Violation{R"({"datasets": [{"name": "a"}]})", RT, "compileTemplateToSpec: 'datasets[0].schema' is required"},
        Violation{R"({"datasets": [{"name": "a", "schema": []}]})", RT,
                  "compileTemplateToSpec: 'datasets[0].schema' must be an object"},
        Violation{R"({"datasets": [{"name": "a", "schema": {"x": "number", "": "number"}}]})", RT,
                  "compileTemplateToSpec: 'datasets[0].schema.' must not be empty"},
        Violation{R"({"datasets": [{"name": "a", "schema": {"x": 1}}]})", RT,
                  "compileTemplateToSpec: 'datasets[0].schema.x' must be a string"},
        Violation{R"({"datasets": [{"name": "a", "schema": {"v": "int64"}}]})", RT,
                  "compileTemplateToSpec: unsupported dataset field type 'int64' at 'datasets[0].schema.v'"},
        Violation{R"({"datasets": [{"name": "a", "schema": {"v": ""}}]})", RT,
                  "compileTemplateToSpec: unsupported dataset field type '' at 'datasets[0].schema.v'"},
        // Trimming is at the ends only.
        Violation{R"({"datasets": [{"name": "a", "schema": {"v": "tex t"}}]})", RT,
                  "compileTemplateToSpec: unsupported dataset field type 'tex t' at 'datasets[0].schema.v'"}));

// Each array element and nested block must be the right JSON kind, and the path names the failing
// index, so the second panel reports 'panels[1]'. Null is a wrong kind for a panel, while
// iconBox.y accepts null as well as a number. In the last row, parseTextOrientation's
// invalid_argument reaches the caller with its own prefix and is not rewrapped as a runtime_error.
INSTANTIATE_TEST_SUITE_P(
    PanelsLegendsLayers, CompileRejects,
    ::testing::Values(
        Violation{R"({"panels": [{}, 5]})", RT, "compileTemplateToSpec: 'panels[1]' must be an object"},
        Violation{R"({"panels": [null]})", RT, "compileTemplateToSpec: 'panels[0]' must be an object"},
        Violation{R"({"panels": [{"xSecondary": []}]})", RT, "compileTemplateToSpec: 'panels[0].xSecondary' must be an object"},
        Violation{R"({"panels": [{"ySecondary": {"tickLabel": {"box": 0}}}]})", RT,
                  "compileTemplateToSpec: 'panels[0].ySecondary.tickLabel.box' must be an object"},
        Violation{R"({"panels": [{"layers": {}}]})", RT, "compileTemplateToSpec: 'panels[0].layers' must be an array"},
        Violation{R"({"panels": [{"layers": [{}, "x"]}]})", RT,
                  "compileTemplateToSpec: 'panels[0].layers[1]' must be an object"},
        Violation{R"({"figure": {"legends": [{}, 1]}})", RT, "compileTemplateToSpec: 'figure.legends[1]' must be an object"},
        Violation{R"({"figure": {"legends": [{"legendElements": [{}, []]}]}})", RT,
                  "compileTemplateToSpec: 'figure.legends[0].legendElements[1]' must be an object"},
        Violation{R"({"figure": {"legends": [{"legendElements": {}}]}})", RT,
                  "compileTemplateToSpec: 'figure.legends[0].legendElements' must be an array"},
        Violation{R"({"figure": {"legends": [{"legendElements": [{"iconBox": {"y": "1"}}]}]}})", RT,
                  "compileTemplateToSpec: 'figure.legends[0].legendElements[0].iconBox.y' must be null or a number"},
        Violation{R"({"figure": {"legends": [{"legendElements": [{"label": {"orientation": "diagonal"}}]}]}})", IA,
                  "parseTextOrientation: unsupported text orientation 'diagonal'"}));

// The compiler parses some enumerations itself: layer type, axis role, tick mode and histogram
// data axis. Their failures are runtime_errors that quote the value as written together with its
// path. The layer type is matched exactly, so "Scatter" and " histogram" fail although "scatter"
// and "histogram" compile elsewhere; axis roles are trimmed and case-folded, so 'Tertiary ' fails
// only because the word is unknown. A layer without a type gets its style.fillColor checked, which
// matches being read as a scatter.
INSTANTIATE_TEST_SUITE_P(
    LayerTypesAndRoles, CompileRejects,
    ::testing::Values(
        Violation{R"({"panels": [{"layers": [{"type": "Scatter"}]}]})", RT,
                  "compileTemplateToSpec: unsupported layer type 'Scatter' at 'panels[0].layers[0].type'"},
        Violation{R"({"panels": [{"layers": [{"type": " histogram"}]}]})", RT,
                  "compileTemplateToSpec: unsupported layer type ' histogram' at 'panels[0].layers[0].type'"},
        Violation{R"({"panels": [{"layers": [{"type": ""}]}]})", RT,
                  "compileTemplateToSpec: unsupported layer type '' at 'panels[0].layers[0].type'"},
        Violation{R"({"panels": [{"layers": [{"type": 1}]}]})", RT,
                  "compileTemplateToSpec: 'panels[0].layers[0].type' must be a string"},
        Violation{R"({"panels": [{"layers": [{"axisData": {"x": ""}}]}]})", RT,
                  "compileTemplateToSpec: unsupported axis role '' at 'panels[0].layers[0].axisData.x'"},
        Violation{R"({"panels": [{"layers": [{"axisData": {"y": "Tertiary "}}]}]})", RT,
                  "compileTemplateToSpec: unsupported axis role 'Tertiary ' at 'panels[0].layers[0].axisData.y'"},
        Violation{R"({"panels": [{"xSecondary": {"tickMode": "round "}}]})", RT,
                  "compileTemplateToSpec: unsupported tick mode 'round ' at 'panels[0].xSecondary.tickMode'"},
        Violation{R"({"panels": [{"yAxis": {"tickMode": ""}}]})", RT,
                  "compileTemplateToSpec: unsupported tick mode '' at 'panels[0].yAxis.tickMode'"},
        Violation{R"({"panels": [{"yAxis": {"tickMode": null}}]})", RT,
                  "compileTemplateToSpec: 'panels[0].yAxis.tickMode' must be a string"},
        Violation{R"({"panels": [{"layers": [{"axisData": {"x": null}}]}]})", RT,
                  "compileTemplateToSpec: 'panels[0].layers[0].axisData.x' must be a string"},
        Violation{R"({"panels": [{"layers": [{"axisData": []}]}]})", RT,
                  "compileTemplateToSpec: 'panels[0].layers[0].axisData' must be an object"},
        Violation{R"({"panels": [{"layers": [{"type": "histogram", "mapping": {"data": {"axis": "z"}}}]}]})", RT,
                  "compileTemplateToSpec: unsupported histogram data axis 'z' at "
                  "'panels[0].layers[0].mapping.data.axis' (expected 'x' or 'y')"},
        Violation{R"({"panels": [{"layers": [{"type": "histogram", "mapping": {"data": {"axis": ""}}}]}]})", RT,
                  "compileTemplateToSpec: unsupported histogram data axis '' at "
                  "'panels[0].layers[0].mapping.data.axis' (expected 'x' or 'y')"},
        // The histogram parts are read for histograms only, the scatter parts for scatters only.
        Violation{R"({"panels": [{"layers": [{"type": "histogram", "style": {"markerShape": 1, "fillColor": 2}}]}]})",
                  RT, "compileTemplateToSpec: 'panels[0].layers[0].style.fillColor' must be a string"},
        Violation{R"({"panels": [{"layers": [{"style": {"fillColor": 2}}]}]})", RT,
                  "compileTemplateToSpec: 'panels[0].layers[0].style.fillColor' must be a string"},
        Violation{R"({"panels": [{"layers": [{"type": "histogram", "mapping": {"color": {"colorMapping-histogram": []}}}]}]})",
                  RT, "compileTemplateToSpec: 'panels[0].layers[0].mapping.color.colorMapping-histogram' must be an object"},
        Violation{R"({"panels": [{"layers": [{"mapping": []}]}]})", RT,
                  "compileTemplateToSpec: 'panels[0].layers[0].mapping' must be an object"}));

// When a template holds several violations, the first in reading order is reported.
INSTANTIATE_TEST_SUITE_P(
    ReadingOrder, CompileRejects,
    ::testing::Values(
        Violation{R"({"panels": 1, "version": 1})", RT, "compileTemplateToSpec: 'version' must be a string"},
        Violation{R"({"layout": 1, "figure": {"dpi": -1}})", RT, "compileTemplateToSpec: 'figure.dpi' must be non-negative"},
        Violation{R"({"figure": {"legends": 1, "width": 1.5}})", RT, "compileTemplateToSpec: 'figure.width' must be an integer"},
        Violation{R"({"figure": {"titlePlacement": "x", "title": {"fontSize": "big"}}})", RT,
                  "compileTemplateToSpec: 'figure.title.fontSize' must be a number"},
        Violation{R"({"figure": {"legends": [{"padding": 1, "box": 2}]}})", RT,
                  "compileTemplateToSpec: 'figure.legends[0].box' must be an object"},
        Violation{R"({"figure": {"legends": [{"padding": 1, "gap": "2"}]}})", RT,
                  "compileTemplateToSpec: 'figure.legends[0].gap' must be a number"},
        Violation{R"({"figure": {"legends": [{"legendElements": [{"iconBox": 1, "label": 2}]}]}})", RT,
                  "compileTemplateToSpec: 'figure.legends[0].legendElements[0].label' must be an object"},
        Violation{R"({"datasets": 1, "layout": {"rows": -1}})", RT, "compileTemplateToSpec: 'layout.rows' must be non-negative"},
        Violation{R"({"panels": [1], "datasets": [1]})", RT, "compileTemplateToSpec: 'datasets[0]' must be an object"},
        Violation{R"({"panels": [{"layers": 1, "xAxis": 1, "padding": 1}]})", RT,
                  "compileTemplateToSpec: 'panels[0].padding' must be an object"},
        Violation{R"({"panels": [{"xAxis": {"title": 1, "tickLabel": 2, "tickValues": 3}}]})", RT,
                  "compileTemplateToSpec: 'panels[0].xAxis.tickValues' must be an array"},
        Violation{R"({"panels": [{"xAxis": {"title": 1, "tickLabel": 2}}]})", RT,
                  "compileTemplateToSpec: 'panels[0].xAxis.tickLabel' must be an object"},
        Violation{R"({"panels": [{"yAxis": 1, "xAxis": 2}]})", RT, "compileTemplateToSpec: 'panels[0].xAxis' must be an object"},
        // The layer type is checked after axisData.
        Violation{R"({"panels": [{"layers": [{"type": "pie", "axisData": {"x": "left"}}]}]})", RT,
                  "compileTemplateToSpec: unsupported axis role 'left' at 'panels[0].layers[0].axisData.x'"},
        // Both roles are read as strings before either is parsed.
        Violation{R"({"panels": [{"layers": [{"axisData": {"x": "left", "y": 1}}]}]})", RT,
                  "compileTemplateToSpec: 'panels[0].layers[0].axisData.y' must be a string"},
        Violation{R"({"panels": [{"layers": [{"mapping": {"x": 1}, "type": "pie"}]}]})", RT,
                  "compileTemplateToSpec: unsupported layer type 'pie' at 'panels[0].layers[0].type'"},
        Violation{R"({"panels": [{"layers": [{"config": 1, "style": {"markerSize": "big"}}]}]})", RT,
                  "compileTemplateToSpec: 'panels[0].layers[0].style.markerSize' must be a number"},
        Violation{R"({"panels": [{"layers": [{"type": "histogram", "config": {"domainPadding": "a", "valueMode": "b"}}]}]})",
                  IA, "parseHistogramValueMode: unsupported histogram value mode 'b'"},
        Violation{R"({"panels": [{"layers": [{}]}, {"layers": [{"type": 1}]}]})", RT,
                  "compileTemplateToSpec: 'panels[1].layers[0].type' must be a string"}));

}  // namespace

// Dataset field types are trimmed of surrounding whitespace, including the tab and newline that
// the JSON escapes produce, and matched without regard to case. Several synonyms reach each type.
TEST(CompileStructure, DatasetsAndSchemaTypes) {
  // Traced by the expected map below: Integer, double, Numeric, float, int and number give number;
  // TEXT and string give string; bool and Boolean give boolean.
  const PlotSpec spec = compileText(R"({"datasets": [
      {"name": "points", "schema": {"a": " Integer ", "b": "TEXT", "c": "bool", "d": "\tdouble\n", "e": "Numeric",
                                    "f": "Boolean", "g": "float", "h": "int", "i": "string", "j": "number"}},
      {"name": "Points", "schema": {"x": "string", "x": "boolean"}}]})");
  // ASSERT stops the test here, so the indexing of datasets[1] below cannot run past the end when
  // the count is wrong.
  ASSERT_EQ(spec.datasets.size(), 2u);
  EXPECT_EQ(spec.datasets[0].name, "points");
  const std::unordered_map<std::string, FieldType> expected{
      {"a", FieldType::number},  {"b", FieldType::string}, {"c", FieldType::boolean}, {"d", FieldType::number},
      {"e", FieldType::number},  {"f", FieldType::boolean}, {"g", FieldType::number}, {"h", FieldType::number},
      {"i", FieldType::string},  {"j", FieldType::number}};
  // fields is an unordered_map, so the order of keys in the schema object has no bearing on the
  // comparison.
  EXPECT_EQ(spec.datasets[0].fields, expected);
  // Names compare byte-wise, so case differs; a repeated field keeps the type read last.
  EXPECT_EQ(spec.datasets[1].name, "Points");
  // The schema text names x twice, as "string" then "boolean", and only a single entry for x
  // survives.
  EXPECT_EQ(spec.datasets[1].fields, (std::unordered_map<std::string, FieldType>{{"x", FieldType::boolean}}));
}

// Axis roles are trimmed and case-folded. A role left out defaults to primary, and a histogram's
// data axis defaults to x when mapping, mapping.data or its axis is missing.
TEST(CompileStructure, AxisRolesAndDataAxes) {
  const PlotSpec spec = compileText(R"({"panels": [{"layers": [
      {"axisData": {"x": " Secondary\t"}},
      {"axisData": {"x": "NULL", "y": "secondary"}},
      {"axisData": {}},
      {"type": "histogram", "mapping": {"data": {"axis": " Y "}}},
      {"type": "histogram", "mapping": {"data": {"field": "v"}}},
      {"type": "histogram"}]}]})");
  const auto& layers = spec.panels[0].layers;
  ASSERT_EQ(layers.size(), 6u);
  // " Secondary\t" matches secondary after trimming the space and tab and folding case.
  EXPECT_EQ(layers[0].axisData.x, AxisRole::secondary);
  // This layer's axisData has no y, so y takes the primary default.
  EXPECT_EQ(layers[0].axisData.y, AxisRole::primary);
  // "NULL" is a string that folds to the none role. A JSON null here is rejected instead, with
  // "must be a string".
  EXPECT_EQ(layers[1].axisData.x, AxisRole::none);
  EXPECT_EQ(layers[1].axisData.y, AxisRole::secondary);
  // An empty axisData object leaves x at primary.
  EXPECT_EQ(layers[2].axisData.x, AxisRole::primary);
  // " Y " passes the 'x' or 'y' check after trimming and case folding.
  EXPECT_EQ(layers[3].histogramMapping.data.axis, HistogramDataAxis::y);
  // mapping.data without an axis still keeps its field, and the axis falls back to x.
  EXPECT_EQ(layers[4].histogramMapping.data.axis, HistogramDataAxis::x);
  EXPECT_EQ(layers[4].histogramMapping.data.field, "v");
  // A histogram with no mapping at all gets the same x default.
  EXPECT_EQ(layers[5].histogramMapping.data.axis, HistogramDataAxis::x);
}

// Keys that belong to the other layer type are not read, even when their values would not pass the
// checks that type applies.
TEST(CompileStructure, OtherLayerTypeKeysAreIgnored) {
  // The histogram carries a scatter config key, and the scatter carries a histogram binCount of -4
  // and a non-object mapping.data.
  const PlotSpec spec = compileText(R"({"panels": [{"layers": [
      {"type": "histogram", "style": {"markerShape": 1, "fillColor": "#000000"}, "config": {"jitterX": "a"}},
      {"type": "scatter", "mapping": {"data": 1}, "config": {"binCount": -4}}]}]})");
  const auto& layers = spec.panels[0].layers;
  // A histogram's fillColor lands in histogramStyle only.
  EXPECT_EQ(layers[0].histogramStyle.fillColor, "#000000");
  // scatterStyle of the histogram layer stays at its default fill, which is the same colour a
  // legend shows for an unstyled layer.
  EXPECT_EQ(layers[0].scatterStyle.fillColor, "#3366cc");
  // The scatter layer's -4 is never read, so its histogramConfig.binCount keeps the default of 20.
  EXPECT_EQ(layers[1].histogramConfig.binCount, 20u);
}

// Top-level and figure keys that the compiler does not know are skipped whatever their kind.
// Values such as a zero size, a free-text background or an unknown marker shape are stored without
// any check on their meaning.
TEST(CompileStructure, UnknownKeysAndMeaninglessValuesPass) {
  const PlotSpec spec = compileText(R"({"fonts": 5, "extra": null,
      "figure": {"width": 0, "background": "not a colour", "unknown": []},
      "layout": {"rows": 0, "cols": 0},
      "panels": [{"layers": [{"dataset": "", "style": {"markerShape": "blob"}}]}]})");
  // Zero passes, while the ReadingOrder rows show that a fractional width and a negative dpi are
  // rejected.
  EXPECT_EQ(spec.figure.width, 0u);
  // The background string is stored exactly as given, with no colour check at compile time.
  EXPECT_EQ(spec.figure.background, "not a colour");
  // Zero rows and zero columns compile; only negative counts are shown to fail.
  EXPECT_EQ(spec.layout.rows, 0u);
  // The empty dataset reference is not resolved against the datasets list, and "blob" is copied
  // into scatterStyle unchanged.
  EXPECT_EQ(spec.panels[0].layers[0].scatterStyle.markerShape, "blob");
}
