/*
 * Tests for lowerPlotIR, which flattens a PlotIR into a CommandList of draw commands. The helpers
 * build commands that carry a number or text to identify them, and tags reads these back as one
 * string per command, so a whole list can be compared in order. The first test checks drawing
 * order and that clip pushes and pops balance; the second checks that layer opacity changes only
 * the alpha of layer commands.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "scene/LowerPlotIR.h"

using namespace Tarquell;

namespace {

PolylineCommand line(float width) {
  PolylineCommand l;
  l.points = {{0, 0}, {1, 1}};
  l.width = width;
  return l;
}

TextElement text(const char* t) {
  TextElement e;
  e.text = t;
  return e;
}

RectCommand rect(float strokeWidth) {
  RectCommand r;
  r.strokeWidth = strokeWidth;
  return r;
}

MarkerBatch markers(float strokeWidth) {
  MarkerBatch m;
  m.strokeWidth = strokeWidth;
  return m;
}

// One tag per command: the kind and the test's identifying value.
std::vector<std::string> tags(const CommandList& list) {
  // A command kind not listed below adds no tag, so such commands would go unnoticed.
  std::vector<std::string> out;
  for (const DrawCommand& c : list.commands) {
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, RectCommand>) out.push_back("rect " + std::to_string(int(v.strokeWidth)));
          if constexpr (std::is_same_v<T, PolylineCommand>) out.push_back("line " + std::to_string(int(v.width)));
          if constexpr (std::is_same_v<T, TextElement>) out.push_back("text " + v.text);
          if constexpr (std::is_same_v<T, MarkerBatch>) out.push_back("markers " + std::to_string(int(v.strokeWidth)));
          // A clip is tagged by its x, which tells the panel's cell clip (base) from its data clip
          // (base + 1).
          if constexpr (std::is_same_v<T, PushClipRect>) out.push_back("push " + std::to_string(int(v.rect.x)));
          if constexpr (std::is_same_v<T, PopClipRect>) out.push_back("pop");
        },
        c);
  }
  return out;
}

// A panel whose pieces name themselves; `base` tells panels apart.
ResolvedPanel taggedPanel(int base) {
  ResolvedPanel p;
  p.clipRect = {float(base), 0, 10, 10};
  p.dataClipRect = {float(base + 1), 0, 5, 5};
  p.frame = rect(base);
  for (int a = 0; a < 4; ++a) {
    const int id = base + 10 * (a + 1);
    p.axes[a].gridLines = {line(id + 1)};
    p.axes[a].ticks = {line(id + 2), line(id + 3)};
    if (a < 2) {
      p.axes[a].axisLine = line(id);
      p.axes[a].tickLabels = {text(a == 0 ? "x0" : "y0")};
      p.axes[a].title = text(a == 0 ? "X" : "Y");
    }
  }
  ResolvedLayer scatter;
  scatter.series = ScatterSeries{{markers(base + 5), markers(base + 6)}};
  ResolvedLayer histogram;
  histogram.series = HistogramSeries{{rect(base + 7)}, {line(base + 8)}};
  p.layers = {scatter, histogram};
  p.title = text("panel");
  return p;
}

}  // namespace

// Each panel is drawn inside its cell clip: frame, all grid lines in axis order, axis lines,
// ticks, labels and titles, then the layers inside the nested data clip, then the panel title.
// Legends and the plot title follow all panels, outside any clip.
TEST(LowerPlotIR, EmitsInDrawingOrder) {
  PlotIR plot;
  plot.width = 300;
  plot.height = 200;
  plot.background = {1, 2, 3, 4};
  plot.panels = {taggedPanel(100), taggedPanel(200)};
  ResolvedLegend legend;
  legend.frame = rect(7);
  legend.icons = {markers(8), markers(9)};
  legend.labels = {text("a")};
  plot.legends = {legend};
  plot.title = text("title");

  const CommandList list = lowerPlotIR(plot);
  EXPECT_EQ(list.width, 300u);
  EXPECT_EQ(list.height, 200u);
  EXPECT_EQ(list.background, (Rgba{1, 2, 3, 4}));

  std::vector<std::string> expected;
  for (const int b : {100, 200}) {
    const auto n = [&](int v) { return std::to_string(b + v); };
    const std::vector<std::string> panel{
        "push " + n(0),    "rect " + n(0),                                               // cell clip, frame
        "line " + n(11),   "line " + n(21),   "line " + n(31),   "line " + n(41),        // grid, axis order
        "line " + n(10),   "line " + n(20),                                              // axis lines
        "line " + n(12),   "line " + n(13),   "line " + n(22),   "line " + n(23),        // ticks
        "line " + n(32),   "line " + n(33),   "line " + n(42),   "line " + n(43),        //
        "text x0",         "text y0",         "text X",          "text Y",               // labels, titles
        "push " + n(1),    "markers " + n(5), "markers " + n(6), "rect " + n(7), "line " + n(8), "pop",
        "text panel",      "pop"};
    expected.insert(expected.end(), panel.begin(), panel.end());
  }
  expected.insert(expected.end(), {"rect 7", "markers 8", "markers 9", "text a", "text title"});
  EXPECT_EQ(tags(list), expected);

  // Clip pushes and pops must balance, never pop below zero, and nest at most two deep: the data
  // clip inside the cell clip.
  int depth = 0, deepest = 0;
  for (const DrawCommand& c : list.commands) {
    if (commandKind(c) == CommandKind::pushClipRect) deepest = std::max(deepest, ++depth);
    if (commandKind(c) == CommandKind::popClipRect) {
      ASSERT_GE(--depth, 0);
    }
  }
  EXPECT_EQ(depth, 0);
  EXPECT_EQ(deepest, 2);
}

// Alpha is multiplied by the opacity clamped to 0..1 and rounded: 255 × 0.25 = 63.75 gives 64, and
// NaN gives 0. Colour channels, sizes and geometry stay as they were.
TEST(LowerPlotIR, LayerOpacityScalesAlphaOnly) {
  struct Case {
    float opacity;
    std::uint8_t alpha, expected;
  };
  const Case cases[] = {
      {0.5f, 255, 128},  // 127.5 rounds away from zero
      {0.5f, 1, 1},      {0.5f, 0, 0},      {0.25f, 255, 64}, {1.0f, 77, 77},
      {2.0f, 200, 200},  // clamped to 1
      {-1.0f, 255, 0},   // clamped to 0; the commands stay
      {std::numeric_limits<float>::quiet_NaN(), 255, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opacity);
    const Rgba color{10, 20, 30, c.alpha};
    const Rgba want{10, 20, 30, c.expected};

    ResolvedLayer scatter;
    scatter.opacity = c.opacity;
    MarkerBatch batch;
    batch.fills = {color, color};
    batch.stroke = color;
    batch.sizes = {3};
    scatter.series = ScatterSeries{{batch}};
    ResolvedLayer histogram;
    histogram.opacity = c.opacity;
    RectCommand bar;
    bar.rect = {1, 2, 3, 4};
    bar.fill = bar.stroke = color;
    PolylineCommand mean = line(2);
    mean.color = color;
    histogram.series = HistogramSeries{{bar}, {mean}};

    PlotIR plot;
    plot.panels.resize(1);
    plot.panels[0].layers = {scatter, histogram};
    plot.panels[0].frame.fill = color;  // outside the layers: untouched
    ResolvedLegend legend;
    legend.icons = {batch};
    plot.legends = {legend};

    const CommandList list = lowerPlotIR(plot);
    // Index 1 is the panel frame, 3 to 5 are the layer commands inside the data clip, and 9 is the
    // legend icon batch.
    ASSERT_EQ(list.commands.size(), 10u);
    EXPECT_EQ(std::get<RectCommand>(list.commands[1]).fill, color);
    const auto& m = std::get<MarkerBatch>(list.commands[3]);
    EXPECT_EQ(m.fills, (std::vector<Rgba>{want, want}));
    EXPECT_EQ(m.stroke, want);
    EXPECT_EQ(m.sizes, std::vector<float>{3});
    const auto& r = std::get<RectCommand>(list.commands[4]);
    EXPECT_EQ(r.fill, want);
    EXPECT_EQ(r.stroke, want);
    EXPECT_EQ(r.rect, (RectF{1, 2, 3, 4}));
    EXPECT_EQ(std::get<PolylineCommand>(list.commands[5]).color, want);
    // The legend icon is the same batch as the scatter layer's, yet keeps its alpha, because
    // opacity applies only to layer commands.
    EXPECT_EQ(std::get<MarkerBatch>(list.commands[9]).fills[0], color);  // legends keep their colours
  }
}
