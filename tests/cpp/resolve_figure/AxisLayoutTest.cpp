/*
 * Tests axis layout with a fake text engine whose metrics are simple multiples of font size. The
 * pure helpers come first: tick placement, minor ticks, tick values and label formatting. Then the
 * data rectangle that is left once every axis decoration has taken its room, and buildAxis output
 * for each side of that rectangle. The expected coordinates are hand-derived sums of tick length,
 * gap, label size, half line width and title size, so a change to any of these shifts several
 * cases at once.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Expect.h"
#include "FakeTextEngine.h"
#include "resolve/AxisLayout.h"

using namespace Tarquell;
using Tarquell::testing::FakeTextEngine;

using Tarquell::testing::expectPoint;
using Tarquell::testing::expectRect;
using Tarquell::testing::expectRuntimeError;

namespace {
// Coordinates are compared with the shared pixel tolerance, because the sums such as 36 + 45.7 are
// not exact in float.
constexpr float kTol = Tarquell::testing::kPixelTolerance;
}  // namespace

TEST(TickPositions, EvenlySpacedInsideTheTickWidth) {
  // Each case gives the axis length, the tick line width, the tick count and the offsets the ticks
  // should sit at.
  struct Case {
    float length, tickWidth;
    std::uint32_t count;
    std::vector<float> expected;
  };
  // Ticks are inset by half the tick width and spread evenly over what remains. For example, with
  // 400 and 1 the inset is 0.5, the span 399 and the step 399 / 4 = 99.75, giving 0.5, 100.25 and
  // so on. A single tick sits at the centre, and zero ticks give an empty list.
  const Case cases[] = {
      {400, 1, 5, {0.5f, 100.25f, 200, 299.75f, 399.5f}},
      {400, 1, 1, {200}},
      {400, 0, 3, {0, 200, 400}},
      {400, -2, 2, {0, 400}},          // a negative width gives no inset
      {0.5f, 1, 2, {0.25f, 0.25f}},    // inset beyond the axis: both ends meet in the middle
      {400, 1, 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tickPositions(c.length, c.tickWidth, c.count), c.expected) << c.length << " " << c.count;
  }
}

TEST(TickPositions, MinorTicksSplitEachInterval) {
  const std::vector<float> major{0.5f, 100.25f, 200, 299.75f, 399.5f};
  // With one minor tick per interval, each lands on the midpoint of its interval, e.g. (0.5 +
  // 100.25) / 2 = 50.375. With n per interval, the interval is cut into n + 1 parts, so {0, 30}
  // with 2 gives 10 and 20.
  EXPECT_EQ(minorTickPositions(major, 1), (std::vector<float>{50.375f, 150.125f, 249.875f, 349.625f}));
  EXPECT_EQ(minorTickPositions({0, 30}, 2), (std::vector<float>{10, 20}));
  // No minor ticks are asked for, and a single major tick has no interval to split, so both yield
  // nothing.
  EXPECT_TRUE(minorTickPositions(major, 0).empty());
  EXPECT_TRUE(minorTickPositions({5}, 3).empty());
}

TEST(TickLabels, SixSignificantDigits) {
  const AxisSpec axis;
  // The expected texts keep six significant digits and switch to an exponent form past that.
  // Negative zero prints as "0", and 0.1 + 0.2 rounds back to "0.3".
  const std::pair<double, const char*> cases[] = {
      {0.0, "0"},           {-0.0, "0"},         {250000.0, "250000"}, {1e6, "1e+06"},
      {123456.7, "123457"}, {1234567.0, "1.23457e+06"}, {0.0001, "0.0001"}, {0.00001, "1e-05"},
      {-1.0, "-1"},         {0.1 + 0.2, "0.3"},  {-2.5e-7, "-2.5e-07"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(formatTickLabel(value, axis, "panels[0].xAxis"), text) << value;
}

TEST(TickLabels, ValuesFollowTheDomainAndItsDirection) {
  // Builds the label texts for n ticks across domain d, with inversion passed straight to
  // tickValue.
  const auto labels = [](AxisDomain d, std::uint32_t n, bool invert) {
    AxisSpec axis;
    std::vector<std::string> out;
    for (std::uint32_t i = 0; i < n; ++i) out.push_back(formatTickLabel(tickValue(i, n, d, invert), axis, "a"));
    return out;
  };
  EXPECT_EQ(labels({0, 1000000}, 5, false), (std::vector<std::string>{"0", "250000", "500000", "750000", "1e+06"}));
  EXPECT_EQ(labels({-1, 1}, 3, false), (std::vector<std::string>{"-1", "0", "1"}));
  // A lone tick takes the domain midpoint, (2 + 4) / 2 = 3.
  EXPECT_EQ(labels({2, 4}, 1, false), (std::vector<std::string>{"3"}));
  // Inversion reverses the order: the first tick gets the domain max.
  EXPECT_EQ(labels({0, 10}, 3, true), (std::vector<std::string>{"10", "5", "0"}));
}

TEST(TickLabels, FormatIsAutoOrAPattern) {
  AxisSpec axis;
  // Case and surrounding whitespace are ignored for "auto", and an empty or blank format also
  // means auto.
  for (const char* accepted : {"auto", "AUTO ", "", " \t"}) {
    axis.tickLabelFormat = accepted;
    EXPECT_EQ(formatTickLabel(1.5, axis, "panels[0].yAxis"), "1.5");
  }
  axis.tickLabelFormat = "%.2f";
  EXPECT_EQ(formatTickLabel(1.5, axis, "panels[0].yAxis"), "1.50");
  // Each refused format maps to the exact message, including the field path built from the axis
  // path passed in. " auto%d%d" shows that only a whole "auto" is special. Precision is capped at
  // 30 and width at 64.
  const std::pair<const char*, const char*> refused[] = {
      {"%s", "resolvePlotIR: unsupported tick label format '%s' at 'panels[0].yAxis.tickLabelFormat'"},
      {" auto%d%d", "resolvePlotIR: unsupported tick label format ' auto%d%d' at 'panels[0].yAxis.tickLabelFormat'"},
      {"%.1000f", "resolvePlotIR: tick label format precision exceeds the limit of 30 at "
                  "'panels[0].yAxis.tickLabelFormat'"},
      {"%100d", "resolvePlotIR: tick label format width exceeds the limit of 64 at 'panels[0].yAxis.tickLabelFormat'"},
  };
  for (const auto& [format, message] : refused) {
    axis.tickLabelFormat = format;
    expectRuntimeError([&] { formatTickLabel(1.5, axis, "panels[0].yAxis"); }, message);
  }
}

// Default panel in the default cell: axis area (36, 76, 1128, 688). Tick labels "0" .. "1" at
// 12 px are 14.4 high and up to 28.8 wide ("0.25"); the titles "X" and "Y" are 8.4 x 20.
class DataRectTest : public ::testing::Test {
 protected:
  // Returns the same sizes every run, so the hand-derived expectations below stay fixed.
  FakeTextEngine engine;
  PanelSpec panel;
  // All four domains are zero-initialised. The labels quoted in the class comment come from the
  // default tick values.
  std::array<AxisDomain, 4> domains{};
  RectF area{36, 76, 1128, 688};
};

// Left margin 45.7 gives x = 36 + 45.7 = 81.7. The width is 1128 - 45.7 - 3.1 = 1079.2. The top is
// 76 + 6.7 = 82.7, and the height is 688 - 6.7 - 42.9 = 638.4.
TEST_F(DataRectTest, LeavesRoomForEveryDecoration) {
  struct Case {
    const char* name;
    std::function<void(PanelSpec&)> edit;
    float titleHeight;
    RectF expected;
  };
  // A panel title of height 10 covers the 6.7 top overhang, so the top stays at 76 and only the
  // bottom 42.9 is taken: 688 - 42.9 = 645.1. A visible secondary x axis likewise replaces the
  // overhang with its own 42.9 on top: 76 + 42.9 = 118.9.
  const Case cases[] = {
      // left: tick 6 + gap 2 + widest label 28.8 + half line 0.5 + title 8.4 = 45.7;
      // bottom: 6 + 2 + 14.4 + 0.5 + 20 = 42.9; right and top: half a label overhang 3.1 / 6.7.
      {"defaults", [](PanelSpec&) {}, 0, {81.7f, 82.7f, 1079.2f, 638.4f}},
      {"y title hidden", [](PanelSpec& p) { p.yAxis.title.visible = false; }, 0, {72.8f, 82.7f, 1088.1f, 638.4f}},
      {"x title hidden", [](PanelSpec& p) { p.xAxis.title.visible = false; }, 0, {81.7f, 82.7f, 1079.2f, 658.9f}},
      {"overhang under the panel title", [](PanelSpec&) {}, 10, {81.7f, 76, 1079.2f, 645.1f}},
      {"secondary x visible",
       [](PanelSpec& p) { p.xSecondary.visible = true; }, 0, {81.7f, 118.9f, 1079.2f, 602.2f}},
      {"all axes hidden",
       [](PanelSpec& p) { p.xAxis.visible = p.yAxis.visible = false; }, 0, {36, 76, 1128, 688}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case edits a copy, so the fixture panel stays at its defaults for the next case.
    PanelSpec p = panel;
    c.edit(p);
    expectRect(resolveDataRect(p, 0, domains, area, c.titleHeight, &engine), c.expected.x, c.expected.y,
               c.expected.width, c.expected.height);
  }
}

TEST_F(DataRectTest, FailsWhenNothingIsLeft) {
  // A 40-wide area cannot hold the 45.7 left margin alone. The panel index 3 appears in the error
  // path.
  expectRuntimeError([&] { resolveDataRect(panel, 3, domains, {0, 0, 40, 400}, 0, &engine); },
                     "resolvePlotIR: axis decorations leave no data space at 'panels[3]'");
}

TEST_F(DataRectTest, MeasureReportsOverhangsAndThickness) {
  // Thickness is the bottom sum 6 + 2 + 14.4 + 0.5 + 20 = 42.9. The overhang is half the widest of
  // the end labels, 28.8 / 2 of "0.25"… but here it is 3.1 on both ends, since it comes from the
  // first and last labels.
  const AxisExtent x = measureAxis(panel.xAxis, true, {0, 1}, 400, &engine, "panels[0].xAxis");
  EXPECT_NEAR(x.thickness, 42.9f, kTol);
  EXPECT_NEAR(x.startOverhang, 3.1f, kTol);
  EXPECT_NEAR(x.endOverhang, 3.1f, kTol);
  // The secondary x axis is hidden by default and takes no room at all.
  const AxisExtent hidden = measureAxis(panel.xSecondary, true, {0, 1}, 400, &engine, "panels[0].xSecondary");
  EXPECT_EQ(hidden.thickness + hidden.startOverhang + hidden.endOverhang, 0.0f);
}

// Data rectangle (100, 50, 400, 300); tick offsets 0.5 .. 399.5 along x and 0.5 .. 299.5 along y.
TEST(BuildAxis, PlacesLinesLabelsAndTitleOutsideTheDataRect) {
  struct Case {
    const char* name;
    bool isX, isSecondary;
    PointF lineFrom, lineTo, tickFrom, tickTo, gridTo, label0, title;
  };
  // For xAxis, label "0" is 7.2 wide and centred on 100.5, so x = 96.9 and y = 350 + 6 + 2 = 358.
  // The title y is 358 + 14.4 + 0.5 = 372.9. For yAxis, the label x is 94 - 2 - 7.2 = 84.8,
  // centred on 349.5 by half of 14.4. The title x is 94 - 2 - 28.8 - 0.5 - 8.4 = 54.3. The
  // secondary sides mirror these outward, e.g. 506 + 2 = 508.
  const Case cases[] = {
      {"xAxis", true, false, {100, 350}, {500, 350}, {100.5f, 350}, {100.5f, 356}, {100.5f, 50}, {96.9f, 358},
       {295.8f, 372.9f}},
      {"yAxis", false, false, {100, 350}, {100, 50}, {100, 349.5f}, {94, 349.5f}, {500, 349.5f}, {84.8f, 342.3f},
       {54.3f, 190}},
      {"xSecondary", true, true, {100, 50}, {500, 50}, {100.5f, 50}, {100.5f, 44}, {100.5f, 350}, {96.9f, 27.6f},
       {295.8f, 7.1f}},
      {"ySecondary", false, true, {500, 350}, {500, 50}, {500, 349.5f}, {506, 349.5f}, {100, 349.5f},
       {508, 342.3f}, {537.3f, 190}},
  };
  FakeTextEngine engine;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The side comes only from isSecondary. The defaults are the plain x or y ones.
    AxisSpec axis = c.isX ? AxisSpec::xDefaults(true) : AxisSpec::yDefaults(true);
    const ResolvedAxis a = buildAxis(axis, c.isX, c.isSecondary, {100, 50, 400, 300}, {0, 1}, &engine, "a");
    ASSERT_TRUE(a.axisLine.has_value());
    expectPoint(a.axisLine->points.at(0), c.lineFrom.x, c.lineFrom.y);
    expectPoint(a.axisLine->points.at(1), c.lineTo.x, c.lineTo.y);
    EXPECT_EQ(a.axisLine->color, (Rgba{0x66, 0x66, 0x66, 255}));
    ASSERT_EQ(a.ticks.size(), 5u);
    expectPoint(a.ticks[0].points.at(0), c.tickFrom.x, c.tickFrom.y);
    expectPoint(a.ticks[0].points.at(1), c.tickTo.x, c.tickTo.y);
    ASSERT_EQ(a.gridLines.size(), 5u);
    expectPoint(a.gridLines[0].points.at(0), c.tickFrom.x, c.tickFrom.y);
    expectPoint(a.gridLines[0].points.at(1), c.gridTo.x, c.gridTo.y);
    EXPECT_EQ(a.gridLines[0].color, (Rgba{0xe0, 0xe0, 0xe0, 255}));
    ASSERT_EQ(a.tickLabels.size(), 5u);
    EXPECT_EQ(a.tickLabels[0].text, "0");
    EXPECT_EQ(a.tickLabels[1].text, "0.25");
    expectPoint({a.tickLabels[0].box.x, a.tickLabels[0].box.y}, c.label0.x, c.label0.y);
    ASSERT_TRUE(a.title.has_value());
    expectPoint({a.title->box.x, a.title->box.y}, c.title.x, c.title.y);
    // Both ticks and grid lines must use butt caps and bevel joins.
    for (const auto* lines : {&a.ticks, &a.gridLines}) {
      for (const PolylineCommand& l : *lines) {
        EXPECT_EQ(l.cap, LineCap::butt);
        EXPECT_EQ(l.join, LineJoin::bevel);
      }
    }
  }
}

TEST(BuildAxis, OptionalPieces) {
  FakeTextEngine engine;
  const RectF d{100, 50, 400, 300};

  AxisSpec axis = AxisSpec::xDefaults(true);
  axis.invert = true;
  axis.showMinorTicks = true;
  axis.minorTickCount = 1;
  // The domain {0, 10} is inverted, so the leftmost label reads 10.
  ResolvedAxis a = buildAxis(axis, true, false, d, {0, 10}, &engine, "a");
  EXPECT_EQ(a.tickLabels.front().text, "10");  // leftmost label of an inverted axis
  ASSERT_EQ(a.ticks.size(), 9u);               // 5 major, then 4 half-length minor
  // The first minor tick is the midpoint of 100.5 and 200.25. It is half the major length: 3
  // instead of 6.
  expectPoint(a.ticks[5].points[0], 150.375f, 350);
  expectPoint(a.ticks[5].points[1], 150.375f, 353);

  axis.tickLineVisible = false;
  axis.grid = false;
  axis.axisLineVisible = false;
  a = buildAxis(axis, true, false, d, {0, 10}, &engine, "a");
  EXPECT_TRUE(a.ticks.empty());
  EXPECT_TRUE(a.gridLines.empty());
  EXPECT_FALSE(a.axisLine.has_value());
  // With tick lines hidden the label starts 2 below the line instead of 8. It is centred as 100.5
  // - 14.4 / 2 = 93.3.
  expectPoint({a.tickLabels[0].box.x, a.tickLabels[0].box.y}, 93.3f, 352);  // label "10" is 14.4 wide

  axis.tickLabel.visible = false;
  // An explicit title x is kept as given. With no labels and no ticks the title y falls back to
  // the axis line at 350.
  axis.title.box.x = 7;
  a = buildAxis(axis, true, false, d, {0, 10}, &engine, "a");
  EXPECT_TRUE(a.tickLabels.empty());
  ASSERT_TRUE(a.title.has_value());
  expectPoint({a.title->box.x, a.title->box.y}, 7, 350);

  axis.visible = false;
  a = buildAxis(axis, true, false, d, {0, 10}, &engine, "a");
  // A hidden axis produces no title even though one is configured.
  EXPECT_FALSE(a.title.has_value());
}

TEST(BuildAxis, RejectsBadSettingsOnlyOnVisibleAxes) {
  struct Case {
    std::function<void(AxisSpec&)> edit;
    std::string message;
    // When false, the error comes only from buildAxis. Colour parsing happens there and not in
    // measureAxis.
    bool measured;  // also reported while measuring
  };
  const Case cases[] = {
      {[](AxisSpec& a) { a.scale = "Log2"; }, "resolvePlotIR: unsupported axis scale 'Log2' at 'panels[0].xAxis.scale'",
       true},
      {[](AxisSpec& a) { a.tickLength = -1; },
       "resolvePlotIR: negative axis widths/lengths are not allowed at 'panels[0].xAxis'", true},
      {[](AxisSpec& a) { a.gridWidth = -0.5f; },
       "resolvePlotIR: negative axis widths/lengths are not allowed at 'panels[0].xAxis'", true},
      {[](AxisSpec& a) { a.tickLabelFormat = "%.2s"; },
       "resolvePlotIR: unsupported tick label format '%.2s' at 'panels[0].xAxis.tickLabelFormat'", true},
      {[](AxisSpec& a) { a.tickLabel.fontFamily = "Negative"; },
       "resolvePlotIR: measured tick label size is negative at 'panels[0].xAxis'", true},
      {[](AxisSpec& a) {
         // The grid colour is validated even while the grid is off.
         a.grid = false;
         a.gridColor = "e0e0e0";
       },
       "resolvePlotIR: 'panels[0].xAxis.gridColor' color must start with '#'", false},
      {[](AxisSpec& a) {
         // Both colours are bad, and the line colour's error is the one reported.
         a.lineColor = "#12";
         a.tickColor = "#zz0000";
       },
       "resolvePlotIR: 'panels[0].xAxis.lineColor' color must be '#RRGGBB' or '#RRGGBBAA' (got '#12')", false},
  };
  FakeTextEngine engine;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    AxisSpec axis = AxisSpec::xDefaults(true);
    c.edit(axis);
    expectRuntimeError([&] { buildAxis(axis, true, false, {0, 0, 400, 300}, {0, 1}, &engine, "panels[0].xAxis"); },
                       c.message);
    if (c.measured) {
      expectRuntimeError([&] { measureAxis(axis, true, {0, 1}, 400, &engine, "panels[0].xAxis"); }, c.message);
    }
    // Once the axis is hidden, none of the bad settings is checked by either function.
    axis.visible = false;
    EXPECT_NO_THROW(buildAxis(axis, true, false, {0, 0, 400, 300}, {0, 1}, &engine, "panels[0].xAxis"));
    EXPECT_NO_THROW(measureAxis(axis, true, {0, 1}, 400, &engine, "panels[0].xAxis"));
  }

  // A bad format is only noticed when a label is made.
  AxisSpec axis = AxisSpec::xDefaults(true);
  axis.tickLabelFormat = "%.2f";
  axis.tickCount = 0;
  EXPECT_NO_THROW(buildAxis(axis, true, false, {0, 0, 400, 300}, {0, 1}, &engine, "panels[0].xAxis"));
}

// Major ticks beyond 10000, or more than 100000 minor ticks that would be drawn, fail
// before any tick is made, in measuring and in building alike; counts at the limits pass.
TEST(BuildAxis, TickCountsAreLimited) {
  struct Case {
    const char* name;
    std::function<void(AxisSpec&)> edit;
    std::string message;  // empty: accepted, making `ticks` tick lines
    std::size_t ticks = 0;
  };
  // Returns an edit that shows minorTickCount minor ticks per interval between tickCount major
  // ticks.
  const auto minor = [](std::uint32_t ticks, std::uint32_t perInterval) {
    return [=](AxisSpec& a) {
      a.tickCount = ticks;
      a.showMinorTicks = true;
      a.minorTickCount = perInterval;
    };
  };
  const std::string tickLimit = "resolvePlotIR: tickCount exceeds the limit of 10000 at 'panels[0].xAxis.tickCount'";
  const std::string minorLimit =
      "resolvePlotIR: minor ticks exceed the limit of 100000 at 'panels[0].xAxis.minorTickCount'";
  // Drawn minor ticks are (ticks - 1) × per interval. For example, 9999 × 11 = 109989 fails, while
  // 9999 × 10 = 99990 passes, giving 10000 + 99990 lines. Products near 4e9 × 4 must be refused
  // rather than wrap in 32 bits. One major tick has no interval, so any per-interval count draws
  // nothing. The major limit holds even with every tick part hidden, but the minor limit applies
  // only to minor ticks actually drawn. A negative width is reported before the count limit.
  const Case cases[] = {
      {"tickCount 10001", [](AxisSpec& a) { a.tickCount = 10001; }, tickLimit, 0},
      {"tickCount 4e9", [](AxisSpec& a) { a.tickCount = 4000000000u; }, tickLimit, 0},
      {"tickCount 4e9 with hidden ticks and labels",
       [](AxisSpec& a) {
         a.tickCount = 4000000000u;
         a.tickLineVisible = false;
         a.tickLabel.visible = false;
         a.grid = false;
       },
       tickLimit, 0},
      {"width error first",
       [](AxisSpec& a) {
         a.tickCount = 10001;
         a.tickWidth = -1;
       },
       "resolvePlotIR: negative axis widths/lengths are not allowed at 'panels[0].xAxis'", 0},
      {"11 x 9999 minor ticks", minor(10000, 11), minorLimit, 0},
      {"4e9 x 4 minor ticks", minor(5, 4000000000u), minorLimit, 0},
      {"10000 ticks, 10 x 9999 minor ticks", minor(10000, 10), "", 10000 + 99990},
      {"4e9 minor ticks per interval, one major tick", minor(1, 4000000000u), "", 1},
      {"minor ticks not shown",
       [&](AxisSpec& a) {
         minor(5, 4000000000u)(a);
         a.showMinorTicks = false;
       },
       "", 5},
      {"tick lines hidden",
       [&](AxisSpec& a) {
         minor(5, 4000000000u)(a);
         a.tickLineVisible = false;
       },
       "", 0},
  };
  FakeTextEngine engine;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AxisSpec axis = AxisSpec::xDefaults(true);
    c.edit(axis);
    const auto build = [&] {
      return buildAxis(axis, true, false, {0, 0, 400, 300}, {0, 1}, &engine, "panels[0].xAxis");
    };
    const auto measure = [&] { return measureAxis(axis, true, {0, 1}, 400, &engine, "panels[0].xAxis"); };
    if (c.message.empty()) {
      EXPECT_NO_THROW(measure());
      EXPECT_EQ(build().ticks.size(), c.ticks);
    } else {
      expectRuntimeError(measure, c.message);
      expectRuntimeError(build, c.message);
    }
    // A hidden axis skips every limit too.
    axis.visible = false;
    EXPECT_NO_THROW(build());
  }
}
