// The line, area, rule and text layers through the whole pipeline: template text, columns,
// binding, resolution and lowering, read back as the commands inside the data clip.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <deque>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "ExpectThrow.h"
#include "bind/BoundIR.h"
#include "resolve/ResolvePlot.h"
#include "resolve_figure/FakeTextEngine.h"
#include "scene/LowerPlotIR.h"
#include "spec/CompileTemplate.h"
#include "template/Normalize.h"

using namespace Tarquell;

namespace {

using Points = std::vector<PointF>;

// A 200 x 200 data rectangle from 0 to 100 on both axes: a value v sits at x = 2v and
// y = 200 - 2v.
struct Figure {
  std::string layers;              // JSON of the panel's layers
  // Pasted into the panel object as raw members. Tests that need inverted, secondary or automatic
  // ranges replace it, and the replacement must stay a comma-joined member list.
  std::string axes = R"("xAxis":{"visible":false,"min":0,"max":100},"yAxis":{"visible":false,"min":0,"max":100})";
  // Each entry becomes a column of dataset 'd' under its key. templateText declares numbers before
  // strings.
  std::map<std::string, std::vector<double>> numbers;
  std::map<std::string, std::vector<std::string>> strings;

  // Padding is zero on the figure and the panel, there is no title and the border width is 0, so
  // the data rectangle is the whole 200 x 200 figure.
  std::string templateText() const {
    std::string schema;
    const auto declare = [&](const std::string& name, const char* type) {
      // A comma goes before every declaration except the first.
      if (!schema.empty()) schema += ',';
      schema.append("\"").append(name).append("\":\"").append(type).append("\"");
    };
    for (const auto& entry : numbers) declare(entry.first, "number");
    for (const auto& entry : strings) declare(entry.first, "string");
    return R"({"version":"2.0","figure":{"width":200,"height":200,"padding":{"left":0,"right":0,"top":0,"bottom":0},)"
           R"("title":{"visible":false}},"datasets":[{"name":"d","schema":{)" + schema +
           R"(}}],"panels":[{"padding":{"left":0,"right":0,"top":0,"bottom":0},"borderWidth":0,)" + axes +
           R"(,"layers":)" + layers + "}]}";
  }

  // The commands of the layers, between the data clip's push and its pop.
  std::vector<DrawCommand> draw() const {
    rapidjson::Document raw;
    const std::string text = templateText();
    raw.Parse(text.c_str(), text.size());
    // A logic_error tells a malformed test template apart from the pipeline's runtime_error.
    if (raw.HasParseError()) throw std::logic_error("test template does not parse: " + text);
    const PlotSpec spec = compileTemplateToSpec(normalizeTemplate(raw));
    DatasetStore store;
    // Each column is stored under the key ("d", name), which matches the schema declared in
    // templateText.
    for (const auto& [name, values] : numbers)
      store.emplace(DatasetKey{"d", name}, DataView::over(values.data(), values.size(), ColumnKind::number));
    for (const auto& [name, values] : strings)
      store.emplace(DatasetKey{"d", name}, DataView::over(values.data(), values.size(), ColumnKind::string));
    const Tarquell::testing::FakeTextEngine engine;
    // The pipeline runs in order: bind the columns, resolve with the fake text engine, then lower
    // to draw commands.
    const CommandList list = lowerPlotIR(resolvePlotIR(spec, buildBoundIR(spec, store), &engine));
    std::vector<DrawCommand> out;
    // The panel clip is depth 1 and the data clip depth 2. Only commands at depth 2 are kept, so
    // anything drawn outside the data clip, such as a label with clip off, is left out.
    int depth = 0;
    for (const DrawCommand& c : list.commands) {
      if (std::holds_alternative<PushClipRect>(c)) {
        ++depth;
      } else if (std::holds_alternative<PopClipRect>(c)) {
        --depth;
      } else if (depth == 2) {
        out.push_back(c);
      }
    }
    return out;
  }
};

// Keeps only the point lists of polylines, in drawing order.
std::vector<Points> polylines(const std::vector<DrawCommand>& commands) {
  std::vector<Points> out;
  for (const DrawCommand& c : commands)
    if (const auto* line = std::get_if<PolylineCommand>(&c)) out.push_back(line->points);
  return out;
}

// Each ringEnds entry is the exclusive end of a ring in `points`, and the next ring starts there.
// Ends 4 and 8 split eight points into [0, 4) and [4, 8).
std::vector<Points> rings(const std::vector<DrawCommand>& commands) {
  std::vector<Points> out;
  for (const DrawCommand& c : commands) {
    const auto* path = std::get_if<FillPathCommand>(&c);
    if (!path) continue;
    std::size_t begin = 0;
    for (const std::uint32_t end : path->ringEnds) {
      out.emplace_back(path->points.begin() + begin, path->points.begin() + end);
      begin = end;
    }
  }
  return out;
}

// These x values map to pixels 0, 100 and 200.
const std::vector<double> kX3{0, 50, 100};

struct LineCase {
  const char* name;
  std::string layer;
  std::map<std::string, std::vector<double>> numbers;
  std::vector<Points> lines;
};

class LineLayer : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineLayer, DrawsItsPolylines) {
  const LineCase& c = GetParam();
  Figure f;
  f.layers = "[" + c.layer + "]";
  f.numbers = c.numbers;
  EXPECT_EQ(polylines(f.draw()), c.lines);
}

