/*
 * Tests drawMarkers on whole-pixel marker shapes, per-marker sizes and fills, the length checks on
 * a batch, and clipping. It also compares a run of squares larger than the canvas with the
 * reference rasteriser, byte for byte, under two ParallelPolicy settings. The batch helper gives a
 * single fill by default and sets a blue stroke. That stroke shows only on squares and only once
 * strokeWidth is set.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ReferenceRaster.h"
#include "RenderTestSupport.h"
#include "render/Markers.h"
#include "scene/WorkerThreads.h"

using namespace Tarquell;
using namespace RenderTest;

namespace {

const Rgba kFill{200, 30, 40, 255};

MarkerBatch batch(MarkerShape shape, std::vector<PointF> positions, std::vector<float> sizes,
                  std::vector<Rgba> fills = {kFill}) {
  MarkerBatch b;
  b.shape = shape;
  b.positions = std::move(positions);
  b.sizes = std::move(sizes);
  b.fills = std::move(fills);
  b.stroke = Rgba{0, 0, 255, 255};
  return b;
}

struct ShapeCase {
  MarkerShape shape;
  float size;
  std::vector<int> rowWidths;
};

TEST(DrawMarkers, ShapesCoverTheirWholePixels) {
  // Each row lists the changed-pixel widths from top to bottom for one marker at (15.4, 14.6). The
  // circle rows sum to 29 and the size-6 diamond rows to 25. Size 0 still draws one pixel, and
  // size -4 draws the same triangle as size 1.
  const ShapeCase cases[] = {
      {MarkerShape::circle, 6, {1, 5, 5, 7, 5, 5, 1}},  // the 29 pixels with j^2 + k^2 <= 9
      {MarkerShape::diamond, 6, {1, 3, 5, 7, 5, 3, 1}},
      {MarkerShape::triangle, 6, {7, 7, 5, 5, 3, 3, 1}},
      {MarkerShape::square, 6, {6, 6, 6, 6, 6, 6}},
      {MarkerShape::circle, 1, {1}},
      {MarkerShape::diamond, 1, {1, 3, 1}},
      {MarkerShape::triangle, 1, {3, 3, 1}},
      {MarkerShape::circle, 0, {1}},
      {MarkerShape::triangle, -4, {3, 3, 1}},
  };
  for (const ShapeCase& c : cases) {
    Canvas canvas = makeCanvas(30, 30);
    drawMarkers(canvas, batch(c.shape, {{15.4f, 14.6f}}, {c.size}), std::nullopt);
    EXPECT_EQ(changedRowWidths(canvas, kWhite), c.rowWidths)
        << "shape " << int(c.shape) << " size " << c.size;
  }
}

TEST(DrawMarkers, SquareSpansAndOutline) {
  Canvas canvas = makeCanvas(20, 20);
  MarkerBatch b = batch(MarkerShape::square, {{10, 10}}, {6});
  drawMarkers(canvas, b, std::nullopt);
  // cx - 3 .. cx + 2 on both axes, all fill: stroke width 0 draws no outline.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      // A size-6 square at (10, 10) covers columns and rows 7 to 12.
      const bool inside = x >= 7 && x <= 12 && y >= 7 && y <= 12;
      EXPECT_EQ(pixel(canvas, x, y), inside ? kFill : kWhite) << x << "," << y;
    }

  b.strokeWidth = 1;
  canvas = makeCanvas(20, 20);
  drawMarkers(canvas, b, std::nullopt);
  // With strokeWidth 1 the outline takes the square's border pixels, such as corner (7, 7) and
  // right-edge (12, 9), while (8, 8) keeps the fill.
  EXPECT_EQ(pixel(canvas, 7, 7), b.stroke);
  EXPECT_EQ(pixel(canvas, 12, 9), b.stroke);
  EXPECT_EQ(pixel(canvas, 8, 8), kFill);

  // The outline belongs to squares only.
  b.shape = MarkerShape::circle;
  canvas = makeCanvas(20, 20);
  drawMarkers(canvas, b, std::nullopt);
  // The circle with strokeWidth 1 still changes 29 pixels, all of them kFill.
  EXPECT_EQ(countNot(canvas, kWhite), 29);
  EXPECT_EQ(countNot(canvas, kFill), 400 - 29);
}

TEST(DrawMarkers, PerMarkerSizesAndFills) {
  Canvas canvas = makeCanvas(40, 12);
  const Rgba other{0, 128, 0, 255};
  drawMarkers(canvas, batch(MarkerShape::diamond, {{5, 5}, {18, 5}, {31, 5}}, {1, 6, 1}, {kFill, other, kFill}),
              std::nullopt);
  // Each size-1 diamond covers 1 + 3 + 1 = 5 pixels and the size-6 one covers 25.
  EXPECT_EQ(countNot(canvas, kWhite), 5 + 25 + 5);
  EXPECT_EQ(pixel(canvas, 18, 5), other);
  EXPECT_EQ(pixel(canvas, 31, 5), kFill);
}

struct CheckCase {
  std::size_t positions, fills, sizes;
  const char* message;
};

TEST(DrawMarkers, ChecksLengthsBeforeDrawingAnything) {
  // The checks run in this order: fills non-empty, sizes non-empty, fills length, sizes length.
  // With fills and sizes both of length 2, the fills message comes first. A sizes list longer than
  // positions is refused even for one position.
  const CheckCase cases[] = {
      {3, 0, 0, "CpuRenderer::drawMarkers: 'fills' must contain at least one color"},
      {3, 1, 0, "CpuRenderer::drawMarkers: 'sizes' must contain at least one size"},
      {3, 2, 2, "CpuRenderer::drawMarkers: 'fills' must have size 1 or match 'positions' size"},
      {3, 3, 2, "CpuRenderer::drawMarkers: 'sizes' must have size 1 or match 'positions' size"},
      {1, 1, 2, "CpuRenderer::drawMarkers: 'sizes' must have size 1 or match 'positions' size"},
  };
  for (const CheckCase& c : cases) {
    Canvas canvas = makeCanvas(20, 20);
    MarkerBatch b = batch(MarkerShape::circle, std::vector<PointF>(c.positions, PointF{10, 10}),
                          std::vector<float>(c.sizes, 4.0f), std::vector<Rgba>(c.fills, kFill));
    try {
      drawMarkers(canvas, b, std::nullopt);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // A refused batch must leave the canvas untouched.
    EXPECT_EQ(countNot(canvas, kWhite), 0) << c.message;
  }

  // Without positions nothing is drawn and nothing is checked.
  Canvas canvas = makeCanvas(20, 20);
  // With no positions, even empty fills and sizes are accepted.
  EXPECT_NO_THROW(drawMarkers(canvas, batch(MarkerShape::circle, {}, {}, {}), std::nullopt));
}

TEST(DrawMarkers, ClipAndCanvasEdgesCutMarkers) {
  Canvas canvas = makeCanvas(20, 20);
  // The corner square spans -3 to 2, so 3 by 3 pixels remain on the canvas; the clip ends at x =
  // 10.
  drawMarkers(canvas, batch(MarkerShape::square, {{10, 10}, {0, 0}}, {6}), PixelRect{0, 0, 10, 20});
  // Left half of the centred square (columns 7..9) and the corner square's visible quarter.
  EXPECT_EQ(countNot(canvas, kWhite), 3 * 6 + 3 * 3);
}

}  // namespace

namespace {

// Squares larger than the canvas, alone or in runs of one colour, translucent and opaque, with
// outlines that miss the canvas or cross it: drawn as repeated fills and from the last opaque
// one that covers everything, they give the bytes of drawing each in turn.
TEST(DrawMarkers, SquaresOverTheWholeCanvasMatchDrawingEachInTurn) {
  // Mixes small squares with ones of size 200 or 300 that cover the whole 24 by 16 canvas, in runs
  // of one colour broken by an opaque fill. The stroke is translucent.
  const Rgba blue{0, 0, 255, 100}, red{255, 0, 0, 60}, opaque{0, 120, 0, 255};
  MarkerBatch b = batch(MarkerShape::square, {}, {}, {});
  b.strokeWidth = 1.0f;
  b.stroke = Rgba{10, 10, 10, 200};
  const struct {
    PointF at;
    float size;
    Rgba fill;
  } markers[] = {
      {{5, 5}, 3, blue},    {{12, 8}, 200, blue}, {{12, 8}, 200, opaque}, {{10, 9}, 200, blue},
      {{11, 7}, 300, blue}, {{12, 8}, 200, red},  {{12, 8}, 30, red},      {{3, 4}, 200, red},
      {{12, 8}, 200, red},  {{7, 7}, 5, opaque},  {{12, 8}, 200, blue},    {{12, 8}, 200, blue},
  };
  for (const auto& m : markers) {
    b.positions.push_back(m.at);
    b.sizes.push_back(m.size);
    b.fills.push_back(m.fill);
  }
  // Each comparison runs unclipped and under the clip {2, 1, 20, 13}.
  for (const std::optional<PixelRect> clip : {std::optional<PixelRect>{}, std::optional(PixelRect{2, 1, 20, 13})}) {
    for (const bool threads : {false, true}) {
      // The first value of ParallelPolicy is 3 for the pass labelled bands and 1 for the
      // single-thread pass.
      const ScopedParallelPolicy policy(ParallelPolicy{threads ? 3u : 1u, 1});
      // The translucent background makes every blend depend on the destination's alpha as well as
      // its colour.
      Canvas fast = makeCanvas(24, 16, Rgba{250, 250, 250, 120});
      Canvas slow = makeCanvas(24, 16, Rgba{250, 250, 250, 120});
      drawMarkers(fast, b, clip);
      RefRaster::markers(slow, b, clip);
      // An empty result from firstDifference means the fast and reference canvases are identical
      // byte for byte.
      EXPECT_EQ(firstDifference(fast, slow), "") << (threads ? "bands" : "one thread");
    }
  }
}

}  // namespace
