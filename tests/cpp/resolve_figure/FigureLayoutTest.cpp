/*
 * Checks how resolvePlotIR lays out a whole figure from a PlotSpec: its size and background, the
 * title box, legend stacks beside or over the panels, the panel grid, the validation errors with
 * their exact messages, and sizes at the limits. It ends with the draw-command sequence
 * lowerPlotIR makes from the default figure. Each test edits the fixture's spec, usually starting
 * from emptyTemplateSpec, and calls resolve, which measures text with FakeTextEngine. The expected
 * numbers follow a 1200 x 800 figure whose content is (24, 24, 1152, 752). Below a 40 px title,
 * that leaves a panel area of (24, 64, 1152, 712).
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "Expect.h"
#include "FakeTextEngine.h"
#include "resolve/ResolvePlot.h"
#include "scene/LowerPlotIR.h"

using namespace Tarquell;
using namespace Tarquell::testing;

namespace {

// What compiling the template {} gives: the defaults plus one hidden legend and one panel.
PlotSpec emptyTemplateSpec() {
  PlotSpec spec;
  spec.figure.legends.emplace_back();
  spec.panels.emplace_back();
  return spec;
}

// Builds a visible legend whose box size is given directly, so its frame is known without
// measuring elements. overlay decides whether it takes a column from the panels or is drawn over
// them, and placement picks its stack.
LegendSpec sizedLegend(float width, float height, bool overlay, LegendPlacement placement) {
  LegendSpec legend;
  legend.visible = true;
  legend.overlay = overlay;
  legend.placement = placement;
  legend.box.width = width;
  legend.box.height = height;
  return legend;
}

// One spec is shared by all steps of a test; looping tests reset it with emptyTemplateSpec before
// each case so that edits from an earlier case do not carry over.
class FigureTest : public ::testing::Test {
 protected:
  FakeTextEngine engine;
  PlotSpec spec = emptyTemplateSpec();
  BoundIR bound;

  // Resolves with an empty BoundIR, so there is no bound data and only layout and validation are
  // exercised.
  PlotIR resolve() { return resolvePlotIR(spec, bound, &engine); }
};

}  // namespace

TEST_F(FigureTest, ContentRectangleAndPanelArea) {
  PlotIR plot = resolve();
  EXPECT_EQ(plot.width, 1200u);
  EXPECT_EQ(plot.height, 800u);
  EXPECT_EQ(plot.background, (Rgba{255, 255, 255, 255}));
  EXPECT_TRUE(plot.legends.empty());
  ASSERT_EQ(plot.panels.size(), 1u);
  // The panel cell is the content below the title: y = 24 + 40 = 64, height 752 - 40 = 712, width
  // 1200 - 2 x 24 = 1152.
  expectRect(plot.panels[0].clipRect, 24, 64, 1152, 712);
  ASSERT_TRUE(plot.title.has_value());
  EXPECT_EQ(plot.title->text, "Untitled Plot");
  // Width 13 x 14.4 = 187.2; centring in the 1152 content gives x = 24 + (1152 - 187.2) / 2 =
  // 506.4.
  expectRect(plot.title->box, 506.4f, 24, 187.2f, 40);  // 13 bytes at 24 px, centred

  spec.figure.title.visible = false;
  plot = resolve();
  EXPECT_FALSE(plot.title.has_value());
  // A hidden title reserves no height, so the panel takes the whole content height: 712 + 40 =
  // 752.
  expectRect(plot.panels[0].clipRect, 24, 24, 1152, 752);
}

TEST_F(FigureTest, TitlePlacement) {
  struct Case {
    const char* name;
    FigureTitlePlacement placement;
    std::function<void(TextStyle&)> edit;
    RectF box;
  };
  // For a 200 px title, right gives 24 + 1152 - 200 = 976 and center gives 24 + (1152 - 200) / 2 =
  // 500. 100 'w' bytes measure 1440 and are cut to the 1152 content width. An explicit width of
  // 2000 is kept and centred at 24 + (1152 - 2000) / 2 = -400, and an explicit x and y replace the
  // placement.
  const Case cases[] = {
      {"right", FigureTitlePlacement::right, [](TextStyle& t) { t.box.width = 200; }, {976, 24, 200, 40}},
      {"left", FigureTitlePlacement::left, [](TextStyle& t) { t.box.width = 200; }, {24, 24, 200, 40}},
      {"center", FigureTitlePlacement::center, [](TextStyle& t) { t.box.width = 200; }, {500, 24, 200, 40}},
      {"long title narrowed", FigureTitlePlacement::center, [](TextStyle& t) { t.text = std::string(100, 'w'); },
       {24, 24, 1152, 40}},
      {"explicit width kept", FigureTitlePlacement::center, [](TextStyle& t) { t.box.width = 2000; },
       {-400, 24, 2000, 40}},
      {"explicit position",
       FigureTitlePlacement::right,
       [](TextStyle& t) {
         t.box.width = 200;
         t.box.x = 5;
         t.box.y = 300;
       },
       {5, 300, 200, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    spec = emptyTemplateSpec();
    spec.figure.titlePlacement = c.placement;
    c.edit(spec.figure.title);
    const PlotIR plot = resolve();
    expectRect(plot.title->box, c.box.x, c.box.y, c.box.width, c.box.height);
    expectRect(plot.panels[0].clipRect, 24, 64, 1152, 712);  // the title height is reserved wherever it is
  }
}

TEST_F(FigureTest, LegendsStackInTheirGroups) {
  struct Case {
    const char* name;
    std::vector<LegendSpec> legends;
    RectF panelCell;
    std::vector<RectF> frames;  // in template order of the placed legends
  };
  // Legends are right-aligned to x 1176. A non-overlay legend takes a column from the panels (1152
  // - 150 = 1002), while an overlay legend leaves them full width. Stacks grow down from 64, are
  // centred as a block ((712 - 100) / 2 + 64 = 370) or end at 776 (776 - 60 = 716). Overlay
  // legends align to the panel area left by the column: 24 + 1052 - 100 = 976.
  const Case cases[] = {
      {"non-overlay column",
       {sizedLegend(150, 60, false, LegendPlacement::top)},
       {24, 64, 1002, 712},
       {{1026, 64, 150, 60}}},
      {"overlay right-aligned over the panels",
       {sizedLegend(100, 50, true, LegendPlacement::top)},
       {24, 64, 1152, 712},
       {{1076, 64, 100, 50}}},
      {"top stack",
       {sizedLegend(100, 60, true, LegendPlacement::top), sizedLegend(80, 40, true, LegendPlacement::top)},
       {24, 64, 1152, 712},
       {{1076, 64, 100, 60}, {1096, 124, 80, 40}}},
      {"center stack",
       {sizedLegend(100, 60, true, LegendPlacement::center), sizedLegend(100, 40, true, LegendPlacement::center)},
       {24, 64, 1152, 712},
       {{1076, 370, 100, 60}, {1076, 430, 100, 40}}},
      {"bottom stack; placed in template order",
       {sizedLegend(100, 60, true, LegendPlacement::bottom), sizedLegend(100, 40, true, LegendPlacement::top)},
       {24, 64, 1152, 712},
       {{1076, 716, 100, 60}, {1076, 64, 100, 40}}},
      {"groups stack apart",
       {sizedLegend(100, 60, false, LegendPlacement::top), sizedLegend(100, 40, true, LegendPlacement::top)},
       {24, 64, 1052, 712},
       {{1076, 64, 100, 60}, {976, 64, 100, 40}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    spec = emptyTemplateSpec();
    // Appended after the template's hidden legend, which is not placed, so the placed legends
    // match the expected frames by index.
    spec.figure.legends.insert(spec.figure.legends.end(), c.legends.begin(), c.legends.end());
    const PlotIR plot = resolve();
    // at(0) fails the case cleanly if no panel comes back.
    expectRect(plot.panels.at(0).clipRect, c.panelCell.x, c.panelCell.y, c.panelCell.width, c.panelCell.height);
    ASSERT_EQ(plot.legends.size(), c.frames.size());
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      const RectF& f = c.frames[i];
      expectRect(plot.legends[i].frame.rect, f.x, f.y, f.width, f.height);
    }
  }
}

TEST_F(FigureTest, LegendsThatAreNotPlaced) {
  LegendSpec empty;
  empty.visible = true;
  empty.padding = {0, 0, 0, 0};  // height 0: nothing to place
  LegendSpec hidden = sizedLegend(-5, 50, true, LegendPlacement::top);
  hidden.visible = false;  // never measured, so its bad width is not reported
  spec.figure.legends = {empty, hidden};
  EXPECT_TRUE(resolve().legends.empty());

  // Explicit y positions let a stack exceed its area.
  LegendSpec a = sizedLegend(100, 400, true, LegendPlacement::bottom), b = a;
  // Both legends have an explicit y, so together they may need 800 px of the 712 px area without
  // an error; the Failures case where one legend lacks box.y does fail.
  a.box.y = 10;
  b.box.y = 20;
  spec.figure.legends = {a, b};
  const PlotIR plot = resolve();
  ASSERT_EQ(plot.legends.size(), 2u);
  // The explicit y becomes the frame's y unchanged.
  EXPECT_EQ(plot.legends[1].frame.rect.y, 20);
}

// Label "Ab" at 24 px is 28.8 x 40 (its box height); icons are 24; padding 8, gap 12.
TEST_F(FigureTest, LegendElementsAreLaidOutInsideTheBox) {
  LegendSpec legend;
  legend.visible = true;
  legend.legendElements.resize(3);
  legend.legendElements[0].label.text = "Ab";
  legend.legendElements[1].label.visible = false;
  legend.legendElements[2].label.text = "Ab";
  legend.legendElements[2].iconBox.x = 10;
  legend.legendElements[2].label.box.x = 7;
  spec.figure.legends = {legend};

  const PlotIR plot = resolve();
  ASSERT_EQ(plot.legends.size(), 1u);
  // The frame is right-aligned at 1176 - 80.8 = 1095.2. Each row is as tall as the taller of its
  // label and icon, so the row without a label is 24 high, and a hidden label adds no width.
  const ResolvedLegend& l = plot.legends[0];
  // width 28.8 + 12 + 24 + 16; height 40 + 24 + 40 + 2 x 12 + 16
  expectRect(l.frame.rect, 1095.2f, 64, 80.8f, 144);
  EXPECT_EQ(l.frame.fill, (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(l.frame.stroke, (Rgba{0xcc, 0xcc, 0xcc, 255}));
  EXPECT_EQ(l.frame.strokeWidth, 0.0f);

  ASSERT_EQ(l.icons.size(), 3u);
  // Every element gets an icon, but only visible labels give a label box, so there are three icons
  // and two labels.
  ASSERT_EQ(l.labels.size(), 2u);
  // Icon centre x: 1095.2 + 8 padding = 1103.2, plus half the 24 px icon gives 1115.2; y is the
  // row top plus half the row, 72 + 20 = 92.
  expectPoint(l.icons[0].positions.at(0), 1115.2f, 92);  // row 0 starts at y 72, 40 high
  expectPoint(l.icons[1].positions.at(0), 1115.2f, 136);  // row 1 at 124, 24 high
  expectPoint(l.icons[2].positions.at(0), 22, 180);       // row 2 at 160; explicit x is absolute
  // The label follows the icon and the 12 px gap: 1103.2 + 24 + 12 = 1139.2. An explicit label x
  // of 7 is used as is, like the icon's 10 + 12 = 22.
  expectRect(l.labels[0].box, 1139.2f, 72, 28.8f, 40);
  expectRect(l.labels[1].box, 7, 160, 28.8f, 40);
  const MarkerBatch& icon = l.icons[0];
  // An element with no icon keys gets a square of size 24, filled and stroked in one colour, with
  // a zero outline width.
  EXPECT_EQ(icon.shape, MarkerShape::square);
  EXPECT_EQ(icon.fills, (std::vector<Rgba>{{0x0d, 0x37, 0xf0, 0xff}}));
  EXPECT_EQ(icon.stroke, (Rgba{0x0d, 0x37, 0xf0, 0xff}));
  EXPECT_EQ(icon.sizes, (std::vector<float>{24}));
  EXPECT_EQ(icon.strokeWidth, 0.0f);
}

TEST_F(FigureTest, PanelGrid) {
  struct Case {
    const char* name;
    std::uint32_t rows, cols, panels;
    std::vector<bool> visible;
    std::vector<RectF> cells;
  };
  // Three columns share 1152 minus two 16 px gaps: w3 = 1120 / 3 ≈ 373.333. Each next column
  // starts one gap and one width further right.
  const float w3 = (1152.0f - 32.0f) / 3.0f;
  // 2 x 2 cells are (1152 - 16) / 2 = 568 wide and (712 - 16) / 2 = 348 high, with the second row
  // at 64 + 348 + 16 = 428. Panels beyond rows x cols are dropped. A hidden panel gives no entry
  // but keeps its cell, so the third panel stays in column three.
  const Case cases[] = {
      {"1 x 3", 1, 3, 3, {}, {{24, 64, w3, 712}, {24 + 16 + w3, 64, w3, 712}, {24 + 2 * (16 + w3), 64, w3, 712}}},
      {"2 x 2 with three panels", 2, 2, 3, {}, {{24, 64, 568, 348}, {608, 64, 568, 348}, {24, 428, 568, 348}}},
      {"1 x 1 with three panels", 1, 1, 3, {}, {{24, 64, 1152, 712}}},
      {"hidden panel keeps its cell", 1, 3, 3, {true, false, true},
       {{24, 64, w3, 712}, {24 + 2 * (16 + w3), 64, w3, 712}}},
  };
  // Pins the second column's x at 24 + 16 + 373.333 = 413.333.
  EXPECT_NEAR(24 + 16 + w3, 413.333f, 1e-3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    spec = emptyTemplateSpec();
    spec.layout.rows = c.rows;
    spec.layout.cols = c.cols;
    spec.panels.resize(c.panels);
    // Panels past the end of the visible list keep their default visibility.
    for (std::size_t i = 0; i < c.visible.size(); ++i) spec.panels[i].visible = c.visible[i];
    const PlotIR plot = resolve();
    ASSERT_EQ(plot.panels.size(), c.cells.size());
    for (std::size_t i = 0; i < c.cells.size(); ++i) {
      expectRect(plot.panels[i].clipRect, c.cells[i].x, c.cells[i].y, c.cells[i].width, c.cells[i].height);
    }
  }

  // Gap checks run per visible panel only.
  spec = emptyTemplateSpec();
  spec.panels[0].visible = false;
  spec.layout.gap = -1;
  EXPECT_TRUE(resolve().panels.empty());
}

TEST_F(FigureTest, Failures) {
  struct Case {
    const char* name;
    std::function<void(PlotSpec&)> edit;
    std::string message;
  };
  // Makes the template's first legend visible with one element and returns that element for the
  // case to edit; the message paths then start at figure.legends[0].legendElements[0].
  const auto element = [](PlotSpec& s) -> LegendElementSpec& {
    s.figure.legends[0].visible = true;
    s.figure.legends[0].legendElements.resize(1);
    return s.figure.legends[0].legendElements[0];
  };
  // Several cases fix the order of checks: icon colour before shape, the pixel limit before the
  // background colour, and zero rows before the rows x cols limit. Others fill a space exactly:
  // padding 600 + 600 = 1200, title 752 = the content height, and with 3 columns two 576 gaps take
  // all 1152.
  const Case cases[] = {
      {"background", [](PlotSpec& s) { s.figure.background = "white"; },
       "resolvePlotIR: 'figure.background' color must start with '#'"},
      {"negative padding", [](PlotSpec& s) { s.figure.padding.top = -1; },
       "resolvePlotIR: figure padding must be non-negative"},
      {"padding fills the width", [](PlotSpec& s) { s.figure.padding = {600, 600, 0, 0}; },
       "resolvePlotIR: figure padding leaves no usable space"},
      {"zero width",
       [](PlotSpec& s) {
         s.figure.width = 0;
         s.figure.padding = {0, 0, 0, 0};
       },
       "resolvePlotIR: figure padding leaves no usable space"},
      {"title fills the content", [](PlotSpec& s) { s.figure.title.box.height = 752; },
       "resolvePlotIR: figure title and padding leave no panel layout space"},
      {"icon size", [&](PlotSpec& s) { element(s).iconSize = -1; },
       "resolvePlotIR: 'figure.legends[0].legendElements[0].iconSize' must be non-negative"},
      {"label gap", [&](PlotSpec& s) { element(s).labelGap = -1; },
       "resolvePlotIR: 'figure.legends[0].legendElements[0].labelGap' must be non-negative"},
      {"icon box", [&](PlotSpec& s) { element(s).iconBox.height = -1; },
       "resolvePlotIR: 'figure.legends[0].legendElements[0].iconBox' width/height must be non-negative"},
      {"icon colour before shape",
       [&](PlotSpec& s) {
         element(s).iconColor = "#12345";
         element(s).iconShape = "star";
       },
       "resolvePlotIR: 'figure.legends[0].legendElements[0].iconColor' color must be '#RRGGBB' or '#RRGGBBAA' "
       "(got '#12345')"},
      {"icon shape", [&](PlotSpec& s) { element(s).iconShape = "star"; },
       "resolvePlotIR: unsupported marker shape 'star' at 'figure.legends[0].legendElements[0].iconShape'"},
      {"legend padding",
       [](PlotSpec& s) {
         s.figure.legends.push_back(sizedLegend(10, 10, true, LegendPlacement::top));
         s.figure.legends[1].padding.right = -1;
       },
       "resolvePlotIR: legend padding and gap must be non-negative at 'figure.legends[1]'"},
      {"legend gap",
       [](PlotSpec& s) {
         s.figure.legends[0].visible = true;
         s.figure.legends[0].gap = -1;
       },
       "resolvePlotIR: legend padding and gap must be non-negative at 'figure.legends[0]'"},
      {"legend size", [](PlotSpec& s) { s.figure.legends = {sizedLegend(-5, 10, true, LegendPlacement::top)}; },
       "resolvePlotIR: legend box width/height must be non-negative"},
      {"legend column", [](PlotSpec& s) { s.figure.legends = {sizedLegend(1152, 10, false, LegendPlacement::top)}; },
       "resolvePlotIR: non-overlay legends leave no panel layout width"},
      {"stack too tall",
       [](PlotSpec& s) {
         LegendSpec a = sizedLegend(100, 400, true, LegendPlacement::bottom), b = a;
         a.box.y = 10;  // one legend without box.y is enough to fail
         s.figure.legends = {a, b};
       },
       "resolvePlotIR: stacked legends exceed their vertical placement area"},
      {"legend too wide", [](PlotSpec& s) { s.figure.legends = {sizedLegend(1153, 10, true, LegendPlacement::top)}; },
       "resolvePlotIR: legend width exceeds its horizontal placement area"},
      {"legend border",
       [](PlotSpec& s) {
         s.figure.legends = {sizedLegend(10, 10, true, LegendPlacement::top)};
         s.figure.legends[0].borderColor = "#cccccg";
       },
       "resolvePlotIR: 'figure.legends[0].borderColor' has invalid color '#cccccg'"},
      {"figure too large, before its background",
       [](PlotSpec& s) {
         s.figure.width = 60000;
         s.figure.height = 60000;
         s.figure.background = "white";
       },
       "resolvePlotIR: figure of 60000 x 60000 pixels exceeds the limit of 134217728 pixels at 'figure'"},
      {"figure size product beyond 32 bits",
       [](PlotSpec& s) {
         // (2^32 - 1)^2 wraps to 1 in 32-bit arithmetic and would pass such a product check; the
         // expected error shows the size is compared without that wrap.
         s.figure.width = 4294967295u;
         s.figure.height = 4294967295u;
       },
       "resolvePlotIR: figure of 4294967295 x 4294967295 pixels exceeds the limit of 134217728 pixels at 'figure'"},
      {"one pixel over", [](PlotSpec& s) { s.figure.height = 134217729; s.figure.width = 1; },
       "resolvePlotIR: figure of 1 x 134217729 pixels exceeds the limit of 134217728 pixels at 'figure'"},
      {"zero rows", [](PlotSpec& s) { s.layout.rows = 0; },
       "resolvePlotIR: layout rows/cols must be greater than zero"},
      {"zero rows before the grid limit",
       [](PlotSpec& s) {
         s.layout.rows = 0;
         s.layout.cols = 100000;
       },
       "resolvePlotIR: layout rows/cols must be greater than zero"},
      {"grid too large",
       [](PlotSpec& s) {
         s.layout.rows = 100000;
         s.layout.cols = 100000;
       },
       "resolvePlotIR: layout rows x cols exceeds the limit of 10000 at 'layout'"},
      {"grid too large without panels",
       [](PlotSpec& s) {
         // The grid limit is checked even with no panels, so 10001 x 1 still fails.
         s.layout.rows = 10001;
         s.panels.clear();
       },
       "resolvePlotIR: layout rows x cols exceeds the limit of 10000 at 'layout'"},
      {"zero cols without panels",
       [](PlotSpec& s) {
         s.layout.cols = 0;
         s.panels.clear();
       },
       "resolvePlotIR: layout rows/cols must be greater than zero"},
      {"negative gap", [](PlotSpec& s) { s.layout.gap = -1; }, "resolvePlotIR: layout gap must be non-negative"},
      {"gaps too large",
       [](PlotSpec& s) {
         s.layout.cols = 3;
         s.layout.gap = 576;
       },
       "resolvePlotIR: panel gaps leave no positive panel layout space"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset first, so each case fails only from its own edit.
    spec = emptyTemplateSpec();
    c.edit(spec);
    expectRuntimeError([&] { resolve(); }, c.message);
  }
}

TEST_F(FigureTest, SizesAtTheLimitsAreAccepted) {
  // Both limits are met exactly and accepted: 16384 x 8192 = 134217728 pixels and 100 x 100 =
  // 10000 cells.
  spec.figure.width = 16384;
  spec.figure.height = 8192;  // 2^27 pixels
  spec.layout.rows = 100;
  spec.layout.cols = 100;
  spec.panels[0].xAxis.visible = false;  // axes would not fit a cell of 100 x 100
  spec.panels[0].yAxis.visible = false;
  const PlotIR ir = resolve();
  EXPECT_EQ(ir.width, 16384u);
  // With one panel in the spec, the 100 x 100 grid yields only one cell.
  EXPECT_EQ(ir.panels.size(), 1u);
}

TEST_F(FigureTest, EmptyTemplateLowersToFortyCommands) {
  using K = CommandKind;
  // Index map: 0 clip push, 1 rect, 2–11 grid lines, 12–13 axis lines, 14–23 ticks, 24–33 tick
  // labels, 34–35 axis titles, 36 push, 37 and 38 pops, 39 the figure title.
  std::vector<K> expected{K::pushClipRect, K::rect};
  expected.insert(expected.end(), 10, K::polyline);  // grid lines
  expected.insert(expected.end(), 2, K::polyline);   // axis lines
  expected.insert(expected.end(), 10, K::polyline);  // ticks
  expected.insert(expected.end(), 12, K::text);      // tick labels, then the axis titles
  expected.insert(expected.end(), {K::pushClipRect, K::popClipRect, K::popClipRect, K::text});

  const CommandList list = lowerPlotIR(resolve());
  EXPECT_EQ(list.width, 1200u);
  EXPECT_EQ(list.height, 800u);
  std::vector<K> kinds;
  for (const DrawCommand& c : list.commands) kinds.push_back(commandKind(c));
  EXPECT_EQ(kinds, expected);
  ASSERT_EQ(list.commands.size(), 40u);
  EXPECT_EQ(std::get<TextElement>(list.commands[24]).text, "0");  // first x tick label
  EXPECT_EQ(std::get<TextElement>(list.commands[34]).text, "X");
  EXPECT_EQ(std::get<TextElement>(list.commands[35]).text, "Y");
  EXPECT_EQ(std::get<TextElement>(list.commands[39]).text, "Untitled Plot");
}
