#include <gtest/gtest.h>

#include <vector>

#include "ReferenceRaster.h"
#include "RenderTestSupport.h"
#include "render/Primitives.h"

using namespace Tarquell;
using namespace RenderTest;

namespace {

const Rgba kBlack{0, 0, 0, 255};
const Rgba kHalfBlack{0, 0, 0, 128};

// White after n blends of half-transparent black.
Rgba whiteBlendedTimes(int n) {
  Canvas c = makeCanvas(1, 1);
  for (int i = 0; i < n; ++i) RefRaster::blend(c, 0, 0, kHalfBlack, std::nullopt);
  return pixel(c, 0, 0);
}

TEST(FillRect, CoversEveryTouchedPixelOnce) {
  struct Case {
    RectF rect;
    int x0, y0, x1, y1;  // covered pixels, inclusive
  };
  const Case cases[] = {
      {{1.2f, 1.7f, 2.0f, 0.1f}, 1, 1, 3, 1},
      {{2.5f, 3.0f, 0.0f, 2.0f}, 2, 3, 2, 4},  // zero width at a fraction: one column
      {{-3.0f, -3.0f, 5.5f, 4.0f}, 0, 0, 2, 0},
  };
  for (const Case& c : cases) {
    Canvas canvas = makeCanvas(8, 8);
    fillRect(canvas, c.rect, kHalfBlack, std::nullopt);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool in = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
        EXPECT_EQ(pixel(canvas, x, y), in ? whiteBlendedTimes(1) : kWhite) << x << "," << y;
      }
  }
}

TEST(StrokeRect, BandsGrowInwardsAndOverlap) {
  // Width 0.4 still draws a one-pixel ring; width 0 or below draws nothing.
  Canvas canvas = makeCanvas(10, 10);
  strokeRect(canvas, RectF{2, 2, 6, 6}, kBlack, 0.4f, std::nullopt);
  EXPECT_EQ(countNot(canvas, kWhite), 20);
  EXPECT_EQ(pixel(canvas, 4, 4), kWhite);
  canvas = makeCanvas(10, 10);
  strokeRect(canvas, RectF{2, 2, 6, 6}, kBlack, 0.0f, std::nullopt);
  strokeRect(canvas, RectF{2, 2, 6, 6}, kBlack, -1.0f, std::nullopt);
  EXPECT_EQ(countNot(canvas, kWhite), 0);

  // Width 3 on 4 x 4 pixels: every pass blends again, so inner pixels are reached by all
  // four bands.
  canvas = makeCanvas(4, 4);
  strokeRect(canvas, RectF{0, 0, 4, 4}, kHalfBlack, 3.0f, std::nullopt);
  const int hits[4][4] = {{2, 3, 3, 2}, {3, 4, 4, 3}, {3, 4, 4, 3}, {2, 3, 3, 2}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(pixel(canvas, x, y), whiteBlendedTimes(hits[y][x])) << x << "," << y;
}

TEST(StrokeRect, WideOutlineStaysInsideTheRectangle) {
  // Bands deeper than the rectangle stop at its far edge: 4 x 3 pixels with width 50 are
  // each reached once by every band, and nothing around them changes.
  Canvas canvas = makeCanvas(20, 20);
  strokeRect(canvas, RectF{5, 5, 4, 3}, kHalfBlack, 50.0f, std::nullopt);
  EXPECT_EQ(countNot(canvas, kWhite), 12);
  for (int y = 5; y < 8; ++y)
    for (int x = 5; x < 9; ++x) EXPECT_EQ(pixel(canvas, x, y), whiteBlendedTimes(4)) << x << "," << y;

  // A rectangle without rows keeps its two one-pixel edge lines, however wide the outline.
  canvas = makeCanvas(20, 20);
  strokeRect(canvas, RectF{5, 5, 4, 0}, kHalfBlack, 3.0f, std::nullopt);
  EXPECT_EQ(countNot(canvas, kWhite), 8);
  for (int x = 5; x < 9; ++x) {
    EXPECT_EQ(pixel(canvas, x, 4), whiteBlendedTimes(1));
    EXPECT_EQ(pixel(canvas, x, 5), whiteBlendedTimes(1));
  }
}

TEST(DrawPolyline, StampWidthFollowsLineWidth) {
  const struct {
    float width;
    int pixels;
  } cases[] = {{0.0f, 1}, {0.9f, 1}, {1.0f, 3}, {2.0f, 3}, {3.0f, 5}, {4.0f, 5}, {5.0f, 7}, {-2.0f, 1}};
  for (const auto& c : cases) {
    Canvas canvas = makeCanvas(30, 30);
    drawPolyline(canvas, {{5, 15}, {25, 15}}, kBlack, c.width, std::nullopt);
    int column = 0;
    for (int y = 0; y < 30; ++y) column += pixel(canvas, 12, y) != kWhite;
    EXPECT_EQ(column, c.pixels) << "width " << c.width;
    // The square stamps also extend the line by h beyond both ends.
    EXPECT_EQ(pixel(canvas, 25 + (c.pixels - 1) / 2, 15), kBlack) << "width " << c.width;
  }
}

TEST(DrawPolyline, RepeatedStampsBlendAgain) {
  // A zero-length segment stamps its point twice; two segments share their middle point.
  Canvas canvas = makeCanvas(10, 10);
  drawPolyline(canvas, {{3, 3}, {3, 3}}, kHalfBlack, 0.0f, std::nullopt);
  EXPECT_EQ(pixel(canvas, 3, 3), whiteBlendedTimes(2));
  canvas = makeCanvas(10, 10);
  drawPolyline(canvas, {{1, 5}, {4, 5}, {4, 8}}, kHalfBlack, 0.0f, std::nullopt);
  EXPECT_EQ(pixel(canvas, 4, 5), whiteBlendedTimes(2));
  EXPECT_EQ(pixel(canvas, 2, 5), whiteBlendedTimes(1));
  canvas = makeCanvas(10, 10);
  drawPolyline(canvas, {{3, 3}}, kBlack, 4.0f, std::nullopt);
  EXPECT_EQ(countNot(canvas, kWhite), 0);
}

}  // namespace
