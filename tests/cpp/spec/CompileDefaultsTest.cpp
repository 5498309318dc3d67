// What a template that omits keys compiles to: the built-in defaults of the spec records and
// the default panel, layer, legend and legend element the compiler inserts.
#include <gtest/gtest.h>

#include <optional>

#include "CompileTestSupport.h"

using namespace Tarquell;
using namespace Tarquell::testing;

namespace {

// Holds the expected values of the fields in which text styles of different roles differ; every
// other TextStyle field is checked against one shared default in expectText. boxHeight is empty
// where the role has no default box height.
struct TextDefaults {
  bool visible;
  const char* text;
  float fontSize;
  int fontWeight;
  const char* color;
  const char* hAlign;
  const char* vAlign;
  std::optional<float> boxHeight;
};

// Each constant is the compiled default of one text role. The legend label repeats the figure
// title's text, size, weight and box height, but centres vertically.
const TextDefaults kFigureTitle{true, "Untitled Plot", 24, 700, "#111111", "left", "top", 40.0f};
const TextDefaults kPanelTitle{false, "", 16, 400, "#111111", "left", "top", 24.0f};
const TextDefaults kXAxisTitle{true, "X", 14, 400, "#222222", "left", "top", 20.0f};
const TextDefaults kYAxisTitle{true, "Y", 14, 500, "#222222", "center", "middle", 20.0f};
const TextDefaults kTickLabel{true, "", 12, 400, "#333333", "left", "top", std::nullopt};
const TextDefaults kLegendLabel{true, "Untitled Plot", 24, 700, "#111111", "left", "middle", 40.0f};

void expectUnsetBox(const BoxSpec& box) {
  EXPECT_FALSE(box.x.has_value());
  EXPECT_FALSE(box.y.has_value());
  EXPECT_FALSE(box.width.has_value());
  EXPECT_FALSE(box.height.has_value());
}

void expectPadding(const Padding& p, float left, float right, float top, float bottom) {
  EXPECT_EQ(p.left, left);
  EXPECT_EQ(p.right, right);
  EXPECT_EQ(p.top, top);
  EXPECT_EQ(p.bottom, bottom);
}

// Fields outside TextDefaults must match for every role: font family, style, overflow, clipping,
// orientation, wrapping and both size modes, with x, y and width of the box unset.
void expectText(const TextStyle& s, const TextDefaults& d) {
  EXPECT_EQ(s.visible, d.visible);
  EXPECT_EQ(s.text, d.text);
  EXPECT_EQ(s.fontFamily, "Default");
  EXPECT_EQ(s.fontSize, d.fontSize);
  EXPECT_EQ(s.fontWeight, d.fontWeight);
  EXPECT_EQ(s.fontStyle, "normal");
  EXPECT_EQ(s.color, d.color);
  EXPECT_EQ(s.overflow, "clip");
  EXPECT_TRUE(s.clip);
  EXPECT_EQ(s.hAlign, d.hAlign);
  EXPECT_EQ(s.vAlign, d.vAlign);
  EXPECT_EQ(s.orientation, TextOrientation::horizontal);
  EXPECT_EQ(s.wrapMode, TextWrapMode::none);
  EXPECT_EQ(s.widthMode, TextBoxSizeMode::autoSize);
  EXPECT_EQ(s.heightMode, TextBoxSizeMode::autoSize);
  EXPECT_FALSE(s.box.x.has_value());
  EXPECT_FALSE(s.box.y.has_value());
  EXPECT_FALSE(s.box.width.has_value());
  // Compares optional with optional, so an expected nullopt requires the height to be unset as
  // well, not merely zero.
  EXPECT_EQ(s.box.height, d.boxHeight);
}

// Primary and secondary axes share every default except visibility and, through the title
// argument, their title style. The tick label style is the same on all four.
void expectAxis(const AxisSpec& a, bool visible, const TextDefaults& title) {
  EXPECT_EQ(a.visible, visible);
  EXPECT_TRUE(a.axisLineVisible);
  EXPECT_TRUE(a.tickLineVisible);
  {
    SCOPED_TRACE("axis title");
    expectText(a.title, title);
  }
  EXPECT_EQ(a.titlePosition, AxisTitlePosition::center);
  EXPECT_EQ(a.scale, "linear");
  EXPECT_FALSE(a.min.has_value());
  EXPECT_FALSE(a.max.has_value());
  EXPECT_FALSE(a.invert);
  EXPECT_TRUE(a.grid);
  EXPECT_EQ(a.gridColor, "#e0e0e0");
  EXPECT_EQ(a.gridWidth, 1.0f);
  EXPECT_EQ(a.lineColor, "#666666");
  EXPECT_EQ(a.lineWidth, 1.0f);
  EXPECT_EQ(a.tickColor, "#666666");
  EXPECT_EQ(a.tickWidth, 1.0f);
  EXPECT_EQ(a.tickLength, 6.0f);
  EXPECT_EQ(a.tickCount, 5u);
  EXPECT_EQ(a.tickMode, TickMode::uniform);
  EXPECT_TRUE(a.tickValues.empty());
  EXPECT_EQ(a.tickValueGap, 2.0f);
  EXPECT_EQ(a.tickLabelFormat, "auto");
  {
    SCOPED_TRACE("tick label");
    expectText(a.tickLabel, kTickLabel);
  }
  EXPECT_FALSE(a.showMinorTicks);
  EXPECT_EQ(a.minorTickCount, 0u);
}

// Checks a panel as the compiler fills it when no key is given. Every inserted or empty panel
// carries this same id, not one numbered by its position.
void expectDefaultPanel(const PanelSpec& p) {
  EXPECT_EQ(p.id, "panel_1");
  EXPECT_TRUE(p.visible);
  EXPECT_EQ(p.background, "#f8f8f8");
  EXPECT_EQ(p.borderColor, "#cccccc");
  EXPECT_EQ(p.borderWidth, 1.0f);
  expectPadding(p.padding, 12, 12, 12, 12);  // not the 56/24/24/56 of the completed template
  EXPECT_TRUE(p.clipContent);
  expectText(p.title, kPanelTitle);
  {
    SCOPED_TRACE("xAxis");
    expectAxis(p.xAxis, true, kXAxisTitle);
  }
  {
    SCOPED_TRACE("yAxis");
    expectAxis(p.yAxis, true, kYAxisTitle);
  }
  {
    SCOPED_TRACE("xSecondary");
    expectAxis(p.xSecondary, false, kXAxisTitle);
  }
  {
    SCOPED_TRACE("ySecondary");
    expectAxis(p.ySecondary, false, kYAxisTitle);
  }
}

// Color mappings of both layer kinds default to bins with no categories or values. They differ
// only in their end colors, which the caller passes in.
void expectColorMapping(const ColorMapping& m, const char* minValue, const char* maxValue) {
  EXPECT_EQ(m.type, "bins");
  EXPECT_TRUE(m.categories.empty());
  EXPECT_TRUE(m.values.empty());
  EXPECT_EQ(m.minValue, minValue);
  EXPECT_EQ(m.maxValue, maxValue);
}

// One LayerSpec holds the scatter and the histogram parts side by side whatever its type, so a
// default layer is checked in both parts.
void expectDefaultLayer(const LayerSpec& l) {
  EXPECT_EQ(l.id, "layer_1");
  EXPECT_EQ(l.type, "scatter");
  EXPECT_TRUE(l.visible);
  EXPECT_EQ(l.opacity, 1.0f);
  EXPECT_EQ(l.zIndex, 0);
  EXPECT_EQ(l.dataset, "");
  EXPECT_EQ(l.axisData.x, AxisRole::primary);
  EXPECT_EQ(l.axisData.y, AxisRole::primary);

  const ScatterMapping& sm = l.scatterMapping;
  EXPECT_EQ(sm.x.field, "");
  EXPECT_EQ(sm.y.field, "");
  EXPECT_EQ(sm.color.field, "");
  expectColorMapping(sm.color.mapping, "#150353ff", "#f3f717ff");
  EXPECT_EQ(sm.size.field, "");
  // The size mapping defaults to a contiguous range from 3 to 12, unlike the bins type of the
  // color mappings.
  EXPECT_EQ(sm.size.mapping.type, "contiguous");
  EXPECT_TRUE(sm.size.mapping.categories.empty());
  EXPECT_TRUE(sm.size.mapping.values.empty());
  EXPECT_EQ(sm.size.mapping.minValue, 3.0f);
  EXPECT_EQ(sm.size.mapping.maxValue, 12.0f);
  EXPECT_EQ(sm.label.field, "");
  EXPECT_TRUE(sm.label.mapping.categories.empty());
  EXPECT_TRUE(sm.label.mapping.values.empty());

  EXPECT_EQ(l.scatterStyle.markerShape, "circle");
  EXPECT_EQ(l.scatterStyle.fillColor, "#3366cc");
  EXPECT_EQ(l.scatterStyle.strokeColor, "#1f3f7f");
  EXPECT_EQ(l.scatterStyle.strokeWidth, 0.0f);
  EXPECT_EQ(l.scatterStyle.markerSize, 12.0f);
  EXPECT_FALSE(l.scatterStats.showMeanPoint);
  EXPECT_EQ(l.scatterStats.meanPointShape, "diamond");
  EXPECT_EQ(l.scatterStats.meanPointColor, "#ff6633");
  EXPECT_EQ(l.scatterStats.meanPointStrokeColor, "#aa3311");
  EXPECT_EQ(l.scatterStats.meanPointStrokeWidth, 1.0f);
  EXPECT_EQ(l.scatterStats.meanPointSize, 10.0f);
  EXPECT_EQ(l.scatterConfig.jitterX, 0.0f);
  EXPECT_EQ(l.scatterConfig.jitterY, 0.0f);
  EXPECT_EQ(l.scatterConfig.domainPadding, 0.05f);

  EXPECT_EQ(l.histogramMapping.data.field, "");
  EXPECT_EQ(l.histogramMapping.data.axis, HistogramDataAxis::x);
  EXPECT_EQ(l.histogramMapping.color.field, "");
  expectColorMapping(l.histogramMapping.color.mapping, "#3355aaff", "#88aaffff");
  EXPECT_EQ(l.histogramStyle.fillColor, "#88aaffb4");
  EXPECT_EQ(l.histogramStyle.strokeColor, "#3355aa");
  EXPECT_EQ(l.histogramStyle.strokeWidth, 1.0f);
  EXPECT_FALSE(l.histogramStats.showMeanLine);
  EXPECT_EQ(l.histogramStats.meanLineColor, "#ff6633");
  EXPECT_EQ(l.histogramStats.meanLineWidth, 2.0f);
  EXPECT_FALSE(l.histogramStats.showMedianLine);
  EXPECT_EQ(l.histogramStats.medianLineColor, "#33aa66");
  EXPECT_EQ(l.histogramStats.medianLineWidth, 2.0f);
  EXPECT_EQ(l.histogramConfig.binCount, 20u);
  EXPECT_EQ(l.histogramConfig.valueMode, HistogramValueMode::count);
  EXPECT_FALSE(l.histogramConfig.showEmptyBins);
  EXPECT_EQ(l.histogramConfig.domainPadding, 0.05f);
}

// Checks every legend field apart from its elements; a default legend is hidden, overlaid and
// placed at the top.
void expectDefaultLegendHead(const LegendSpec& g) {
  EXPECT_EQ(g.id, "legend_1");
  EXPECT_FALSE(g.visible);
  EXPECT_TRUE(g.overlay);
  EXPECT_EQ(g.placement, LegendPlacement::top);
  EXPECT_EQ(g.background, "#ffffff");
  EXPECT_EQ(g.borderColor, "#cccccc");
  EXPECT_EQ(g.borderWidth, 0.0f);
  expectPadding(g.padding, 8, 8, 8, 8);
  EXPECT_EQ(g.gap, 12.0f);
  expectUnsetBox(g.box);
}

// A default legend element has the legend label text style, a square icon and an unset icon box.
void expectDefaultLegendElement(const LegendElementSpec& e) {
  EXPECT_EQ(e.id, "legend_element_1");
  expectText(e.label, kLegendLabel);
  EXPECT_EQ(e.iconShape, "square");
  EXPECT_EQ(e.iconColor, "#0d37f0ff");
  EXPECT_EQ(e.iconSize, 24.0f);
  EXPECT_EQ(e.labelGap, 12.0f);
  expectUnsetBox(e.iconBox);
}

}  // namespace