// `extra` is joined as literal text after the mapping member, so it must start with a comma. Tests
// that need a series pass a second 'mapping' member through it.
#define LINE(extra) R"({"type":"line","dataset":"d","mapping":{"x":{"field":"x"},"y":{"field":"y"}})" extra "}"

// For 'gaps', every finite point has a gap on both sides, so no run has two points. For step-mid,
// the jump falls halfway between x values, at 50 and 150. For the sort, the NaN row is dropped and
// the two rows at x 0 keep their order, y 0 and then y 10. The dash pattern 50 on, 25 off repeats
// along 200 px.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineLayer,
    ::testing::Values(
        LineCase{"linear", LINE(""), {{"x", kX3}, {"y", {0, 50, 100}}}, {{{0, 200}, {100, 100}, {200, 0}}}},
        // A gap leaves a lone point, which draws no line, and starts a new line after it.
        LineCase{"gaps", LINE(""), {{"x", {0, 25, 50, 75, 100}}, {"y", {0, NAN, 50, INFINITY, 100}}}, {}},
        LineCase{"gap between runs", LINE(""), {{"x", {0, 25, 50, 75, 100}}, {"y", {0, 10, NAN, 50, 100}}},
                 {{{0, 200}, {50, 180}}, {{150, 100}, {200, 0}}}},
        LineCase{"step after", LINE(R"(,"style":{"interpolate":"step-after"})"), {{"x", kX3}, {"y", {0, 50, 0}}},
                 {{{0, 200}, {100, 200}, {100, 100}, {200, 100}, {200, 200}}}},
        LineCase{"step before", LINE(R"(,"style":{"interpolate":"step-before"})"), {{"x", kX3}, {"y", {0, 50, 0}}},
                 {{{0, 200}, {0, 100}, {100, 100}, {100, 200}, {200, 200}}}},
        LineCase{"step mid", LINE(R"(,"style":{"interpolate":"step-mid"})"), {{"x", kX3}, {"y", {0, 50, 0}}},
                 {{{0, 200}, {50, 200}, {50, 100}, {100, 100}, {150, 100}, {150, 200}, {200, 200}}}},
        LineCase{"data order", LINE(""), {{"x", {100, 0, 50}}, {"y", {100, 0, 50}}},
                 {{{200, 0}, {0, 200}, {100, 100}}}},
        // Stable: equal x keep their row order; a row without x has no place.
        LineCase{"sorted by x", LINE(R"(,"config":{"sort":"x"})"), {{"x", {100, 0, 50, NAN, 0}}, {"y", {100, 0, 50, 7, 10}}},
                 {{{0, 200}, {0, 180}, {100, 100}, {200, 0}}}},
        LineCase{"dashed", LINE(R"(,"style":{"dash":[50,25]})"), {{"x", {0, 100}}, {"y", {50, 50}}},
                 {{{0, 100}, {50, 100}}, {{75, 100}, {125, 100}}, {{150, 100}, {200, 100}}}},
        LineCase{"width 0 draws no line", LINE(R"(,"style":{"strokeWidth":0})"), {{"x", kX3}, {"y", kX3}}, {}}),
    [](const auto& info) {
      // Test names may not contain spaces, so the spaces become underscores.
      std::string name = info.param.name;
      for (char& ch : name) ch = ch == ' ' ? '_' : ch;
      return name;
    });

