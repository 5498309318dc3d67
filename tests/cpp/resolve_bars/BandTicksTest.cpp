#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "resolve/BandScale.h"
#include "resolve_figure/FakeTextEngine.h"

using namespace Tarquell;

namespace {

// Categories "c0", "c1", ... (or numbers 0.5, 1.5, ...) on bands without padding.
AxisDomain bandAxis(std::size_t count, bool vertical, bool numeric = false, std::size_t digits = 1) {
  auto band = std::make_shared<BandAxis>();
  band->reversed = vertical;
  band->domain.numeric = numeric;
  for (std::size_t i = 0; i < count; ++i) {
    std::string key = std::to_string(i);
    key.insert(0, digits > key.size() ? digits - key.size() : 0, '0');
    band->domain.keys.push_back(numeric ? numberKey(static_cast<double>(i) + 0.5) : "c" + key);
    if (numeric) band->domain.numbers.push_back(static_cast<double>(i) + 0.5);
  }
  band->layout = bandLayout(count, 0.0, 0.0);
  AxisDomain d;
  d.kind = ScaleKind::band;
  d.band = band;
  return d;
}

struct TicksCase {
  const char* name;
  std::size_t count;
  std::size_t digits;
  bool vertical, invert, numeric;
  float length;
  std::vector<float> offsets;
  std::vector<std::string> labels;
};

class BandTicks : public ::testing::TestWithParam<TicksCase> {};

TEST_P(BandTicks, CentresOfTheShownBands) {
  const TicksCase& c = GetParam();
  Tarquell::testing::FakeTextEngine engine;
  AxisSpec axis = c.vertical ? AxisSpec::yDefaults(true) : AxisSpec::xDefaults(true);
  axis.invert = c.invert;
  if (c.numeric) axis.tickLabelFormat = "%.2f";
  const AxisTicks t = bandTicks(axis, bandAxis(c.count, c.vertical, c.numeric, c.digits), c.length, !c.vertical,
                                &engine, "panels[0].xAxis");
  ASSERT_EQ(t.major.size(), c.offsets.size());
  for (std::size_t i = 0; i < t.major.size(); ++i) EXPECT_FLOAT_EQ(t.major[i], c.offsets[i]) << i;
  EXPECT_EQ(t.labels, c.labels);
}

// Labels are 12 px text: 7.2 px per character, 14.4 px high; 4 px apart at least.
INSTANTIATE_TEST_SUITE_P(
    Table, BandTicks,
    ::testing::Values(
        TicksCase{"all_fit", 3, 1, false, false, false, 300, {50, 150, 250}, {"c0", "c1", "c2"}},
        TicksCase{"inverted_x", 3, 1, false, true, false, 300, {50, 150, 250}, {"c2", "c1", "c0"}},
        // Vertical axes count offsets from the bottom and list the first category at the top.
        TicksCase{"vertical_first_on_top", 3, 1, true, false, false, 300, {50, 150, 250}, {"c2", "c1", "c0"}},
        TicksCase{"vertical_inverted", 3, 1, true, true, false, 300, {50, 150, 250}, {"c0", "c1", "c2"}},
        // 100 one-pixel bands; "c00" is 21.6 px wide: every 26th label.
        TicksCase{"thinned", 100, 2, false, false, false, 100, {0.5, 26.5, 52.5, 78.5}, {"c00", "c26", "c52", "c78"}},
        // Vertical labels are measured by their height: 14.4 + 4 px in 10 px bands, every 2nd.
        TicksCase{"thinned_by_height", 4, 1, true, false, false, 40, {15, 35}, {"c2", "c0"}},
        TicksCase{"numbers_through_the_format", 2, 1, false, false, true, 200, {50, 150}, {"0.50", "1.50"}},
        TicksCase{"no_categories", 0, 1, false, false, false, 100, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BandTicks, HiddenLabelsThinTicksToOnePerPixel) {
  AxisSpec axis = AxisSpec::xDefaults(true);
  axis.tickLabel.visible = false;
  const AxisTicks t = bandTicks(axis, bandAxis(1000, false), 100, true, nullptr, "panels[0].xAxis");
  EXPECT_EQ(t.major.size(), 100u);
}

TEST(BandTicks, AMillionBandsMeasureFewLabels) {
  Tarquell::testing::FakeTextEngine engine;
  const AxisTicks t =
      bandTicks(AxisSpec::xDefaults(true), bandAxis(1000000, false, false, 6), 1000, true, &engine, "panels[0].xAxis");
  // "c000000" is 50.4 px: 54.4 px per label, so at most 19 labels on 1000 px.
  EXPECT_EQ(t.labels.front(), "c000000");
  EXPECT_GE(t.labels.size(), 10u);
  EXPECT_LE(t.labels.size(), 19u);
}

TEST(BandAxis, VerticalBandsRunTopDown) {
  const AxisDomain d = bandAxis(4, true);
  EXPECT_DOUBLE_EQ(d.band->centre(0), 0.875);
  EXPECT_DOUBLE_EQ(d.band->low(0), 0.75);
  EXPECT_DOUBLE_EQ(d.band->low(3), 0.0);
}

}  // namespace
