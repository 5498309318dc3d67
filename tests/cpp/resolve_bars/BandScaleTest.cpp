/*
 * Checks the band scale helpers. bandLayout turns a category count and inner and outer padding
 * into a step, a band width and an offset on a unit range. collectCategories gathers the distinct
 * values of one or more string or number columns into a BandDomain in a chosen order, or takes a
 * listed set instead. categoryOfRows maps each row back to its category index, and labelStride
 * picks how many bands apart the shown axis labels must sit. The tables pin worked numbers, and
 * the error cases pin exact messages with their field and axis paths.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ExpectThrow.h"
#include "NonFinite.h"
#include "resolve/BandScale.h"

using namespace Tarquell;
using bars_test::kInf;
using bars_test::kNaN;

namespace {

// Each view is built from the vector's data pointer and size and tagged as a string or number
// column.
DataView strings(const std::vector<std::string>& v) { return DataView::over(v.data(), v.size(), ColumnKind::string); }
DataView numbers(const std::vector<double>& v) { return DataView::over(v.data(), v.size(), ColumnKind::number); }

// One row of the layout table: the inputs are count and inner and outer padding, then come the
// expected step, band width and offset of the first band.
struct LayoutCase {
  const char* name;
  std::size_t count;
  double inner, outer;
  double step, bandwidth, offset;
};

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, StepBandwidthAndOffset) {
  const LayoutCase& c = GetParam();
  const BandLayout b = bandLayout(c.count, c.inner, c.outer);
  EXPECT_NEAR(b.step, c.step, 1e-12);
  EXPECT_NEAR(b.bandwidth, c.bandwidth, 1e-12);
  EXPECT_NEAR(b.offset, c.offset, 1e-12);
  // Skipped for no categories, where count - 1 would wrap around as an unsigned value.
  if (c.count > 0) {
    // The outer paddings are equal: the bands sit centred.
    EXPECT_NEAR(b.start(0), 1.0 - (b.start(c.count - 1) + b.bandwidth), 1e-12);
  }
}

// In outer_only, 2 bands with outer 0.5 span 2 + 2·0.5 = 3 steps, so step and band are 1/3 and the
// first band starts half a step in, at 1/6. padding_clamped expects the numbers for inner 1 and
// outer 0: one step over 2 - 1 bands, a band of no width and no offset.
INSTANTIATE_TEST_SUITE_P(
    Table, Layout,
    ::testing::Values(LayoutCase{"no_padding", 4, 0, 0, 0.25, 0.25, 0},
                      // 4 bands, inner 0.2, outer 0.1: span 4 - 0.2 + 0.2 = 4 steps
                      LayoutCase{"inner_and_outer", 4, 0.2, 0.1, 0.25, 0.2, 0.025},
                      LayoutCase{"outer_only", 2, 0, 0.5, 1.0 / 3.0, 1.0 / 3.0, 1.0 / 6.0},
                      // A single band with full inner padding: one step, a band of no width in the middle.
                      LayoutCase{"one_band_all_inner", 1, 1, 0, 1, 0, 0.5},
                      LayoutCase{"padding_clamped", 2, 7, -3, 1, 0, 0},
                      LayoutCase{"no_categories", 0, 0.1, 0.1, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Categories, OrdersOfStringsAndNumbers) {
  // The second column adds only 'south'. The repeated 'east' and 'west' keep the place of their
  // first appearance, and ascending and descending compare the text.
  const std::vector<std::string> a{"west", "east", "north", "east"}, b{"south", "west"};
  const DataView va = strings(a), vb = strings(b);
  const std::vector<CategoryColumn> cols{{&va, "p.x"}, {&vb, "p.x2"}};
  // The last argument is the axis path that error messages name.
  EXPECT_EQ(collectCategories(cols, CategoryOrder::appearance, nullptr, "ax").keys,
            (std::vector<std::string>{"west", "east", "north", "south"}));
  EXPECT_EQ(collectCategories(cols, CategoryOrder::ascending, nullptr, "ax").keys,
            (std::vector<std::string>{"east", "north", "south", "west"}));
  EXPECT_EQ(collectCategories(cols, CategoryOrder::descending, nullptr, "ax").keys,
            (std::vector<std::string>{"west", "south", "north", "east"}));

  const std::vector<double> n{10, 2, std::numeric_limits<double>::quiet_NaN(), 2, -0.0, 0.0, 0.1};
  const DataView vn = numbers(n);
  const BandDomain d = collectCategories({{&vn, "p.x"}}, CategoryOrder::ascending, nullptr, "ax");
  EXPECT_EQ(d.keys, (std::vector<std::string>{"0", "0.1", "2", "10"}));  // by value, NaN left out, -0 is 0
  EXPECT_EQ(d.numbers, (std::vector<double>{0, 0.1, 2, 10}));
  // Each row gets the index of its key in d: 10 is index 3, both zeros are index 0, and the NaN
  // row gets kNoCategory instead of an index.
  const std::vector<std::uint32_t> rows = categoryOfRows(vn, d, "p.x", "ax");
  EXPECT_EQ(rows, (std::vector<std::uint32_t>{3, 2, kNoCategory, 2, 0, 0, 1}));
}

TEST(Categories, ListedCategoriesAndTheirErrors) {
  const std::vector<std::string> a{"b", "a", "c"};
  const DataView va = strings(a);
  const std::vector<std::string> listed{"c", "b"};
  // With a listed set, the keys are exactly that list in its order, even under appearance order,
  // so the data value 'a' is left without a category.
  const BandDomain d = collectCategories({{&va, "panels[0].layers[0].mapping.x.field"}}, CategoryOrder::appearance, &listed,
                                         "panels[0].xAxis");
  EXPECT_EQ(d.keys, listed);
  // The failing row is counted from zero, since 'a' sits at index 1 of the column. The message
  // names both the axis path and the field path given to the call.
  expectRuntimeError([&] { categoryOfRows(va, d, "panels[0].layers[0].mapping.x.field", "panels[0].xAxis"); },
                     "resolvePlotIR: value 'a' at row 1 is not among the categories of 'panels[0].xAxis' at "
                     "'panels[0].layers[0].mapping.x.field'");

  const std::vector<double> n{1, 2};
  const DataView vn = numbers(n);
  const std::vector<std::string> bad{"1", "two"};
  // Each listed category of a number axis must parse as a number, and the path gains
  // '.categories'.
  expectRuntimeError([&] { collectCategories({{&vn, "f"}}, CategoryOrder::appearance, &bad, "panels[0].xAxis"); },
                     "resolvePlotIR: category 'two' is not a number at 'panels[0].xAxis.categories'");
  // A number column and a string column on one axis fail before any order is applied.
  expectRuntimeError([&] { collectCategories({{&vn, "f"}, {&va, "g"}}, CategoryOrder::appearance, nullptr, "panels[0].xAxis"); },
                     "resolvePlotIR: band axis fields mix strings and numbers at 'panels[0].xAxis'");
  const std::vector<std::string> none;
  // A listed but empty set gives no categories, unlike a null pointer, which collects them from
  // the data.
  EXPECT_TRUE(collectCategories({{&va, "f"}}, CategoryOrder::appearance, &none, "ax").keys.empty());
}

// Inputs of labelStride are band count, step between bands, least gap between labels and one width
// for every label, followed by the expected stride.
struct StrideCase {
  const char* name;
  std::size_t count;
  double step, gap, labelWidth;
  std::size_t stride;
};

class Stride : public ::testing::TestWithParam<StrideCase> {};

TEST_P(Stride, ShowsEveryKthLabel) {
  const StrideCase& c = GetParam();
  std::size_t measured = 0;
  // The width callback counts its calls so the test can bound how many labels were measured.
  const std::size_t k = labelStride(c.count, c.step, c.gap, [&](std::size_t) {
    ++measured;
    return c.labelWidth;
  });
  EXPECT_EQ(k, c.stride);
  // The work follows the shown labels, not the categories.
  EXPECT_LE(measured, 2 * (c.count / k + 1) + 1);
}

// A label fits when its width plus the gap is no more than stride times step. every_second needs
// 44 px, but one step gives 30 and two give 60. million_bands needs 34 / 0.0625 = 544 steps. With
// a step of 0, no_room expects the stride to equal the count, and a single band keeps stride 1
// however wide its label is.
INSTANTIATE_TEST_SUITE_P(Table, Stride,
                         ::testing::Values(StrideCase{"all_fit", 5, 50, 4, 40, 1},
                                           StrideCase{"exactly_fits", 5, 44, 4, 40, 1},
                                           StrideCase{"every_second", 10, 30, 4, 40, 2},
                                           StrideCase{"every_third", 10, 15, 5, 40, 3},
                                           StrideCase{"million_bands", 1000000, 0.0625, 4, 30, 544},
                                           StrideCase{"no_room", 3, 0, 4, 30, 3},
                                           StrideCase{"single", 1, 1, 4, 300, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Stride, WidestShownLabelDecides) {
  // Label 0 is short, label 2 is long: every second label would collide at 2.
  const std::vector<double> widths{10, 10, 70, 10, 10, 10, 10, 10};
  // The callback gets the category index, so widths can differ per label. At stride 2, label 2
  // needs 70 + 2 px, which two steps of 20 cannot hold.
  const std::size_t k = labelStride(widths.size(), 20, 2, [&](std::size_t i) { return widths[i]; });
  EXPECT_EQ(k, 4u);  // 0, 4: 10 + 2 <= 80, and label 2 is not shown
}

}  // namespace