TEST(CompileDefaults, EmptyRootGivesBuiltInDefaults) {
  // An empty object still yields one legend without elements and one panel without layers, in a 1
  // by 1 layout.
  const PlotSpec spec = compileText("{}");
  EXPECT_EQ(spec.version, "2.0");

  const FigureSpec& f = spec.figure;
  EXPECT_EQ(f.width, 1200u);
  EXPECT_EQ(f.height, 800u);
  EXPECT_EQ(f.dpi, 96u);
  EXPECT_EQ(f.background, "#ffffff");
  expectPadding(f.padding, 24, 24, 24, 24);
  expectText(f.title, kFigureTitle);
  EXPECT_EQ(f.titlePlacement, FigureTitlePlacement::center);
  ASSERT_EQ(f.legends.size(), 1u);
  expectDefaultLegendHead(f.legends[0]);
  EXPECT_TRUE(f.legends[0].legendElements.empty());

  EXPECT_TRUE(spec.datasets.empty());
  EXPECT_EQ(spec.layout.rows, 1u);
  EXPECT_EQ(spec.layout.cols, 1u);
  EXPECT_EQ(spec.layout.gap, 16.0f);

  ASSERT_EQ(spec.panels.size(), 1u);
  expectDefaultPanel(spec.panels[0]);
  EXPECT_TRUE(spec.panels[0].layers.empty());
}