// Series 'b', rows 0 and 2, appears first: (0, 10) and (100, 30) map to (0, 180) and (200, 140).
// The first two palette colours go to 'b' and then 'a'.
TEST(LineLayer, OneLinePerSeriesInOrderOfFirstAppearance) {
  Figure f;
  f.layers = "[" LINE(R"(,"mapping":{"x":{"field":"x"},"y":{"field":"y"},"series":{"field":"s"}},"style":{"markerSize":4})") "]";
  f.numbers = {{"x", {0, 0, 100, 100}}, {"y", {10, 20, 30, 40}}};
  f.strings = {{"s", {"b", "a", "b", "a"}}};
  const std::vector<DrawCommand> drawn = f.draw();
  ASSERT_EQ(drawn.size(), 4u);  // per series: its line, then its markers
  const auto& first = std::get<PolylineCommand>(drawn[0]);
  EXPECT_EQ(first.points, (Points{{0, 180}, {200, 140}}));
  EXPECT_EQ(first.color, (Rgba{0x1f, 0x77, 0xb4, 255}));
  EXPECT_EQ(std::get<MarkerBatch>(drawn[1]).positions, (Points{{0, 180}, {200, 140}}));
  EXPECT_EQ(std::get<MarkerBatch>(drawn[1]).fills, (std::vector<Rgba>{{0x1f, 0x77, 0xb4, 255}}));
  EXPECT_EQ(std::get<PolylineCommand>(drawn[2]).color, (Rgba{0xff, 0x7f, 0x0e, 255}));

  // With the mapping, 'b' is green and 'a' red, while the order still follows first appearance.
  // This layer sets no markerSize, so the commands are just the two lines.
  f.layers = "[" LINE(R"(,"mapping":{"x":{"field":"x"},"y":{"field":"y"},"series":{"field":"s",)"
                      R"("colorMapping-line":{"categories":["a","b"],"values":["#ff0000","#00ff00"]}}})") "]";
  const std::vector<DrawCommand> mapped = f.draw();
  EXPECT_EQ(std::get<PolylineCommand>(mapped[0]).color, (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(std::get<PolylineCommand>(mapped[1]).color, (Rgba{255, 0, 0, 255}));
}

// The inverted x sends 0 to pixel 200 and 100 to pixel 0. The secondary y axis runs 0 to 50, so y
// 25 lands at the middle, pixel 100.
TEST(LineLayer, FollowsInvertedAndSecondaryAxes) {
  Figure f;
  f.axes = R"("xAxis":{"visible":false,"min":0,"max":100,"invert":true},"yAxis":{"visible":false,"min":0,"max":100},)"
           R"("ySecondary":{"visible":false,"min":0,"max":50})";
  f.layers = "[" LINE(R"(,"axisData":{"x":"primary","y":"secondary"})") "]";
  f.numbers = {{"x", {0, 100}}, {"y", {0, 25}}};
  EXPECT_EQ(polylines(f.draw()), (std::vector<Points>{{{200, 200}, {0, 100}}}));
}

// Gaps take no part in the axis range; the finite values do.
TEST(LineLayer, DomainSkipsGaps) {
  // With padding 0, the finite x values give [10, 30] and y gives [0, 100]. Row 1 then sits at (0,
  // 200) and row 3 at (200, 0).
  Figure f;
  f.axes = R"("xAxis":{"visible":false},"yAxis":{"visible":false})";
  f.layers = "[" LINE(R"(,"config":{"domainPadding":0},"style":{"markerSize":4})") "]";
  f.numbers = {{"x", {NAN, 10, 20, 30}}, {"y", {5, 0, INFINITY, 100}}};
  const std::vector<DrawCommand> drawn = f.draw();
  ASSERT_EQ(drawn.size(), 1u);  // rows 1 and 3 are not neighbours: markers, no line
  EXPECT_EQ(std::get<MarkerBatch>(drawn[0]).positions, (Points{{0, 200}, {200, 0}}));
}

#define AREA(extra) R"({"type":"area","dataset":"d","mapping":{"x":{"field":"x"},"y":{"field":"y"}})" extra "}"

// The baseline 10 is pixel 180. The ring runs along the top edge left to right, then back along
// the baseline.
TEST(AreaLayer, FillsDownToTheBaselineOrY2) {
  Figure f;
  f.layers = "[" AREA(R"(,"config":{"baseline":10})") "]";
  f.numbers = {{"x", {0, 100}}, {"y", {50, 60}}};
  EXPECT_EQ(rings(f.draw()), (std::vector<Points>{{{0, 100}, {200, 80}, {200, 180}, {0, 180}}}));

  f.layers = "[" AREA(R"(,"mapping":{"x":{"field":"x"},"y":{"field":"y"},"y2":{"field":"lo"}})") "]";
  // Only row 0 keeps both y and y2, and one point makes no band.
  f.numbers["lo"] = {20, NAN};
  f.numbers["x"] = {0, 50};
  f.numbers["y"] = {50, 60};
  EXPECT_EQ(rings(f.draw()), std::vector<Points>{});  // the second row is a gap: no band is left
}

// Rows 0 and 1 form one band and rows 3 and 4 another. Fill opacity 0.5 becomes alpha 128.
TEST(AreaLayer, GapsSplitTheBandIntoRings) {
  Figure f;
  f.layers = "[" AREA(R"(,"style":{"strokeWidth":2,"fillOpacity":0.5,"fillColor":"#204060"})") "]";
  f.numbers = {{"x", {0, 25, 50, 75, 100}}, {"y", {50, 50, NAN, 25, 25}}};
  const std::vector<DrawCommand> drawn = f.draw();
  EXPECT_EQ(rings(drawn), (std::vector<Points>{{{0, 100}, {50, 100}, {50, 200}, {0, 200}},
                                               {{150, 150}, {200, 150}, {200, 200}, {150, 200}}}));
  EXPECT_EQ(std::get<FillPathCommand>(drawn[0]).fill, (Rgba{0x20, 0x40, 0x60, 128}));
  // The outline follows the top edge of each band.
  EXPECT_EQ(polylines(drawn), (std::vector<Points>{{{0, 100}, {50, 100}}, {{150, 150}, {200, 150}}}));
}

// 'a' is at the bottom, y 10 is pixel 180. 'b' adds 20 at x 0 and x 100, pixel 140, and 0 at x 50,
// pixel 180. Each ring lists its top edge and then its lower edge in reverse, with a point at
// every x.
TEST(AreaLayer, StacksSeriesInOrderOfFirstAppearance) {
  Figure f;
  f.layers = "[" AREA(R"(,"mapping":{"x":{"field":"x"},"y":{"field":"y"},"series":{"field":"s"}},)"
                      R"("config":{"stack":"stacked"})") "]";
  // Series b has no row at x = 50: it adds 0 there.
  f.numbers = {{"x", {0, 0, 50, 100, 100}}, {"y", {10, 20, 10, 10, 20}}};
  f.strings = {{"s", {"a", "b", "a", "a", "b"}}};
  EXPECT_EQ(rings(f.draw()),
            (std::vector<Points>{{{0, 180}, {100, 180}, {200, 180}, {200, 200}, {100, 200}, {0, 200}},
                                 {{0, 140}, {100, 180}, {200, 140}, {200, 180}, {100, 180}, {0, 180}}}));
}

// The lower edge is stepped as well, so its step at x 200 appears as a repeated (200, 200).
TEST(AreaLayer, StepModesShapeBothEdges) {
  Figure f;
  f.layers = "[" AREA(R"(,"style":{"interpolate":"step-after"})") "]";
  f.numbers = {{"x", {0, 100}}, {"y", {50, 25}}};
  EXPECT_EQ(rings(f.draw()), (std::vector<Points>{{{0, 100}, {200, 100}, {200, 150}, {200, 200}, {200, 200}, {0, 200}}}));
}

// mapping and extra are joined as literal text. A rule names a dataset only when it reads a field.
#define RULE(mapping, extra) R"({"type":"rule","mapping":)" mapping extra "}"

struct RuleCase {
  const char* name;
  std::string layer;
  std::vector<Points> lines;
  std::vector<RectF> spans;
};

class RuleLayer : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RuleLayer, DrawsLinesAcrossAndSpans) {
  const RuleCase& c = GetParam();
  Figure f;
  f.layers = "[" + c.layer + "]";
  // Column v maps to pixel rows 180 and 20.
  f.numbers = {{"v", {10, 90}}};
  const std::vector<DrawCommand> drawn = f.draw();
  EXPECT_EQ(polylines(drawn), c.lines);
  std::vector<RectF> spans;
  for (const DrawCommand& d : drawn)
    if (const auto* r = std::get_if<RectCommand>(&d)) spans.push_back(r->rect);
  EXPECT_EQ(spans, c.spans);
}

// Values 25 and 75 map to pixels 50 and 150. A span from x 25 to 75 is a full-height rectangle 100
// px wide at x 50. The y span 25 to 50 is pixels 150 to 100, a rectangle 50 px tall at y 100. The
// box from y 10 to 50 is pixels 180 to 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, RuleLayer,
    ::testing::Values(
        RuleCase{"vertical", RULE(R"({"x":{"values":[25,75]}})", ""), {{{50, 0}, {50, 200}}, {{150, 0}, {150, 200}}}, {}},
        RuleCase{"horizontal from a field", RULE(R"({"y":{"field":"v"}})", R"(,"dataset":"d")"),
                 {{{0, 180}, {200, 180}}, {{0, 20}, {200, 20}}}, {}},
        RuleCase{"both", RULE(R"({"x":{"values":[50]},"y":{"values":[50]}})", ""),
                 {{{100, 0}, {100, 200}}, {{0, 100}, {200, 100}}}, {}},
        RuleCase{"vertical span", RULE(R"({"x":{"values":[25]},"x2":{"values":[75]}})", ""), {}, {{50, 0, 100, 200}}},
        RuleCase{"horizontal span beside a line", RULE(R"({"x":{"values":[50]},"y":{"values":[25]},"y2":{"values":[50]}})", ""),
                 {{{100, 0}, {100, 200}}}, {{0, 100, 200, 50}}},
        RuleCase{"boxes", RULE(R"({"x":{"values":[0]},"x2":{"values":[50]},"y":{"field":"v"},"y2":{"values":[50]}})",
                               R"(,"dataset":"d")"),
                 {}, {{0, 100, 100, 80}}},
        RuleCase{"dashed", RULE(R"({"y":{"values":[50]}})", R"(,"style":{"dash":[100,50]})"),
                 {{{0, 100}, {100, 100}}, {{150, 100}, {200, 100}}}, {}}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& ch : name) ch = ch == ' ' ? '_' : ch;
      return name;
    });

// A rule takes part in the axis range unless its "domain" is false.
TEST(RuleLayer, ExtendsTheAxisDomain) {
  // The line alone spans y 0 to 10. The rule at 20 stretches the y range to [0, 20], so the line
  // ends at pixel 100 and the rule runs along the top.
  Figure f;
  f.axes = R"("xAxis":{"visible":false,"min":0,"max":100},"yAxis":{"visible":false})";
  f.numbers = {{"x", {0, 100}}, {"y", {0, 10}}};
  f.layers = "[" LINE(R"(,"config":{"domainPadding":0})") "," RULE(R"({"y":{"values":[20]}})", "") "]";
  EXPECT_EQ(polylines(f.draw()), (std::vector<Points>{{{0, 200}, {200, 100}}, {{0, 0}, {200, 0}}}));
  // Without the rule, y spans [0, 10] at 20 px per unit, so the rule at 20 lands at 200 - 400 =
  // -200, above the rectangle.
  f.layers = "[" LINE(R"(,"config":{"domainPadding":0})") "," RULE(R"({"y":{"values":[20]}})", R"(,"config":{"domain":false})") "]";
  EXPECT_EQ(polylines(f.draw()), (std::vector<Points>{{{0, 200}, {200, 0}}, {{0, -200}, {200, -200}}}));
}

// (50, 50) maps to (100, 100), and dx 4 and dy -6 move it to (104, 94). The box is 12 x 12.
// Centred, it starts at 104 - 6 = 98, and bottom-aligned its top is 94 - 12 = 82.
TEST(TextLayer, PlacesLabelsByAlignmentAndOffset) {
  Figure f;
  f.layers = R"([{"type":"text","dataset":"d","mapping":{"x":{"field":"x"},"y":{"field":"y"},"text":{"field":"t"}},)"
             R"("style":{"fontSize":10,"hAlign":"center","vAlign":"bottom","color":"#112233"},"config":{"dx":4,"dy":-6}}])";
  f.numbers = {{"x", {50, 20}}, {"y", {50, NAN}}};
  f.strings = {{"t", {"ab", "gap"}}};
  const std::vector<DrawCommand> drawn = f.draw();
  ASSERT_EQ(drawn.size(), 1u);  // the row without y has no place
  const auto& label = std::get<TextElement>(drawn[0]);
  EXPECT_EQ(label.text, "ab");
  EXPECT_EQ(label.box, (RectF{98, 82, 12, 12}));  // 2 x 0.6 x 10 wide, 1.2 x 10 high
  EXPECT_EQ(label.color, (Rgba{0x11, 0x22, 0x33, 255}));
}

TEST(TextLayer, FormatsNumbersAndEscapesTheClipOnRequest) {
  Figure f;
  f.layers = R"([{"type":"text","dataset":"d","mapping":{"x":{"field":"x"},"y":{"field":"y"},"text":{"field":"y"}},)"
             R"("config":{"format":"%.1f","clip":false}}])";
  f.numbers = {{"x", {50}}, {"y", {2.75}}};
  // Builds the pipeline by hand rather than through draw(), because draw() keeps only commands
  // inside the data clip and this label lies outside it.
  rapidjson::Document raw;
  const std::string text = f.templateText();
  raw.Parse(text.c_str(), text.size());
  const PlotSpec spec = compileTemplateToSpec(normalizeTemplate(raw));
  DatasetStore store;
  store.emplace(DatasetKey{"d", "x"}, DataView::over(f.numbers["x"].data(), 1, ColumnKind::number));
  store.emplace(DatasetKey{"d", "y"}, DataView::over(f.numbers["y"].data(), 1, ColumnKind::number));
  const Tarquell::testing::FakeTextEngine engine;
  const CommandList list = lowerPlotIR(resolvePlotIR(spec, buildBoundIR(spec, store), &engine));
  std::vector<std::string> kinds;
  for (const DrawCommand& c : list.commands) {
    if (std::holds_alternative<PushClipRect>(c)) kinds.push_back("push");
    if (std::holds_alternative<PopClipRect>(c)) kinds.push_back("pop");
    if (const auto* t = std::get_if<TextElement>(&c)) kinds.push_back(t->text);
  }
  // Panel clip, data clip, then out of the data clip for the label and back in.
  EXPECT_EQ(kinds, (std::vector<std::string>{"push", "push", "pop", "2.8", "push", "pop", "pop"}));
}

// One long text on every row is refused before anything is copied or hashed (10^5 copies of
// 10^6 bytes would be 100 GB), for labels and for series names alike.
TEST(TextLayer, LongLabelsAreRefusedBeforeCopying) {
  // Every row is a view of the same 1 MB string, so the column claims 100 GB without holding it.
  const std::string longText(1000000, 'x');
  const std::vector<std::string_view> rows(100000, longText);
  std::vector<double> x(rows.size(), 50.0);
  for (const bool asSeries : {false, true}) {
    Figure f;
    f.layers = asSeries ? "[" LINE(R"(,"mapping":{"x":{"field":"x"},"y":{"field":"x"},"series":{"field":"t"}})") "]"
                        : R"([{"type":"text","dataset":"d","mapping":{"x":{"field":"x"},"y":{"field":"x"},)"
                          R"("text":{"field":"t"}}}])";
    // The empty vectors only declare the columns in the schema. The real columns are the views
    // stored below.
    f.numbers = {{"x", {}}};
    f.strings = {{"t", {}}};
    rapidjson::Document raw;
    const std::string text = f.templateText();
    raw.Parse(text.c_str(), text.size());
    const PlotSpec spec = compileTemplateToSpec(normalizeTemplate(raw));
    DatasetStore store;
    store.emplace(DatasetKey{"d", "x"}, DataView::over(x.data(), x.size(), ColumnKind::number));
    store.emplace(DatasetKey{"d", "t"}, DataView::over(rows.data(), rows.size(), ColumnKind::string));
    const Tarquell::testing::FakeTextEngine engine;
    // Labels are limited to 10^7 bytes in total and series names to 10^9.
    const std::string message = asSeries ? "series field holds more than 1000000000 bytes at "
                                           "'panels[0].layers[0].mapping.series.field'"
                                         : "text layer labels hold more than 10000000 bytes at "
                                           "'panels[0].layers[0].mapping.text.field'";
    expectThrow<std::runtime_error>([&] { resolvePlotIR(spec, buildBoundIR(spec, store), &engine); },
                                    "resolvePlotIR: " + message);
  }
}

struct ErrorCase {
  const char* name;
  std::string layer;
  std::string message;
};

class LayerErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(LayerErrors, NameTheKeyPath) {
  Figure f;
  f.layers = "[" + GetParam().layer + "]";
  // Columns x, y and s have two rows each, and every case must fail with its message.
  f.numbers = {{"x", {0, 50}}, {"y", {0, 50}}};
  f.strings = {{"s", {"a", "b"}}};
  expectThrow<std::runtime_error>([&] { f.draw(); }, "resolvePlotIR: " + GetParam().message);
}

// A dash of 0.00001 px over a 200 px line would make about 2 * 10^7 dashes. Category 'b' in row 1
// has no entry in the series mapping.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayerErrors,
    ::testing::Values(
        ErrorCase{"negative dash", LINE(R"(,"style":{"dash":[3,-1]})"),
                  "dash lengths must be finite and >= 0 at 'panels[0].layers[0].style.dash[1]'"},
        ErrorCase{"zero dash", LINE(R"(,"style":{"dash":[0]})"),
                  "dash lengths must not all be 0 at 'panels[0].layers[0].style.dash'"},
        ErrorCase{"tiny dash", LINE(R"(,"style":{"dash":[0.00001]})"),
                  "dash pattern makes more than 1000000 dashes at 'panels[0].layers[0].style.dash'"},
        ErrorCase{"huge width", LINE(R"(,"style":{"strokeWidth":1e9})"),
                  "stroke width must be a number from 0 to 10000 at 'panels[0].layers[0].style.strokeWidth'"},
        ErrorCase{"interpolate", LINE(R"(,"style":{"interpolate":"spline"})"),
                  "unsupported interpolate 'spline' at 'panels[0].layers[0].style.interpolate'"},
        ErrorCase{"sort", LINE(R"(,"config":{"sort":"y"})"), "unsupported sort 'y' at 'panels[0].layers[0].config.sort'"},
        ErrorCase{"stack", AREA(R"(,"config":{"stack":"stream"})"),
                  "unsupported stack 'stream' at 'panels[0].layers[0].config.stack'"},
        ErrorCase{"fill opacity", AREA(R"(,"style":{"fillOpacity":2})"),
                  "fill opacity must be a number from 0 to 1 at 'panels[0].layers[0].style.fillOpacity'"},
        ErrorCase{"text format", R"({"type":"text","dataset":"d","mapping":{"x":{"field":"x"},"y":{"field":"y"},)"
                                 R"("text":{"field":"y"}},"config":{"format":"%s"}})",
                  "unsupported format '%s' at 'panels[0].layers[0].config.format'"},
        ErrorCase{"series mapping", LINE(R"(,"mapping":{"x":{"field":"x"},"y":{"field":"y"},"series":{"field":"s",)"
                                         R"("colorMapping-line":{"categories":["a"],"values":["#ffffff"]}}})"),
                  "value 'b' at row 1 does not match any string bin category at "
                  "'panels[0].layers[0].mapping.series.colorMapping-line'"}),
    [](const auto& info) {
      // Test names may not contain spaces, so the spaces become underscores.
      std::string name = info.param.name;
      for (char& ch : name) ch = ch == ' ' ? '_' : ch;
      return name;
    });

}  // namespace
