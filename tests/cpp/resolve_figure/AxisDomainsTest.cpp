/*
 * Checks how a panel's four axis slots, x and y, primary and secondary, get their domains from the
 * bound layers. Scatter data pads each end by the layer's padding times the data span, and an
 * explicit limit replaces one end. Histograms give a derived count axis from their largest bin and
 * leave that precomputed result keyed by layer index. An axis with nothing on it is 0 to 1. The
 * failures table pins the exact message for each rejected panel, each built and resolved through
 * PanelData.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "Expect.h"
#include "PanelData.h"
#include "resolve/AxisDomains.h"

using namespace Tarquell;
using Tarquell::testing::PanelData;

namespace {

// The padding as the template stores it: the float nearest to 0.05, widened.
const double kPad = static_cast<double>(0.05f);

// EXPECT_DOUBLE_EQ tolerates rounding within four units in the last place, so expectations written
// as kPad * 10 + 12 still match.
void expectDomain(const AxisDomain& d, double min, double max) {
  EXPECT_DOUBLE_EQ(d.min, min);
  EXPECT_DOUBLE_EQ(d.max, max);
}

// Indexes into d.domains in the order x primary, x secondary, y primary, y secondary.
constexpr std::size_t kX = 0, kXs = 1, kY = 2, kYs = 3;

}  // namespace

TEST(AxisDomains, ScatterDataIsPaddedBySpan) {
  struct Case {
    std::vector<double> x;
    double min, max, nearMin, nearMax;
  };
  // Span 10 gives 0.05·10 = 0.5 on each side, so 2 to 12 becomes 1.5 to 12.5. A zero span pads by
  // kPad times the value, so 5 becomes 4.75 to 5.25, and an all-zero column is padded by kPad
  // itself.
  const Case cases[] = {
      {{2, 4, 12, 7}, 2 - kPad * 10, kPad * 10 + 12, 1.5, 12.5},
      {{5, 5, 5}, 5 - kPad * 5, kPad * 5 + 5, 4.75, 5.25},
      {{0, 0}, -kPad, kPad, -0.05, 0.05},
  };
  for (const Case& c : cases) {
    PanelData data;
    data.addScatter(c.x);
    const AxisDomains d = data.resolve();
    expectDomain(d.domains[kX], c.min, c.max);
    EXPECT_NEAR(d.domains[kX].min, c.nearMin, 1e-7);
    EXPECT_NEAR(d.domains[kX].max, c.nearMax, 1e-7);
    EXPECT_NE(d.domains[kX].min, c.nearMin);  // the float padding shows in the ninth digit
    // The secondary x slot has no layer, so it stays 0 to 1.
    expectDomain(d.domains[kXs], 0, 1);
  }
}

TEST(AxisDomains, ExplicitLimits) {
  struct Case {
    std::optional<float> min, max;
    bool withData;
    double expectedMin, expectedMax;
  };
  // Without data, no limits give 0 to 1, only max 10 gives 9 to 10, only min 3 gives 3 to 4, and
  // equal limits stay a single point. With data 2 to 12, a given limit replaces only its own end,
  // and the other end keeps its padding.
  const Case cases[] = {
      {{}, {}, false, 0, 1},    {{}, 10.0f, false, 9, 10},  {3.0f, {}, false, 3, 4},
      {2.0f, 2.0f, false, 2, 2}, {0.0f, {}, true, 0, kPad * 10 + 12}, {{}, 20.0f, true, 2 - kPad * 10, 20},
  };
  for (const Case& c : cases) {
    PanelData data;
    data.panel.xAxis.min = c.min;
    data.panel.xAxis.max = c.max;
    if (c.withData) data.addScatter({2, 12});
    expectDomain(data.resolve().domains[kX], c.expectedMin, c.expectedMax);
  }
}

TEST(AxisDomains, EqualEndsKeepTheLargerPadding) {
  PanelData data;
  data.addScatter({0, 10});
  data.panel.layers.back().scatterConfig.domainPadding = 0.1f;
  data.addScatter({0, 5});
  data.panel.layers.back().scatterConfig.domainPadding = 0.2f;
  // Both layers reach 0, so the larger padding 0.2 sets that end, scaled by the combined span 10
  // to give -2. Only the first layer reaches 10, so that end gets 0.1·10 = 1.
  expectDomain(data.resolve().domains[kX], 0 - double(0.2f) * 10, double(0.1f) * 10 + 10);
}

// Moving x to the secondary role leaves x primary empty at 0 to 1, and y 0 to 100 is padded by 5
// on each side.
TEST(AxisDomains, RolesPickTheSlot) {
  PanelData data;
  BoundLayer& b = data.addScatter({2, 12}, {0, 100});
  b.xRole = AxisRole::secondary;
  const AxisDomains d = data.resolve();
  expectDomain(d.domains[kX], 0, 1);
  expectDomain(d.domains[kXs], 2 - kPad * 10, kPad * 10 + 12);
  expectDomain(d.domains[kY], -kPad * 100, kPad * 100 + 100);
  expectDomain(d.domains[kYs], 0, 1);
}

TEST(AxisDomains, HistogramCountAxisFromItsLargestBin) {
  std::vector<double> values(40);
  for (int i = 0; i < 40; ++i) values[i] = i;

  PanelData data;
  data.addScatter({1, 2});  // unrelated secondary layer keeps its own slots
  data.bound.back().xRole = data.bound.back().yRole = AxisRole::secondary;
  // The count axis starts at 0 with padding only above, so a largest bin of 40 gives 40 + 0.05·40,
  // about 42. The data axis 0 to 39 is padded like scatter data, by 1.95 on each side.
  data.addHistogram(values, HistogramDataAxis::x, 1);
  AxisDomains d = data.resolve();
  expectDomain(d.domains[kX], -kPad * 39, kPad * 39 + 39);
  expectDomain(d.domains[kY], 0, kPad * 40 + 40);
  EXPECT_NEAR(d.domains[kY].max, 42, 1e-6);
  ASSERT_EQ(d.prepared.size(), 1u);
  EXPECT_EQ(d.prepared.count(1), 1u);  // keyed by layer index
  EXPECT_EQ(std::get<HistogramPrecompute>(d.prepared.at(1)).maxValue, 40);

  PanelData horizontal;
  horizontal.addHistogram(values, HistogramDataAxis::y, 1);
  // An empty second histogram changes neither domain.
  horizontal.addHistogram({}, HistogramDataAxis::y, 1);
  d = horizontal.resolve();
  expectDomain(d.domains[kX], 0, kPad * 40 + 40);
  expectDomain(d.domains[kY], -kPad * 39, kPad * 39 + 39);

  PanelData empty;
  // With no values, the data axis falls back to 0 to 1, and the count axis is 0 padded up to kPad.
  empty.addHistogram({}, HistogramDataAxis::x, 4);
  d = empty.resolve();
  expectDomain(d.domains[kX], 0, 1);
  expectDomain(d.domains[kY], 0, kPad);
}

TEST(AxisDomains, Failures) {
  struct Case {
    const char* name;
    std::function<void(PanelData&)> setup;
    std::string message;
  };
  // Each case starts from a fresh PanelData. An unused hidden axis still has its scale string
  // checked. A histogram and a scatter clash on y primary because one maps counts there and the
  // other maps data.
  const Case cases[] = {
      {"role none x", [](PanelData& d) { d.addScatter({1}).xRole = AxisRole::none; },
       "resolvePlotIR: axis role cannot be 'null' at 'panels[0].layers[0].axisData.x'"},
      {"role none y",
       [](PanelData& d) {
         d.addScatter({1});
         d.addHistogram({1}, HistogramDataAxis::x, 2).yRole = AxisRole::none;
       },
       "resolvePlotIR: axis role cannot be 'null' at 'panels[0].layers[1].axisData.y'"},
      {"data and derived on one slot",
       [](PanelData& d) {
         d.addHistogram({1, 2}, HistogramDataAxis::x, 2);
         d.addScatter({1, 2});
       },
       "resolvePlotIR: axis 'panels[0].yAxis' mixes data and derived layer mappings"},
      {"layer index guard", [](PanelData& d) { d.addScatter({1}).layerIndex = 3; },
       "resolvePlotIR: bound layer index out of range at 'panels[0]'"},
      {"field index guard",
       [](PanelData& d) { std::get<ScatterBinding>(d.addScatter({1}).binding).y = 2; },
       "resolvePlotIR: scatter field index out of range at 'panels[0].layers[0]'"},
      {"dataset index guard",
       [](PanelData& d) { std::get<ScatterBinding>(d.addScatter({1}).binding).datasetIndex = 9; },
       "resolvePlotIR: scatter dataset index out of range at 'panels[0].layers[0]'"},
      {"scale of an unused hidden axis", [](PanelData& d) { d.panel.xSecondary.scale = "symlog"; },
       "resolvePlotIR: unsupported axis scale 'symlog' at 'panels[0].xSecondary.scale'"},
      {"scale of a derived axis",
       [](PanelData& d) {
         d.addHistogram({1, 2}, HistogramDataAxis::x, 2);
         d.panel.yAxis.scale = "Linear-ish";
       },
       "resolvePlotIR: unsupported axis scale 'Linear-ish' at 'panels[0].yAxis.scale'"},
      {"mixed kinds",
       [](PanelData& d) {
         d.addScatter({1});
         d.addScatter(d.stringColumn({"a"}), d.numberColumn({1}));
       },
       "resolvePlotIR: mixed data categories on axis 'panels[0].xAxis'"},
      {"text column", [](PanelData& d) { d.addScatter(d.numberColumn({1}), d.stringColumn({"a"})); },
       "resolvePlotIR: linear axis requires numeric data (at 'panels[0].layers[0]')"},
      {"non-finite value", [](PanelData& d) { d.addScatter({1, std::numeric_limits<double>::infinity()}); },
       "resolvePlotIR: non-finite numeric value at 'panels[0].layers[0].data'"},
      {"min above max",
       [](PanelData& d) {
         d.panel.xAxis.min = 5.0f;
         d.panel.xAxis.max = 1.0f;
       },
       "resolvePlotIR: axis min must be <= max at 'panels[0].xAxis'"},
      {"min above derived max",
       [](PanelData& d) {
         d.addHistogram({1, 2}, HistogramDataAxis::x, 2);
         d.panel.yAxis.min = 50.0f;
       },
       "resolvePlotIR: axis min must be <= max at 'panels[0].yAxis'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PanelData data;
    c.setup(data);
    Tarquell::testing::expectRuntimeError([&] { data.resolve(); }, c.message);
  }
}

// The flag picks x when true and y when false, and the role picks primary or secondary.
TEST(AxisDomains, SlotForRole) {
  EXPECT_EQ(axisSlotFor(true, AxisRole::primary, "p"), AxisSlot::xPrimary);
  EXPECT_EQ(axisSlotFor(true, AxisRole::secondary, "p"), AxisSlot::xSecondary);
  EXPECT_EQ(axisSlotFor(false, AxisRole::primary, "p"), AxisSlot::yPrimary);
  EXPECT_EQ(axisSlotFor(false, AxisRole::secondary, "p"), AxisSlot::ySecondary);
}
