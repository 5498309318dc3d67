/*
 * Checks binPoints2D and binRangeOf. binPoints2D bins paired x and y columns into a grid over two
 * BinAxis ranges and keeps, per cell, a count and a value aggregated as count, sum or mean;
 * binRangeOf finds a bin range from one column. Cells are stored row by row from the lowest y bin.
 * Points with a non-finite coordinate or outside the ranges are left out, as are NaN values unless
 * only counting. The threaded route must match the serial one bit for bit, and the cell limit
 * fails with the layer path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ExpectThrow.h"
#include "NonFinite.h"
#include "resolve/Binning2D.h"
#include "scene/WorkerThreads.h"

using namespace Tarquell;
using bars_test::kInf;
using bars_test::kNaN;

namespace {


// Index of cell (column, row), row 0 the lowest y bin.
std::size_t at(const Bins2D& b, std::uint32_t column, std::uint32_t row) { return std::size_t{row} * b.columns + column; }

struct EdgeCase {
  const char* name;
  double x, y;
  std::uint32_t column, row;
};

class BinEdges : public ::testing::TestWithParam<EdgeCase> {};

// [0, 4] x [0, 2] in 4 x 2 bins: inner edges belong to the upper bin, the maximum to the last.
TEST_P(BinEdges, PointFallsInItsCell) {
  const EdgeCase& c = GetParam();
  const std::vector<double> x{c.x}, y{c.y};
  // An empty value column is enough when only counts are asked for.
  const Bins2D b = binPoints2D(x, y, {}, {0, 4, 4}, {0, 2, 2}, BinAggregate::count, "p");
  ASSERT_EQ(b.counts.size(), 8u);
  for (std::uint32_t row = 0; row < 2; ++row)
    for (std::uint32_t col = 0; col < 4; ++col)
      EXPECT_EQ(b.counts[at(b, col, row)], col == c.column && row == c.row ? 1u : 0u) << col << "," << row;
}

// nextafter(1.0, 0.0) is the largest double below 1, so it stays in column 0, while 1 itself goes
// to column 1.
INSTANTIATE_TEST_SUITE_P(Table, BinEdges,
                         ::testing::Values(EdgeCase{"minimum", 0, 0, 0, 0}, EdgeCase{"maximum", 4, 2, 3, 1},
                                           EdgeCase{"inner_edge_x", 1, 0.5, 1, 0},
                                           EdgeCase{"inner_edge_y", 3.5, 1, 3, 1},
                                           EdgeCase{"just_below_edge", std::nextafter(1.0, 0.0), 0.1, 0, 0},
                                           EdgeCase{"centre", 2.5, 1.5, 2, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Binning2D, LeavesOutNonFiniteAndOutsidePoints) {
  // Row by row: row 0 falls in the only cell, rows 1 and 2 have a NaN coordinate, row 3 has an
  // infinite x, row 4 has a NaN value, row 5 lies left of 0 and row 6 lies above 2. Counting keeps
  // rows 0 and 4, and sum keeps only row 0.
  const std::vector<double> x{1, kNaN, 1, kInf, 1, -1, 1};
  const std::vector<double> y{1, 1, kNaN, 1, 1, 1, 9};
  const std::vector<double> v{5, 1, 1, 1, kNaN, 1, 1};
  const Bins2D count = binPoints2D(x, y, v, {0, 2, 1}, {0, 2, 1}, BinAggregate::count, "p");
  EXPECT_EQ(count.counts[0], 2u);  // a NaN value does not matter when only counting
  const Bins2D sum = binPoints2D(x, y, v, {0, 2, 1}, {0, 2, 1}, BinAggregate::sum, "p");
  EXPECT_EQ(sum.counts[0], 1u);
  EXPECT_EQ(sum.values[0], 5.0);
}

TEST(Binning2D, AggregatesAndEmptyCells) {
  const std::vector<double> x{0.5, 0.5, 0.5, 1.5};
  const std::vector<double> y{0.5, 0.5, 0.5, 0.5};
  const std::vector<double> v{1, 2, 6, -4};
  const BinAxis xs{0, 2, 2}, ys{0, 2, 2};
  // Cell 0 gets values 1, 2 and 6, and cell 1 gets -4. That gives count 3, sum 9 and mean 9 / 3 =
  // 3 for cell 0, and mean -4 for cell 1.
  const Bins2D count = binPoints2D(x, y, v, xs, ys, BinAggregate::count, "p");
  const Bins2D sum = binPoints2D(x, y, v, xs, ys, BinAggregate::sum, "p");
  const Bins2D mean = binPoints2D(x, y, v, xs, ys, BinAggregate::mean, "p");
  EXPECT_EQ(count.values[0], 3.0);
  EXPECT_EQ(sum.values[0], 9.0);
  EXPECT_EQ(mean.values[0], 3.0);
  EXPECT_EQ(mean.values[1], -4.0);
  // The upper row, cells 2 and 3, has no points, so every aggregate gives NaN there, count
  // included.
  for (const Bins2D* b : {&count, &sum, &mean}) {
    EXPECT_TRUE(std::isnan(b->values[2]) && std::isnan(b->values[3]));
  }
  EXPECT_EQ(count.xEdges, (std::vector<double>{0, 1, 2}));
}

// Sums round differently in another order: the threaded route must give the very same bits.
TEST(Binning2D, ThreadsGiveTheSameBitsAsOne) {
  // A fixed seed keeps the data the same on every run. Values near 1e6 with a 0.1 offset make the
  // sums sensitive to the order of addition.
  std::mt19937_64 rng(7);
  std::normal_distribution<double> d(0.0, 1.0);
  std::vector<double> x(300001), y(x.size()), v(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    x[i] = d(rng);
    y[i] = d(rng) * 3.0;
    v[i] = d(rng) * 1e6 + 0.1;
  }
  const BinAxis xs{-3, 3, 37}, ys{-9, 9, 23};
  Bins2D serial, threaded;
  {
    // The first policy field is 1 here and 4 below, and only the results are compared.
    ScopedParallelPolicy one({1, 1});
    serial = binPoints2D(x, y, v, xs, ys, BinAggregate::mean, "p");
  }
  {
    ScopedParallelPolicy many({4, 1});
    threaded = binPoints2D(x, y, v, xs, ys, BinAggregate::mean, "p");
  }
  EXPECT_EQ(serial.counts, threaded.counts);
  ASSERT_EQ(serial.values.size(), threaded.values.size());
  // memcmp compares the raw doubles, so empty NaN cells compare equal, which comparing the vectors
  // with == would not do.
  EXPECT_EQ(std::memcmp(serial.values.data(), threaded.values.data(), serial.values.size() * sizeof(double)), 0);
}

// 100000 by 100000 is 1e10 cells, above 16777216 = 2^24, and the check fails even though only one
// point is given.
TEST(Binning2D, CellLimitNamesThePath) {
  const std::vector<double> x{1}, y{1};
  expectRuntimeError([&] { binPoints2D(x, y, {}, {0, 2, 100000}, {0, 2, 100000}, BinAggregate::count, "panels[0].layers[1]"); },
                     "resolvePlotIR: heatmap cells exceed the limit of 16777216 at 'panels[0].layers[1]'");
}

// NaN and the infinities are skipped, and the single finite value 4 becomes the range 2 to 6. With
// no finite value the call returns false.
TEST(BinRange, WidensASingleValueLikeTheHistogram) {
  double lo = 0, hi = 0;
  const std::vector<double> one{kNaN, 4, 4, kInf};
  ASSERT_TRUE(binRangeOf(one, lo, hi));
  EXPECT_EQ(lo, 2.0);
  EXPECT_EQ(hi, 6.0);
  const std::vector<double> none{kNaN, -kInf};
  EXPECT_FALSE(binRangeOf(none, lo, hi));
}

}  // namespace
