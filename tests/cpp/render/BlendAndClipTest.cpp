/*
 * Tests the raster primitives. It covers straight-alpha source-over blending of one pixel and the
 * dropping of writes outside the canvas or the clip. It also covers turning float rects into pixel
 * bounds clamped to the canvas, and the clip stack, whose pushes intersect with the current clip.
 * Pixel rects are half-open corner pairs: {1, 1, 3, 3} admits columns and rows 1 and 2 only.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "RenderTestSupport.h"
#include "render/Primitives.h"

using namespace Tarquell;
using namespace RenderTest;

namespace {

struct BlendCase {
  Rgba dst, src, expected;
};

TEST(BlendPixel, SourceOverOnStraightAlpha) {
  // Result alpha is sa + da(1 - sa), and each colour is the alpha-weighted mix divided by it. In
  // the last row that gives 128 + 128 * 127/255 ≈ 192 alpha, red 200 * 63.75 / 191.75 ≈ 66 and
  // blue 200 * 128 / 191.75 ≈ 134. A zero result alpha stores all zeros.
  const BlendCase cases[] = {
      {{255, 255, 255, 255}, {0, 0, 0, 128}, {127, 127, 127, 255}},
      {{0, 0, 0, 0}, {255, 0, 0, 128}, {255, 0, 0, 128}},
      {{0, 0, 0, 0}, {10, 20, 30, 0}, {0, 0, 0, 0}},
      {{90, 80, 70, 0}, {10, 20, 30, 0}, {0, 0, 0, 0}},
      {{90, 80, 70, 255}, {10, 20, 30, 0}, {90, 80, 70, 255}},
      {{90, 80, 70, 40}, {10, 20, 30, 255}, {10, 20, 30, 255}},
      {{200, 100, 0, 128}, {0, 100, 200, 128}, {66, 100, 134, 192}},
  };
  for (const BlendCase& c : cases) {
    Canvas canvas = makeCanvas(1, 1, c.dst);
    blendPixel(canvas, 0, 0, c.src, std::nullopt);
    EXPECT_EQ(pixel(canvas, 0, 0), c.expected) << describe(c.src) << " over " << describe(c.dst);
  }
}

TEST(BlendPixel, DropsPixelsOutsideCanvasOrClip) {
  const Rgba bg{255, 255, 255, 255};
  const PixelRect clip{1, 1, 3, 3};
  // Four points lie off the canvas and four lie on the clip's excluded side, including x = 3 and y
  // = 3 at its far edges.
  const int outside[][2] = {{-1, 0}, {0, -1}, {4, 0}, {0, 4}, {0, 1}, {3, 1}, {1, 0}, {1, 3}};
  for (const auto& xy : outside) {
    Canvas canvas = makeCanvas(4, 4, bg);
    blendPixel(canvas, xy[0], xy[1], Rgba{0, 0, 0, 255}, clip);
    EXPECT_EQ(countNot(canvas, bg), 0) << xy[0] << "," << xy[1];
  }
  Canvas canvas = makeCanvas(4, 4, bg);
  blendPixel(canvas, 2, 2, Rgba{0, 0, 0, 255}, clip);
  EXPECT_EQ(pixel(canvas, 2, 2), (Rgba{0, 0, 0, 255}));
}

struct BoundsCase {
  RectF rect;
  PixelRect expected;
  bool valid;
};

TEST(PixelBounds, FloorCeilAndCanvasClamp) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Bounds are floor(x) to ceil(x + width), clamped to the 10 by 10 canvas. For example, 8.2 + 5.0
  // = 13.2 rounds up to 14 and clamps to 10. An empty or inverted span is invalid.
  const BoundsCase cases[] = {
      {{0.5f, 0.5f, 2.0f, 2.0f}, {0, 0, 3, 3}, true},
      {{8.2f, 1.0f, 5.0f, 1.0f}, {8, 1, 10, 2}, true},
      {{2.5f, 0.0f, 0.0f, 1.0f}, {2, 0, 3, 1}, true},  // zero width at a fraction still covers a column
      {{2.0f, 0.0f, 0.0f, 1.0f}, {2, 0, 2, 1}, false},
      {{-5.0f, -5.0f, 3.0f, 3.0f}, {0, 0, -2, -2}, false},
      {{-inf, 2.0f, inf, 3.0f}, {0, 2, 0, 5}, false},  // -inf + inf is NaN: no pixel
      {{-1e30f, -1e30f, 2e30f, 2e30f}, {0, 0, 10, 10}, true},
      {{nan, 0.0f, 1.0f, 1.0f}, {0, 0, 0, 0}, false},
  };
  const Canvas canvas = makeCanvas(10, 10);
  for (const BoundsCase& c : cases) {
    const PixelRect b = pixelBounds(canvas, c.rect);
    // The expected rect is compared only for valid rows; invalid rows check validity alone.
    EXPECT_EQ(b.valid(), c.valid) << c.rect.x << "," << c.rect.y << "," << c.rect.width;
    if (c.valid) {
      EXPECT_EQ(b, c.expected) << c.rect.x << "," << c.rect.y << "," << c.rect.width;
    }
  }
}

TEST(ClipStack, PushesIntersectionsAndBlocksOutsideClips) {
  const Canvas canvas = makeCanvas(10, 10);
  ClipStack stack;
  EXPECT_FALSE(currentClip(stack).has_value());

  pushClipRect(stack, canvas, RectF{1, 1, 6, 6});
  // The float rect {1, 1, 6, 6} ends at 7 on both axes.
  EXPECT_EQ(currentClip(stack), (PixelRect{1, 1, 7, 7}));
  pushClipRect(stack, canvas, RectF{4.5f, -3, 20, 5});  // never extends the current clip
  // Row -3 clamps to 0, then intersection with the current clip keeps y from 1 to ceil(2) = 2 and
  // x from floor(4.5) = 4 to 7.
  EXPECT_EQ(currentClip(stack), (PixelRect{4, 1, 7, 2}));
  pushClipRect(stack, canvas, RectF{0, 5, 2, 2});  // disjoint from the current clip
  // A disjoint push still pushes an empty clip, so the next pops return through each level in
  // order.
  EXPECT_EQ(currentClip(stack), (PixelRect{0, 0, 0, 0}));
  popClipRect(stack);
  popClipRect(stack);
  EXPECT_EQ(currentClip(stack), (PixelRect{1, 1, 7, 7}));
  popClipRect(stack);
  popClipRect(stack);  // empty: no effect, no error
  EXPECT_TRUE(stack.empty());

  // A rect wholly off the canvas still pushes an empty clip that blocks every pixel.
  pushClipRect(stack, canvas, RectF{-20, 0, 5, 5});  // entirely left of the canvas
  EXPECT_EQ(currentClip(stack), (PixelRect{0, 0, 0, 0}));
}

}  // namespace