TEST(CompileDefaults, InsertedDefaultInstances) {
  struct Case {
    const char* json;
    std::size_t legends, elements, panels, layers;
  };
  // The columns give legends, elements in the first legend, panels, and layers per panel. A
  // missing or empty panel list becomes one default panel with no layer. Each given panel object
  // gets one default layer whether layers is missing or empty, so [{}, {}] gives two panels of one
  // layer each. Legends follow the same rule. In the last case the first legend gains one default
  // element, while the second keeps its two given empty ones.
  const Case cases[] = {
      {R"({"panels": []})", 1, 0, 1, 0},
      {R"({"panels": [{}]})", 1, 0, 1, 1},
      {R"({"panels": [{"layers": []}]})", 1, 0, 1, 1},
      {R"({"panels": [{}, {}]})", 1, 0, 2, 1},
      {R"({"figure": {}})", 1, 0, 1, 0},
      {R"({"figure": {"legends": []}})", 1, 0, 1, 0},
      {R"({"figure": {"legends": [{}]}})", 1, 1, 1, 0},
      {R"({"figure": {"legends": [{"legendElements": []}]}})", 1, 1, 1, 0},
      {R"({"figure": {"legends": [{}, {"legendElements": [{}, {}]}]}})", 2, 1, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const PlotSpec spec = compileText(c.json);
    ASSERT_EQ(spec.figure.legends.size(), c.legends);
    // Every inserted or empty legend carries the same default id, so this check applies to each of
    // them unchanged.
    for (const LegendSpec& g : spec.figure.legends) expectDefaultLegendHead(g);
    ASSERT_EQ(spec.figure.legends[0].legendElements.size(), c.elements);
    for (const LegendSpec& g : spec.figure.legends) {
      for (const LegendElementSpec& e : g.legendElements) expectDefaultLegendElement(e);
    }
    ASSERT_EQ(spec.panels.size(), c.panels);
    for (const PanelSpec& p : spec.panels) {
      expectDefaultPanel(p);
      ASSERT_EQ(p.layers.size(), c.layers);
      for (const LayerSpec& l : p.layers) expectDefaultLayer(l);
    }
  }
}

TEST(CompileDefaults, HistogramLayerKeepsScatterDefaults) {
  // Only the type differs; every other field, both parts included, keeps its default.
  const PlotSpec spec = compileText(R"({"panels": [{"layers": [{"type": "histogram"}]}]})");
  // Taken as a copy, so its type can be reset to scatter and the whole layer compared with the
  // default in a single call.
  LayerSpec layer = spec.panels[0].layers[0];
  EXPECT_EQ(layer.type, "histogram");
  layer.type = "scatter";
  expectDefaultLayer(layer);
}
