/*
 * Tests resolvePanel on the cell (24, 64, 1152, 712). It checks the panel frame and how padding
 * and the panel title shrink the space for axes and data. It also checks how far the data clip is
 * inset from visible axis lines, the drawing order of layers, which axis domain each layer uses,
 * and validation errors with their paths. The fixture builds a BoundIR from its PanelData for the
 * requested panel index and resolves with FakeTextEngine. dataRect recovers the data rectangle
 * from the drawn axis lines.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>

#include "Expect.h"
#include "FakeTextEngine.h"
#include "PanelData.h"
#include "resolve/Panel.h"

using namespace Tarquell;
using namespace Tarquell::testing;

namespace {

const RectF kCell{24, 64, 1152, 712};

class PanelTest : public ::testing::Test {
 protected:
  FakeTextEngine engine;
  PanelData data;

  ResolvedPanel resolve(std::uint32_t panelIndex = 0) {
    const BoundIR ir = data.boundIR(panelIndex);
    // The index is stamped on each bound layer and also passed to resolvePanel, where it appears
    // in error paths such as 'panels[2]'.
    return resolvePanel(data.panel, panelIndex, kCell, ir, indexBoundLayers(ir), &engine);
  }

  // The data rectangle, read back from the primary axis lines.
  static RectF dataRect(const ResolvedPanel& p) {
    // axes[0] is the x axis, running left to right along the data bottom; the y axis in axes[1]
    // gives the top through its second point.
    const PointF bottomLeft = p.axes[0].axisLine->points[0];
    const PointF bottomRight = p.axes[0].axisLine->points[1];
    const PointF topLeft = p.axes[1].axisLine->points[1];
    return {bottomLeft.x, topLeft.y, bottomRight.x - bottomLeft.x, bottomLeft.y - topLeft.y};
  }

  void hideAxes() {
    data.panel.xAxis.visible = false;
    data.panel.yAxis.visible = false;
  }
};

}  // namespace

TEST_F(PanelTest, FrameIsTheCell) {
  const ResolvedPanel p = resolve();
  EXPECT_EQ(p.frame.rect, kCell);
  EXPECT_EQ(p.clipRect, kCell);
  EXPECT_EQ(p.frame.fill, (Rgba{0xf8, 0xf8, 0xf8, 255}));
  EXPECT_EQ(p.frame.stroke, (Rgba{0xcc, 0xcc, 0xcc, 255}));
  EXPECT_EQ(p.frame.strokeWidth, 1.0f);
  EXPECT_FALSE(p.title.has_value());
  EXPECT_TRUE(p.layers.empty());
}

// Padding left 56, right 24, top 24, bottom 56: content (80, 88, 1072, 632). With the axes hidden
// the data clip rectangle is the axis area below the title.
TEST_F(PanelTest, PaddingAndTitleShapeTheAxisArea) {
  struct Case {
    const char* name;
    std::function<void(TextStyle&)> title;
    RectF clip;
    std::optional<RectF> titleBox;
  };
  const std::string longText(200, 'w');
  // "Panel" measures 48 x 24 and is centred at 80 + (1072 - 48) / 2 = 592; its height moves the
  // clip to 88 + 24 = 112. The 200-byte title is cut to the 1072 content width, and an explicit
  // width of 2000 is kept and centred at 80 + (1072 - 2000) / 2 = -384.
  const Case cases[] = {
      {"no title", [](TextStyle&) {}, {80, 88, 1072, 632}, {}},
      {"title reserves its height",
       [](TextStyle& t) {
         t.visible = true;
         t.text = "Panel";  // 48 x 24
       },
       {80, 112, 1072, 608}, RectF{592, 88, 48, 24}},
      {"title moved by box.y still reserves",
       [](TextStyle& t) {
         t.visible = true;
         t.text = "Panel";
         t.box.y = 500;
       },
       {80, 112, 1072, 608}, RectF{592, 500, 48, 24}},
      {"long title narrowed to the content",
       [&](TextStyle& t) {
         t.visible = true;
         t.text = longText;
       },
       {80, 112, 1072, 608}, RectF{80, 88, 1072, 24}},
      {"explicit width kept",
       [](TextStyle& t) {
         t.visible = true;
         t.text = "Panel";
         t.box.width = 2000;
       },
       {80, 112, 1072, 608}, RectF{-384, 88, 2000, 24}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data.panel = PanelSpec{};
    hideAxes();
    data.panel.padding = {56, 24, 24, 56};
    c.title(data.panel.title);
    const ResolvedPanel p = resolve();
    expectRect(p.dataClipRect, c.clip.x, c.clip.y, c.clip.width, c.clip.height);
    ASSERT_EQ(p.title.has_value(), c.titleBox.has_value());
    if (c.titleBox) expectRect(p.title->box, c.titleBox->x, c.titleBox->y, c.titleBox->width, c.titleBox->height);
  }
}

TEST_F(PanelTest, DataClipStartsInsideTheDrawnAxisLines) {
  ResolvedPanel p = resolve();
  RectF d = dataRect(p);
  // With only the x and y axes visible at their default width, the clip starts 0.5 px right of the
  // left line and ends 0.5 px above the bottom line; the top and right are not inset.
  expectRect(p.dataClipRect, d.x + 0.5f, d.y, d.width - 0.5f, d.height - 0.5f);

  for (AxisSpec* axis : {&data.panel.xAxis, &data.panel.yAxis, &data.panel.xSecondary, &data.panel.ySecondary}) {
    axis->visible = true;
    axis->lineWidth = 2;
  }
  p = resolve();
  d = dataRect(p);
  expectRect(p.dataClipRect, d.x + 1, d.y + 1, d.width - 2, d.height - 2);
  EXPECT_EQ(p.axes[2].ticks.size(), 5u);  // axes in the order xAxis, yAxis, xSecondary, ySecondary
  EXPECT_EQ(p.axes[2].title->text, "X");
  EXPECT_EQ(p.axes[3].title->text, "Y");
}

TEST_F(PanelTest, LayersAreDrawnByZIndexThenTemplateOrder) {
  const auto addLayer = [&](std::int32_t z, float opacity) {
    BoundLayer& b = data.addScatter({1, 2}, {3, 4});
    b.zIndex = z;
    b.opacity = opacity;
  };
  addLayer(1, 0.1f);
  addLayer(-1, 0.2f);
  addLayer(1, 0.3f);
  addLayer(0, 0.4f);
  data.panel.layers[3].visible = false;  // a hidden layer is not drawn even when bound
  data.panel.layers.emplace_back();      // a layer without a bound layer draws nothing

  const ResolvedPanel p = resolve();
  ASSERT_EQ(p.layers.size(), 3u);
  // Layers are sorted by zIndex, with ties kept in template order: z -1 (0.2) comes first, then
  // the two z 1 layers in order (0.1, 0.3). The hidden layer and the unbound layer are gone.
  EXPECT_EQ(p.layers[0].opacity, 0.2f);
  EXPECT_EQ(p.layers[1].opacity, 0.1f);
  EXPECT_EQ(p.layers[2].opacity, 0.3f);
  EXPECT_EQ(p.layers[0].zIndex, -1);
}

TEST_F(PanelTest, LayersUseTheDomainOfTheirSlot) {
  data.addScatter({2, 12}, {0, 1}).xRole = AxisRole::secondary;  // xSecondary stays hidden
  data.addHistogram({1, 2, 3}, HistogramDataAxis::y, 3).yRole = AxisRole::secondary;  // counts on xAxis
  const ResolvedPanel p = resolve();
  const RectF d = dataRect(p);
  ASSERT_EQ(p.layers.size(), 2u);
  const auto& scatter = std::get<ScatterSeries>(p.layers[0].series);
  const float x0 = scatter.batches.at(0).positions.at(0).x;
  EXPECT_NEAR(x0, d.x + d.width * float(0.5 / 11.0), 1e-2);  // 2 in (1.5, 12.5), not in (0, 1)
  const auto& bars = std::get<HistogramSeries>(p.layers[1].series).bars;
  // One bar per requested bin.
  EXPECT_EQ(bars.size(), 3u);
  EXPECT_TRUE(p.axes[2].gridLines.empty());  // hidden axes have no decorations
}

TEST_F(PanelTest, Failures) {
  struct Case {
    const char* name;
    std::function<void(PanelData&)> setup;
    std::string message;
  };
  const auto linesOnly = [](AxisSpec& a) {
    a.visible = true;
    a.tickLineVisible = false;
    a.tickLabel.visible = false;
    a.title.visible = false;
    a.lineWidth = 60;
  };
  // Every case resolves panel index 2, so messages name 'panels[2]'. Padding of 600 + 552 fills
  // the 1152 width exactly. The border case also sets a negative padding yet expects the colour
  // error, so colours are checked before padding.
  const Case cases[] = {
      {"negative padding", [](PanelData& d) { d.panel.padding.bottom = -1; },
       "resolvePlotIR: panel padding must be non-negative at 'panels[2]'"},
      {"padding fills the cell", [](PanelData& d) { d.panel.padding = {600, 552, 0, 0}; },
       "resolvePlotIR: panel padding leaves no content space at 'panels[2]'"},
      {"title fills the content",
       [](PanelData& d) {
         d.panel.title.visible = true;
         d.panel.title.box.height = 688;
       },
       "resolvePlotIR: panel title and padding leave no axis/data space at 'panels[2]'"},
      {"axis lines wider than the data",
       [&](PanelData& d) {
         d.panel.padding = {12, 12, 12, 600};  // content height 100
         linesOnly(d.panel.xAxis);
         linesOnly(d.panel.xSecondary);
       },
       "resolvePlotIR: axis line widths leave negative data clip size at 'panels[2]'"},
      {"background", [](PanelData& d) { d.panel.background = ""; },
       "resolvePlotIR: 'panels[2].background' color must not be empty"},
      {"border after background",
       [](PanelData& d) {
         d.panel.borderColor = "#ccc";
         d.panel.padding.left = -1;
       },
       "resolvePlotIR: 'panels[2].borderColor' color must be '#RRGGBB' or '#RRGGBBAA' (got '#ccc')"},
      {"unknown layer type",
       [](PanelData& d) {
         d.addScatter({1}, {1});
         d.panel.layers[0].type = "Pie";
       },
       "resolvePlotIR: unsupported layer type 'Pie' at 'panels[2].layers[0].type'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data = PanelData{};
    c.setup(data);
    expectRuntimeError([&] { resolve(2); }, c.message);
  }
}

TEST(PanelTitle, InvisibleTitleTakesNoSpace) {
  FakeTextEngine engine;
  // Returns the optional title element together with the height to reserve; a hidden title gives
  // no element and 0.
  const ResolvedTitle t = resolvePanelTitle(PanelSpec{}, {0, 0, 100, 100}, 0, &engine);
  EXPECT_FALSE(t.element.has_value());
  EXPECT_EQ(t.height, 0.0f);
}
