/*
 * Tests how measureLegend and placeLegend turn each legend element's icon keys into samples. A
 * line icon becomes a polyline across the icon box, a swatch becomes a filled rectangle, and
 * marker shapes become a marker batch whose outline applies only with a width. Legends sit at box
 * (100, 50) with no padding or gap, so sample coordinates read straight from that corner. The
 * tests also check that lowering splits a dashed sample into pieces and that bad keys report their
 * full path. Finally, applyLegendIcon must write a layer icon back into element keys that resolve
 * to the same colour.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeTextEngine.h"
#include "resolve/Legends.h"
#include "scene/LowerPlotIR.h"
#include "ExpectThrow.h"

using namespace Tarquell;
using namespace Tarquell::testing;

namespace {

// Fixing the corner and zeroing padding and gap puts the first element's icon box at (100, 50).
LegendSpec legendOf(std::vector<LegendElementSpec> elements) {
  LegendSpec legend;
  legend.visible = true;
  legend.box.x = 100;
  legend.box.y = 50;
  legend.padding = Padding::uniform(0);
  legend.gap = 0;
  legend.legendElements = std::move(elements);
  return legend;
}

// Only an icon: colour #102030, size 20 and a hidden label, so the row is as tall as the icon.
LegendElementSpec element(const char* shape) {
  LegendElementSpec e;
  e.iconShape = shape;
  e.iconColor = "#102030";
  e.iconSize = 20;
  e.label.visible = false;
  return e;
}

// Measures and places with legend index 0, so error paths read figure.legends[0]; the 1000 x 1000
// area leaves room for any sample here.
ResolvedLegend placed(const LegendSpec& legend) {
  FakeTextEngine engine;
  const MeasuredLegend measured = measureLegend(legend, 0, &engine);
  return placeLegend(legend, measured, RectF{0, 0, 1000, 1000}, 0);
}

TEST(LegendIcons, LineSampleCrossesTheIconBoxAtItsMiddle) {
  LegendElementSpec line = element("line");
  line.iconLineWidth = 3;
  line.iconDash = {4, 2};
  line.iconBox.width = 30;
  const ResolvedLegend legend = placed(legendOf({line}));
  ASSERT_EQ(legend.lines.size(), 1u);
  EXPECT_TRUE(legend.icons.empty());
  const auto& sample = std::get<PolylineCommand>(legend.lines[0].commands.at(0));
  // The icon box is 30 wide and 20 high from the size, so the sample runs from x 100 to 130 at y
  // 50 + 10 = 60.
  EXPECT_EQ(sample.points, (std::vector<PointF>{{100, 60}, {130, 60}}));
  EXPECT_EQ(sample.color, (Rgba{0x10, 0x20, 0x30, 255}));
  EXPECT_EQ(sample.width, 3.0f);
  EXPECT_EQ(legend.lines[0].dash, (std::vector<float>{4, 2}));

  // Lowered, the dashes are the line's pieces.
  PlotIR plot;
  plot.legends = {legend};
  const CommandList list = lowerPlotIR(plot);
  ASSERT_EQ(list.commands.size(), 6u);  // frame and five dashes over 30 pixels
  // Dashes of 4 on and 2 off start every 6 px (0, 6, 12, 18, 24), giving five pieces; the first
  // covers x 100 to 104.
  EXPECT_EQ(std::get<PolylineCommand>(list.commands[1]).points, (std::vector<PointF>{{100, 60}, {104, 60}}));
}

TEST(LegendIcons, SwatchFillsTheIconBoxWithItsOutline) {
  LegendElementSpec swatch = element("swatch");
  swatch.iconBox.width = 30;
  swatch.iconStrokeColor = "#ff0000";
  swatch.iconStrokeWidth = 2;
  const ResolvedLegend legend = placed(legendOf({swatch}));
  ASSERT_EQ(legend.swatches.size(), 1u);
  // The swatch covers the whole icon box, 30 wide and 20 high from the size.
  EXPECT_EQ(legend.swatches[0].rect, (RectF{100, 50, 30, 20}));
  EXPECT_EQ(legend.swatches[0].fill, (Rgba{0x10, 0x20, 0x30, 255}));
  EXPECT_EQ(legend.swatches[0].stroke, (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(legend.swatches[0].strokeWidth, 2.0f);
}

TEST(LegendIcons, MarkerOutlineOnlyWhenItHasAWidth) {
  LegendElementSpec plain = element("circle"), outlined = element("diamond");
  outlined.iconStrokeColor = "#ff0000";
  outlined.iconStrokeWidth = 1.5f;
  const ResolvedLegend legend = placed(legendOf({plain, outlined}));
  ASSERT_EQ(legend.icons.size(), 2u);
  EXPECT_EQ(legend.icons[0].stroke, (Rgba{0x10, 0x20, 0x30, 255}));  // as before outlines existed
  EXPECT_EQ(legend.icons[0].strokeWidth, 0.0f);
  EXPECT_EQ(legend.icons[1].shape, MarkerShape::diamond);
  EXPECT_EQ(legend.icons[1].stroke, (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(legend.icons[1].strokeWidth, 1.5f);
}

TEST(LegendIcons, BadIconKeysNameTheirPath) {
  const auto placedWith = [](auto edit) {
    LegendElementSpec e = element("line");
    edit(e);
    // Returns a callable that places the edited legend, so expectThrow sees errors raised while
    // measuring or placing.
    return [legend = legendOf({e})] { placed(legend); };
  };
  const std::string at = "'figure.legends[0].legendElements[0].";
  expectThrow<std::runtime_error>(placedWith([](auto& e) { e.iconDash = {1, -1}; }),
                                  "resolvePlotIR: dash lengths must be finite and >= 0 at " + at + "iconDash[1]'");
  expectThrow<std::runtime_error>(placedWith([](auto& e) { e.iconDash = {0, 0}; }),
                                  "resolvePlotIR: dash lengths must not all be 0 at " + at + "iconDash'");
  expectThrow<std::runtime_error>(placedWith([](auto& e) { e.iconLineWidth = -1; }),
                                  "resolvePlotIR: stroke width must be a number from 0 to 10000 at " + at +
                                      "iconLineWidth'");
  expectThrow<std::runtime_error>(placedWith([](auto& e) { e.iconShape = "blob"; }),
                                  "resolvePlotIR: unsupported marker shape 'blob' at " + at + "iconShape'");
}

// A layer's icon written into an element pictures the layer the same way.
TEST(LegendIcons, LayerIconsWriteBackIntoElements) {
  LegendIcon line;
  line.kind = LegendIconKind::line;
  line.stroke = Rgba{1, 2, 3, 255};
  line.strokeWidth = 2.5f;
  line.dash = {3, 1};
  LegendElementSpec e = element("square");
  // Replaces the square shape with the line icon's kind, stroke colour, width and dash.
  applyLegendIcon(line, e);
  EXPECT_EQ(e.iconShape, "line");
  // The colour is written as lowercase #RRGGBBAA; placing the element below reads it back as
  // Rgba{1, 2, 3, 255}.
  EXPECT_EQ(e.iconColor, "#010203ff");
  EXPECT_EQ(e.iconLineWidth, 2.5f);
  EXPECT_EQ(e.iconDash, (std::vector<float>{3, 1}));
  const ResolvedLegend legend = placed(legendOf({e}));
  ASSERT_EQ(legend.lines.size(), 1u);
  EXPECT_EQ(std::get<PolylineCommand>(legend.lines[0].commands[0]).color, (Rgba{1, 2, 3, 255}));
}

}  // namespace
