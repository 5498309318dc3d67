/*
 * Checks colorBarTicks and colorBarStrip. colorBarTicks picks round tick values inside a colour
 * scale's domain, places each at a fraction of the bar and labels it by an automatic or
 * printf-style format. colorBarStrip renders the scale as an image one cell thick with
 * kColorBarCells cells along the bar, with the low end at the bottom of a vertical strip and at
 * the left of a horizontal one.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ExpectThrow.h"
#include "resolve/ColorBar.h"

using namespace Tarquell;

namespace {

// Builds a scale over lo to hi of the given kind. The scheme keeps its default, which the flat
// strip case expects to be viridis.
ColorScale domain(double lo, double hi, ColorScaleKind kind = ColorScaleKind::linear) {
  ColorScale s;
  s.lo = lo;
  s.hi = hi;
  s.kind = kind;
  return s;
}

std::vector<std::string> labels(const std::vector<ColorBarTick>& ticks) {
  std::vector<std::string> out;
  for (const ColorBarTick& t : ticks) out.push_back(t.label);
  return out;
}

// One tick case: scale, asked count and format, then the expected labels and their fractions along
// the bar.
struct TickCase {
  const char* name;
  ColorScale scale;
  std::uint32_t count;
  const char* format;
  std::vector<std::string> labels;
  std::vector<double> fractions;
};

class Ticks : public ::testing::TestWithParam<TickCase> {};

TEST_P(Ticks, RoundValuesInsideTheDomain) {
  const TickCase& c = GetParam();
  const std::vector<ColorBarTick> ticks = colorBarTicks(c.scale, c.count, c.format, "figure.legends[0].colorBar");
  EXPECT_EQ(labels(ticks), c.labels);
  ASSERT_EQ(ticks.size(), c.fractions.size());
  for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i].fraction, c.fractions[i], 1e-12) << i;
}

// The count is a target, not a limit. For -3 to 11, asking 5 gives step 2.5 and six ticks, and
// asking 3 gives step 5. Each fraction is (value - lo) / 14, so -2.5 sits at 0.5 / 14. Log domains
// tick whole decades, thinned to every third of the nine from 1e-3 to 1e6. A zero span gives one
// tick in the middle, and a log domain reaching below zero gives none.
INSTANTIATE_TEST_SUITE_P(
    Table, Ticks,
    ::testing::Values(TickCase{"nice_steps", domain(-3, 11), 5, "auto", {"-2.5", "0", "2.5", "5", "7.5", "10"},
                               {0.5 / 14, 3.0 / 14, 5.5 / 14, 8.0 / 14, 10.5 / 14, 13.0 / 14}},
                      TickCase{"nice_steps_fewer", domain(-3, 11), 3, "auto", {"0", "5", "10"},
                               {3.0 / 14, 8.0 / 14, 13.0 / 14}},
                      TickCase{"tenths", domain(0, 1), 5, "auto", {"0", "0.2", "0.4", "0.6", "0.8", "1"},
                               {0, 0.2, 0.4, 0.6, 0.8, 1}},
                      TickCase{"pattern", domain(0, 100), 2, "%.1f%%", {"0.0%", "50.0%", "100.0%"}, {0, 0.5, 1}},
                      TickCase{"log_decades", domain(1, 1000, ColorScaleKind::log), 5, "auto", {"1", "10", "100", "1000"},
                               {0, 1.0 / 3, 2.0 / 3, 1}},
                      TickCase{"log_thinned", domain(1e-3, 1e6, ColorScaleKind::log), 3, "auto",
                               {"0.001", "1", "1000", "1e+06"}, {0, 1.0 / 3, 2.0 / 3, 1}},
                      TickCase{"zero_span", domain(4, 4), 5, "auto", {"4"}, {0.5}},
                      TickCase{"log_without_positive_domain", domain(-1, 5, ColorScaleKind::log), 5, "auto", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The format error path adds '.tickLabelFormat' to the bar path that was given.
TEST(ColorBarTicks, BadPatternNamesTheBar) {
  expectRuntimeError([] { colorBarTicks(domain(0, 1), 5, "%s", "figure.legends[2].colorBar"); },
                     "resolvePlotIR: unsupported tick label format '%s' at 'figure.legends[2].colorBar.tickLabelFormat'");
}

TEST(ColorBarStrip, LowEndAtTheBottomOrLeft) {
  ColorScale s = domain(0, 10);
  s.scheme = ColorScheme::greys;
  // A vertical strip is one column of kColorBarCells rows, listed from the top.
  const ImageCommand v = colorBarStrip(s, {5, 5, 10, 100}, true);
  ASSERT_EQ(v.columns, 1u);
  ASSERT_EQ(v.rows, kColorBarCells);
  EXPECT_EQ(v.cells.front(), (Rgba{0, 0, 0, 255}));        // top: the high end, black
  EXPECT_EQ(v.cells.back(), (Rgba{255, 255, 255, 255}));  // bottom: white
  // A horizontal strip runs the other way: its first cell is at the left and holds the low end.
  const ImageCommand h = colorBarStrip(s, {5, 5, 100, 10}, false);
  ASSERT_EQ(h.columns, kColorBarCells);
  EXPECT_EQ(h.cells.front(), (Rgba{255, 255, 255, 255}));
  // A zero span is one colour, the ramp's centre.
  const ImageCommand flat = colorBarStrip(domain(3, 3), {0, 0, 10, 100}, true);
  EXPECT_EQ(flat.cells.front(), rampColor(ColorScheme::viridis, 0.5));
  EXPECT_EQ(flat.cells.back(), rampColor(ColorScheme::viridis, 0.5));
}

}  // namespace
