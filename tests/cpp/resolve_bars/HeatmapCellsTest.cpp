#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "NonFinite.h"
#include "resolve/HeatmapCells.h"

using namespace Tarquell;
using bars_test::kInf;
using bars_test::kNaN;

namespace {


ColorScale greys(double lo, double hi) {
  ColorScale s;
  s.scheme = ColorScheme::greys;
  s.lo = lo;
  s.hi = hi;
  return s;
}

TEST(GridColors, TopRowFirstFlipsAndMissing) {
  // 2 x 2, bottom row first: (0, 1) at the bottom, (NaN, 3) at the top.
  const std::vector<double> values{0, 1, kNaN, 3};
  const Rgba white{255, 255, 255, 255}, black{0, 0, 0, 255}, clear{0, 0, 0, 0};
  const Rgba third = rampColor(ColorScheme::greys, 1.0 / 3.0);
  EXPECT_EQ(gridColors(values, 2, 2, greys(0, 3), std::nullopt), (std::vector<Rgba>{clear, black, white, third}));
  EXPECT_EQ(gridColors(values, 2, 2, greys(0, 3), std::nullopt, true, false),
            (std::vector<Rgba>{black, clear, third, white}));
  EXPECT_EQ(gridColors(values, 2, 2, greys(0, 3), std::nullopt, false, true),
            (std::vector<Rgba>{white, third, clear, black}));
  const Rgba missing{200, 0, 0, 255};
  EXPECT_EQ(gridColors(values, 2, 2, greys(0, 3), missing)[0], missing);
}

TEST(DrawGrid, SmallGridsAreRectanglesOnWholePixelEdges) {
  const std::vector<Rgba> cells(6, Rgba{1, 2, 3, 255});
  // x edges 10.3, 13.63, 16.97 and 20.3: the cells hold the pixel centres 10.5 to 13.5, 14.5 to
  // 16.5 and 17.5 to 19.5.
  const GridDrawing g = drawGrid(cells, 3, 2, {10.3f, 5.0f, 10.0f, 4.0f});
  EXPECT_FALSE(g.image);
  ASSERT_EQ(g.rects.size(), 6u);
  EXPECT_EQ(g.rects[0].rect, (RectF{10, 5, 4, 2}));
  EXPECT_EQ(g.rects[1].rect, (RectF{14, 5, 3, 2}));
  EXPECT_EQ(g.rects[2].rect, (RectF{17, 5, 3, 2}));
  EXPECT_EQ(g.rects[5].rect, (RectF{17, 7, 3, 2}));
  EXPECT_EQ(g.rects[0].strokeWidth, 0.0f);
}

TEST(DrawGrid, CellsNarrowerThanAPixelAndLargeGrids) {
  // 40 columns over 10 pixels: only the cells holding a pixel centre become rectangles.
  const GridDrawing narrow = drawGrid(std::vector<Rgba>(40, Rgba{}), 40, 1, {0, 0, 10, 1});
  EXPECT_EQ(narrow.rects.size(), 10u);
  const GridDrawing large = drawGrid(std::vector<Rgba>(2000, Rgba{}), 50, 40, {0, 0, 100, 100});
  ASSERT_TRUE(large.image);
  EXPECT_TRUE(large.rects.empty());
  EXPECT_EQ(large.image->columns, 50u);
  EXPECT_EQ(large.image->rows, 40u);
  // Nothing at all for a grid with no room.
  const GridDrawing none = drawGrid(std::vector<Rgba>(4, Rgba{}), 2, 2, {0, 0, 0, 10});
  EXPECT_FALSE(none.image);
  EXPECT_TRUE(none.rects.empty());
}

}  // namespace
