/*
 * Checks arrangeBars, which turns each row's band slot, series and value into a bar with from and
 * to fractions across its band and a base and top on the value axis. In the tables, rows with
 * kNoCategory or a NaN value get no bar. Group splits the band among the series, stack piles the
 * bars of one slot in series order with negatives below zero, and overlay draws every bar from
 * zero over the full band. barValueRange then gives the value span of the arranged bars.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "NonFinite.h"
#include "resolve/BandScale.h"
#include "resolve/BarArrange.h"

using namespace Tarquell;
using bars_test::kInf;
using bars_test::kNaN;

namespace {

constexpr std::uint32_t kNo = kNoCategory;

// An expected bar: its source row, from and to as fractions of the band, and base and top on the
// value axis.
struct Expected {
  std::size_t row;
  double from, to, base, top;
};

struct ArrangeCase {
  const char* name;
  BarArrange arrange;
  std::vector<std::uint32_t> slot, series;
  std::vector<double> values;
  std::uint32_t seriesCount;
  std::vector<Expected> bars;
};

class Arrange : public ::testing::TestWithParam<ArrangeCase> {};

TEST_P(Arrange, BarsInTheirBands) {
  const ArrangeCase& c = GetParam();
  const std::vector<ArrangedBar> bars = arrangeBars(c.slot, c.series, c.values, c.seriesCount, c.arrange);
  ASSERT_EQ(bars.size(), c.bars.size());
  for (std::size_t i = 0; i < bars.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(bars[i].row, c.bars[i].row);
    EXPECT_EQ(bars[i].slot, c.slot[c.bars[i].row]);
    EXPECT_DOUBLE_EQ(bars[i].from, c.bars[i].from);
    EXPECT_DOUBLE_EQ(bars[i].to, c.bars[i].to);
    EXPECT_DOUBLE_EQ(bars[i].base, c.bars[i].base);
    EXPECT_DOUBLE_EQ(bars[i].top, c.bars[i].top);
  }
}

// In plain, with no series list each bar fills its band: -2 spans -2 to 0, the NaN row 2 gets no
// bar and the 0 row gets a bar of no height. In stack, slot 0 comes out by series 0, 1, 2, 3:
// positives 1 then 4 give 0 to 1 and 1 to 5, and negatives -2 then -3 give -2 to 0 and -5 to -2.
// In stack_missing, row 3 repeats series 0 and stacks on row 0, from 2 to 5.
INSTANTIATE_TEST_SUITE_P(
    Table, Arrange,
    ::testing::Values(
        ArrangeCase{"plain_with_negative_and_nan", BarArrange::group, {0, 1, 2, 3}, {}, {3, -2, kNaN, 0}, 0,
                    {{0, 0, 1, 0, 3}, {1, 0, 1, -2, 0}, {3, 0, 1, 0, 0}}},
        ArrangeCase{"group_splits_the_band", BarArrange::group, {0, 0, 0, 1}, {0, 1, 2, 1}, {1, 2, 3, 4}, 3,
                    {{0, 0, 1.0 / 3, 0, 1}, {1, 1.0 / 3, 2.0 / 3, 0, 2}, {2, 2.0 / 3, 1, 0, 3}, {3, 1.0 / 3, 2.0 / 3, 0, 4}}},
        // Rows out of series order still stack in series order; negatives pile downwards apart.
        ArrangeCase{"stack_with_negatives", BarArrange::stack, {0, 0, 0, 0, 1}, {2, 0, 1, 3, 0}, {4, 1, -2, -3, 5}, 4,
                    {{1, 0, 1, 0, 1}, {2, 0, 1, -2, 0}, {0, 0, 1, 1, 5}, {3, 0, 1, -5, -2}, {4, 0, 1, 0, 5}}},
        ArrangeCase{"stack_missing_category_and_nan", BarArrange::stack, {1, kNo, 1, 1}, {0, 0, 1, 0}, {2, 5, kNaN, 3}, 2,
                    {{0, 0, 1, 0, 2}, {3, 0, 1, 2, 5}}},
        ArrangeCase{"overlay_from_zero", BarArrange::overlay, {0, 0}, {0, 1}, {2, -1}, 2, {{0, 0, 1, 0, 2}, {1, 0, 1, -1, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BarValueRange, IncludesTheBaseline) {
  const std::vector<std::uint32_t> slot{0, 1};
  const std::vector<double> v{3, 5};
  double lo = 1, hi = 1;
  barValueRange(arrangeBars(slot, {}, v, 1, BarArrange::group), lo, hi);
  EXPECT_EQ(lo, 0.0);
  EXPECT_EQ(hi, 5.0);
  const std::vector<double> neg{-3, -5};
  // lo and hi still hold 0 and 5 from the first call, yet hi comes back 0, so the call sets both
  // from the bars rather than widening the values it is given.
  barValueRange(arrangeBars(slot, {}, neg, 1, BarArrange::stack), lo, hi);
  EXPECT_EQ(lo, -5.0);
  EXPECT_EQ(hi, 0.0);
}

}  // namespace
