// Domains of axes with round ticks and log scales, and ranges a double cannot hold.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Expect.h"
#include "PanelData.h"
#include "resolve/AxisDomains.h"
#include "resolve/DecimalPowers.h"

using namespace Tarquell;
using Tarquell::testing::PanelData;

namespace {

// Unity builds put every test file of this folder into one unit.
const double kScalePad = static_cast<double>(0.05f);
constexpr std::size_t kXSlot = 0, kYSlot = 2;

}  // namespace

TEST(AxisScales, NiceWidensFreeEndsOnly) {
  PanelData data;
  data.addScatter({2, 4, 12, 7}, {0.33, 0.42, 0.9, 0.5});
  data.panel.xAxis.tickMode = TickMode::nice;
  data.panel.yAxis.tickMode = TickMode::nice;
  data.panel.yAxis.max = 1.0f;
  AxisDomains d = data.resolve();
  EXPECT_EQ(d.domains[kXSlot].min, 0.0);  // padded 1.5 .. 12.5 in steps of 5
  EXPECT_EQ(d.domains[kXSlot].max, 15.0);
  EXPECT_EQ(d.domains[kYSlot].min, 0.2);  // padded 0.3015 .. fixed 1, steps of 0.2
  EXPECT_EQ(d.domains[kYSlot].max, 1.0);

  std::vector<double> values(40);
  for (int i = 0; i < 40; ++i) values[i] = i;
  PanelData histogram;
  histogram.addHistogram(values, HistogramDataAxis::x, 1);
  histogram.panel.yAxis.tickMode = TickMode::nice;
  histogram.panel.yAxis.min = 3.0f;
  d = histogram.resolve();
  EXPECT_EQ(d.domains[kYSlot].min, 3.0);   // counts keep their minimum
  EXPECT_EQ(d.domains[kYSlot].max, 50.0);  // 42 widened to the step of 10
}

TEST(AxisScales, LogDomainsPadInLogSpace) {
  struct Case {
    const char* name;
    std::vector<double> x;
    std::optional<float> min, max;
    double logMin, logMax;
  };
  const Case cases[] = {
      {"decades", {1, 10, 1000}, {}, {}, -kScalePad * 3, kScalePad * 3 + 3},
      {"zero span", {100, 100}, {}, {}, 2 - kScalePad * 2, kScalePad * 2 + 2},
      {"fixed ends", {5, 50}, 1.0f, 1000.0f, 0, 3},
      {"no data, fixed min", {}, 0.01f, {}, log10Exact(0.01f), log10Exact(0.01f) + 1},
      {"no data", {}, {}, {}, 0, 1},
  };
  for (const Case& c : cases) {
    PanelData data;
    data.addScatter(c.x, std::vector<double>(c.x.size(), 1.0));
    data.panel.xAxis.scale = " LOG ";
    data.panel.xAxis.min = c.min;
    data.panel.xAxis.max = c.max;
    const AxisDomain d = data.resolve().domains[kXSlot];
    EXPECT_EQ(d.kind, ScaleKind::log) << c.name;
    EXPECT_DOUBLE_EQ(d.logMin, c.logMin) << c.name;
    EXPECT_DOUBLE_EQ(d.logMax, c.logMax) << c.name;
    EXPECT_DOUBLE_EQ(d.min, c.min ? *c.min : pow10Exact(c.logMin)) << c.name;
  }
}

TEST(AxisScales, LogCountAxisStartsAtTheSmallestBin) {
  PanelData data;
  data.addHistogram({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 9}, HistogramDataAxis::x, 4);  // bins of 10, 0, 0, 1
  data.panel.yAxis.scale = "log";
  const AxisDomain d = data.resolve().domains[kYSlot];
  EXPECT_DOUBLE_EQ(d.logMin, -kScalePad);
  EXPECT_DOUBLE_EQ(d.logMax, kScalePad + 1);
}

TEST(AxisScales, Failures) {
  struct Case {
    const char* name;
    std::function<void(PanelData&)> setup;
    std::string message;
  };
  const Case cases[] = {
      {"data at or below zero",
       [](PanelData& d) {
         d.addScatter({3, 2, 0, -1}, {1, 1, 1, 1});
         d.panel.layers[0].scatterMapping.x.field = "width";
         d.panel.xAxis.scale = "log";
       },
       "resolvePlotIR: log axis needs values > 0, found 0 in row 2 of field 'width' at "
       "'panels[0].layers[0].mapping.x.field'"},
      {"second layer's y",
       [](PanelData& d) {
         d.addScatter({1}, {1});
         d.addScatter({1, 2}, {4, -2.5});
         d.panel.layers[1].scatterMapping.y.field = "h";
         d.panel.yAxis.scale = "log";
       },
       "resolvePlotIR: log axis needs values > 0, found -2.5 in row 1 of field 'h' at "
       "'panels[0].layers[1].mapping.y.field'"},
      {"fixed min", [](PanelData& d) { d.panel.ySecondary.scale = "log", d.panel.ySecondary.min = 0.0f; },
       "resolvePlotIR: log axis min must be > 0 at 'panels[0].ySecondary.min'"},
      {"fixed max", [](PanelData& d) { d.panel.xAxis.scale = "log", d.panel.xAxis.max = -1.0f; },
       "resolvePlotIR: log axis max must be > 0 at 'panels[0].xAxis.max'"},
      {"histogram data axis",
       [](PanelData& d) {
         d.addHistogram({1, 2}, HistogramDataAxis::y, 2);
         d.panel.yAxis.scale = "log";
       },
       "resolvePlotIR: histogram data axis cannot use a log scale at 'panels[0].yAxis.scale'"},
      {"span beyond a double",
       [](PanelData& d) {
         d.addScatter({-1e308, 1e308}, {1, 1});
         d.addScatter({1}, {1});
       },
       "resolvePlotIR: axis range overflows a double at 'panels[0].xAxis' (data of "
       "'panels[0].layers[0].mapping.x.field' and 'panels[0].layers[0].mapping.x.field')"},
      {"padding beyond a double",
       [](PanelData& d) { d.addScatter({1, 2}, {-1.7e308, 1e307}); },
       "resolvePlotIR: axis range overflows a double at 'panels[0].yAxis' (data of "
       "'panels[0].layers[0].mapping.y.field' and 'panels[0].layers[0].mapping.y.field')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PanelData data;
    c.setup(data);
    Tarquell::testing::expectRuntimeError([&] { data.resolve(); }, c.message);
  }
}
