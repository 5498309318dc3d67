// Domains of axes with round ticks and log scales, and ranges a double cannot hold.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Expect.h"
#include "PanelData.h"
#include "resolve/AxisDomains.h"
#include "resolve/AxisTicks.h"
#include "resolve/DecimalPowers.h"

using namespace Tarquell;
using Tarquell::testing::PanelData;

namespace {

// Unity builds put every test file of this folder into one unit.
const double kScalePad = static_cast<double>(0.05f);
// Indexes into the resolved domains for the primary x and primary y axes.
constexpr std::size_t kXSlot = 0, kYSlot = 2;

}  // namespace

namespace {

// One nice-tick case: scatter x values, optional fixed ends, whether niceDomain is on, and the
// expected domain and tick values.
struct NiceAxisCase {
  const char* name;
  std::vector<double> x;
  std::optional<float> min, max;
  bool niceDomain;
  std::pair<double, double> domain;
  std::vector<double> ticks;
};

class NiceAxes : public ::testing::TestWithParam<NiceAxisCase> {};

}  // namespace

// Round ticks sit inside the padded domain; niceDomain instead widens the free ends of the
// unpadded data to the enclosing step.
TEST_P(NiceAxes, TicksInsideOrDomainWidened) {
  // The scatter's y values are all 1, so only the x axis under test varies.
  const NiceAxisCase& c = GetParam();
  PanelData data;
  data.addScatter(c.x, std::vector<double>(c.x.size(), 1.0));
  data.panel.xAxis.tickMode = TickMode::nice;
  data.panel.xAxis.niceDomain = c.niceDomain;
  data.panel.xAxis.min = c.min;
  data.panel.xAxis.max = c.max;
  const AxisDomain d = data.resolve().domains[kXSlot];
  EXPECT_DOUBLE_EQ(d.min, c.domain.first);
  EXPECT_DOUBLE_EQ(d.max, c.domain.second);
  EXPECT_EQ(axisTicks(data.panel.xAxis, d, 500.0f, false, "panels[0].xAxis").values, c.ticks);
}

INSTANTIATE_TEST_SUITE_P(
    BothRules, NiceAxes,
    ::testing::Values(
        NiceAxisCase{"normal_data", {-3.55, 0.2, 3.75}, {}, {}, false, {-3.55 - kScalePad * 7.3, kScalePad * 7.3 + 3.75},
                 {-2, 0, 2, 4}},
        NiceAxisCase{"normal_data_nice_domain", {-3.55, 0.2, 3.75}, {}, {}, true, {-4, 4}, {-4, -2, 0, 2, 4}},
        NiceAxisCase{"zero_to_sixty", {0, 60}, {}, {}, false, {-kScalePad * 60, kScalePad * 60 + 60}, {0, 20, 40, 60}},
        NiceAxisCase{"zero_to_sixty_nice_domain", {0, 60}, {}, {}, true, {0, 60}, {0, 20, 40, 60}},
        NiceAxisCase{"tiny", {1e-9, 3e-9}, {}, {}, true, {1e-9, 3e-9}, {1e-9, 1.5e-9, 2e-9, 2.5e-9, 3e-9}},
        NiceAxisCase{"huge", {1.2e15, 3.9e15}, {}, {}, true, {1e15, 4e15}, {1e15, 2e15, 3e15, 4e15}},
        NiceAxisCase{"negative", {-87, -12}, {}, {}, true, {-100, 0}, {-100, -80, -60, -40, -20, 0}},
        NiceAxisCase{"negative_inside", {-87, -12}, {}, {}, false, {-87 - kScalePad * 75, kScalePad * 75 - 12},
                 {-80, -60, -40, -20}},
        NiceAxisCase{"one_sided", {3, 47}, 0.0f, {}, true, {0, 50}, {0, 10, 20, 30, 40, 50}},
        NiceAxisCase{"fixed_ends_stay", {3, 47}, -1.0f, 48.0f, true, {-1, 48}, {0, 10, 20, 30, 40}},
        NiceAxisCase{"zero_span", {5, 5}, {}, {}, true, {2, 8}, {2, 4, 6, 8}},
        NiceAxisCase{"zero_span_inside", {5, 5}, {}, {}, false, {5 - kScalePad * 5, kScalePad * 5 + 5},
                 {4.8, 4.9, 5, 5.1, 5.2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AxisScales, CountAxisEndsWithinAStepOfTheTallestBar) {
  std::vector<double> values(40);
  for (int i = 0; i < 40; ++i) values[i] = i;
  for (const bool niceDomain : {false, true}) {
    PanelData histogram;
    // All 40 values fall in one bin, so the tallest bar is 40.
    histogram.addHistogram(values, HistogramDataAxis::x, 1);  // one bar of 40
    histogram.panel.yAxis.tickMode = TickMode::nice;
    histogram.panel.yAxis.niceDomain = niceDomain;
    const AxisDomain d = histogram.resolve().domains[kYSlot];
    // The count axis starts at zero, with no padding below it.
    EXPECT_EQ(d.min, 0.0);
    EXPECT_DOUBLE_EQ(d.max, niceDomain ? 40.0 : kScalePad * 40 + 40);
    EXPECT_EQ(axisTicks(histogram.panel.yAxis, d, 300.0f, false, "panels[0].yAxis").values, (std::vector<double>{0, 10, 20, 30, 40}));
  }
  PanelData fixedMin;
  values.push_back(40);
  fixedMin.addHistogram(values, HistogramDataAxis::x, 1);  // one bar of 41
  fixedMin.panel.yAxis.niceDomain = true;
  // A fixed min of 3 is kept. The max of 41 is widened to 45 because tickCount 8 gives a step of
  // 5.
  fixedMin.panel.yAxis.min = 3.0f;
  fixedMin.panel.yAxis.tickCount = 8;
  const AxisDomain d = fixedMin.resolve().domains[kYSlot];
  EXPECT_EQ(d.min, 3.0);   // counts keep their minimum
  EXPECT_EQ(d.max, 45.0);  // 41 widened to the step of 5
}

TEST(AxisScales, LogDomainsPadInLogSpace) {
  struct Case {
    const char* name;
    std::vector<double> x;
    std::optional<float> min, max;
    double logMin, logMax;
  };
  // Padding is 5% of the log10 span: 1..1000 is 0..3, padded by 0.15. A zero span at log 2 pads by
  // 5% of 2. With no data the range is one decade, 0..1, or one decade above a fixed min.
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
    // The scale name is matched case-insensitively after trimming.
    data.panel.xAxis.scale = " LOG ";
    data.panel.xAxis.min = c.min;
    data.panel.xAxis.max = c.max;
    const AxisDomain d = data.resolve().domains[kXSlot];
    EXPECT_EQ(d.kind, ScaleKind::log) << c.name;
    EXPECT_DOUBLE_EQ(d.logMin, c.logMin) << c.name;
    EXPECT_DOUBLE_EQ(d.logMax, c.logMax) << c.name;
    // Without a fixed min, d.min is 10 raised to the padded logMin.
    EXPECT_DOUBLE_EQ(d.min, c.min ? *c.min : pow10Exact(c.logMin)) << c.name;
  }
}

TEST(AxisScales, LogCountAxisStartsAtTheSmallestBin) {
  PanelData data;
  // The empty bins are skipped. logMin comes from the bin of 1 (log 0) and logMax from the bin of
  // 10 (log 1), each padded by 5% of that span.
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
  // Rows are counted from 0, so the 0 in the third position is row 2. Range overflows name the
  // axis and the field paths of both data ends.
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
