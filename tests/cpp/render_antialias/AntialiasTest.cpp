/*
 * Tests the CPU renderer's smoothed drawing against exact geometry and against unsmoothed output.
 * It covers coverage summing to area, pixel-aligned shapes staying byte-identical, half-covered
 * pixels blending halfway, clips being kept, single blending where a polyline overlaps itself, and
 * validation of marker batches. It also covers a dense batch matching markers drawn one by one,
 * the whole-pixel fallback past the work budget, and identical output for any thread count. Every
 * test builds a white-background CommandList with listOf and renders it through render with one
 * shared text engine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <tuple>

#include "ExpectThrow.h"
#include "render/CpuRenderer.h"
#include "render/RenderTestSupport.h"
#include "scene/WorkerThreads.h"

using namespace Tarquell;
using namespace RenderTest;

namespace {

const Rgba kBlack{0, 0, 0, 255};

// The function-local static is built on the first call and then shared by every test in this file.
StbTextEngine& engine() {
  static StbTextEngine e;
  return e;
}

CommandList listOf(std::uint32_t w, std::uint32_t h, std::vector<DrawCommand> commands) {
  CommandList list;
  list.width = w;
  list.height = h;
  list.background = kWhite;
  list.commands = std::move(commands);
  return list;
}

// Only the antialias flag is set, so these renders run without a work budget.
Canvas render(const CommandList& list, bool antialias) {
  return renderCommandList(list, engine(), RenderOptions{antialias});
}

MarkerBatch marker(MarkerShape shape, PointF at, float size, Rgba fill = kBlack) {
  MarkerBatch b;
  b.shape = shape;
  b.positions = {at};
  b.fills = {fill};
  b.sizes = {size};
  return b;
}

TEST(Antialias, DiscCoverageSumsToItsArea) {
  const Canvas c = render(listOf(20, 20, {marker(MarkerShape::circle, {10.0f, 10.0f}, 6.0f)}), true);
  std::set<std::tuple<int, int, int>> colours;
  double coverage = 0.0;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      const Rgba p = pixel(c, x, y);
      colours.insert({p.r, p.g, p.b});
      // Black ink on white means a pixel's red drop measures its coverage, so r = 127 counts as
      // about half covered, and the sum is the covered area in pixels.
      coverage += (255.0 - p.r) / 255.0;
    }
  }
  // More than two colours shows that edge pixels were blended rather than set fully black or left
  // white.
  EXPECT_GT(colours.size(), 2u);
  // The expected area π·3² ≈ 28.27 takes size 6 as a diameter, and 2% allows about 0.57 pixels of
  // sampling error.
  const double area = M_PI * 9.0;
  EXPECT_NEAR(coverage, area, 0.02 * area);
}

struct AlignedCase {
  const char* name;
  DrawCommand command;
};

class AntialiasAligned : public ::testing::TestWithParam<AlignedCase> {};

// Shapes whose edges lie on pixel edges come out byte for byte as without smoothing.
TEST_P(AntialiasAligned, KeepsPixelAlignedEdges) {
  const CommandList list = listOf(24, 20, {GetParam().command});
  const Canvas plain = render(list, false), smooth = render(list, true);
  EXPECT_EQ(firstDifference(plain, smooth), "");
  // Requires visible ink, so that a shape drawing nothing cannot pass the comparison trivially.
  EXPECT_GT(countNot(smooth, kWhite), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AntialiasAligned,
    ::testing::Values(
        AlignedCase{"full_canvas_rect", RectCommand{{0.0f, 0.0f, 24.0f, 20.0f}, Rgba{10, 200, 30, 255}, kBlack, 0.0f}},
        AlignedCase{"translucent_rect_with_outline",
                    RectCommand{{3.0f, 4.0f, 10.0f, 7.0f}, Rgba{200, 0, 0, 100}, Rgba{0, 0, 200, 90}, 2.0f}},
        AlignedCase{"rect_running_off_the_canvas", RectCommand{{-5.0f, 15.0f, 100.0f, 30.0f}, kBlack, kBlack, 0.0f}},
        AlignedCase{"horizontal_polyline", PolylineCommand{{{2.0f, 5.0f}, {20.0f, 5.0f}}, Rgba{0, 90, 0, 255}, 1.0f}},
        AlignedCase{"right_angle_polyline",
                    PolylineCommand{{{2.0f, 3.0f}, {15.0f, 3.0f}, {15.0f, 18.0f}}, Rgba{0, 90, 0, 255}, 3.0f}},
        AlignedCase{"square_marker_with_outline",
                    [] {
                      // Size 6 centred on (10, 10) puts the square's edges on pixel edges 7 and
                      // 13.
                      MarkerBatch b = marker(MarkerShape::square, {10.0f, 10.0f}, 6.0f, Rgba{250, 200, 0, 255});
                      b.stroke = Rgba{0, 0, 255, 200};
                      b.strokeWidth = 1.0f;
                      return b;
                    }()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Antialias, EdgesOffThePixelGridBlendByCoverage) {
  // The rect spans x 2.5 to 6.5, so pixels 2 and 6 are half covered and pixels 3 to 5 are fully
  // covered.
  const Canvas c = render(listOf(10, 4, {RectCommand{{2.5f, 0.0f, 4.0f, 4.0f}, kBlack, kBlack, 0.0f}}), true);
  EXPECT_EQ(pixel(c, 1, 1), kWhite);
  // Half coverage of black over white gives 127: 255 · 0.5 = 127.5 comes out as 127.
  EXPECT_EQ(pixel(c, 2, 1), (Rgba{127, 127, 127, 255}));
  EXPECT_EQ(pixel(c, 4, 1), kBlack);
  EXPECT_EQ(pixel(c, 6, 1), (Rgba{127, 127, 127, 255}));
  EXPECT_EQ(pixel(c, 7, 1), kWhite);
}

TEST(Antialias, StaysInsideTheClip) {
  // The clip admits only pixels 10 to 14 on both axes, while both the large circle and the thick
  // diagonal line reach far beyond it.
  const CommandList list = listOf(30, 30,
                                  {PushClipRect{{10.0f, 10.0f, 5.0f, 5.0f}},
                                   marker(MarkerShape::circle, {12.3f, 12.6f}, 15.0f),
                                   PolylineCommand{{{0.0f, 0.0f}, {29.0f, 20.0f}}, kBlack, 4.0f}, PopClipRect{}});
  const Canvas c = render(list, true);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x)
      if (x < 10 || x >= 15 || y < 10 || y >= 15) {
        EXPECT_EQ(pixel(c, x, y), kWhite) << x << "," << y;
      }
  // The circle of size 15 centred near (12.3, 12.6) fully covers this pixel inside the clip.
  EXPECT_EQ(pixel(c, 12, 12), kBlack);
}

TEST(Antialias, OverlappingSegmentsOfOnePolylineBlendOnce) {
  const Rgba half{0, 0, 0, 128};
  // The slight bend at (10.5, 5.2) makes the two 2-wide segments overlap near the joint. Blending
  // the half-alpha ink twice there would drop red to about 64.
  const CommandList list = listOf(20, 10, {PolylineCommand{{{2.0f, 5.0f}, {10.5f, 5.2f}, {17.0f, 5.0f}}, half, 2.0f}});
  const Canvas c = render(list, true);
  // r ≥ 127 everywhere means no pixel received more than one half-alpha blend.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) EXPECT_GE(pixel(c, x, y).r, 127) << x << "," << y;
}

TEST(Antialias, LargeMarkersAreSampledOverTheVisiblePart) {
  // A circle of size 5000 covers the whole 40×40 canvas, so every pixel must be solid black.
  const CommandList list = listOf(40, 40, {marker(MarkerShape::circle, {20.0f, 20.0f}, 5000.0f)});
  const Canvas c = render(list, true);
  EXPECT_EQ(countNot(c, kBlack), 0);
}

TEST(Antialias, MarkerBatchChecks) {
  MarkerBatch b = marker(MarkerShape::circle, {1.0f, 1.0f}, 2.0f);
  // A batch with no sizes must be refused with this exact message.
  b.sizes.clear();
  expectRuntimeError([&] { render(listOf(4, 4, {b}), true); },
                     "CpuRenderer::drawMarkers: 'sizes' must contain at least one size");
}

}  // namespace

namespace {

// A dense batch is gathered per pixel; drawn one marker at a time it must look the same.
TEST(Antialias, DenseBatchMatchesMarkersDrawnOneByOne) {
  // An opaque fill and a translucent one, the latter making any difference in how overlaps blend
  // show up.
  for (const Rgba fill : {Rgba{20, 90, 200, 255}, Rgba{200, 30, 30, 140}}) {
    MarkerBatch dense = marker(MarkerShape::circle, {0.0f, 0.0f}, 7.0f, fill);
    dense.positions.clear();
    std::vector<DrawCommand> single;
    for (int i = 0; i < 400; ++i) {
      // The multipliers mod 41 and 29 spread 400 centres over the canvas. The offsets 0.3 and -2.6
      // keep them off the pixel grid and put some above the top edge, since y runs from -2.6 to
      // 25.4.
      const PointF p{static_cast<float>((i * 37) % 41) + 0.3f, static_cast<float>((i * 13) % 29) - 2.6f};
      dense.positions.push_back(p);
      single.push_back(marker(MarkerShape::circle, p, 7.0f, fill));
    }
    const Canvas gathered = render(listOf(40, 26, {dense}), true);
    const Canvas oneByOne = render(listOf(40, 26, single), true);
    int worst = 0;
    for (std::size_t i = 0; i < gathered.pixels.size(); ++i)
      worst = std::max(worst, std::abs(int(gathered.pixels[i]) - int(oneByOne.pixels[i])));
    // A tolerance of 2 per byte allows rounding differences between gathering per pixel and
    // blending each marker separately.
    EXPECT_LE(worst, 2) << describe(fill);
    // Guards against both renders being empty, which would also match each other.
    EXPECT_NE(firstDifference(gathered, render(listOf(40, 26, {}), true)), "");
  }
}

}  // namespace

namespace {

// Thousands of canvas-wide lines would take minutes to sample; past the work budget they
// keep whole-pixel edges, and the picture is still complete.
TEST(Antialias, WorkBeyondTheBudgetFallsBackToWholePixels) {
  std::vector<DrawCommand> lines;
  // Each of the 20000 lines is 10000 wide and covers the whole 400×400 canvas. i % 400 places 50
  // lines on every row.
  for (int i = 0; i < 20000; ++i) {
    lines.push_back(PolylineCommand{{{0.0f, static_cast<float>(i % 400)}, {399.0f, static_cast<float>(i % 400)}},
                                    kBlack, 10000.0f});
  }
  const Canvas c = render(listOf(400, 400, lines), true);
  // All black shows the picture is complete even after falling back to whole-pixel edges.
  EXPECT_EQ(countNot(c, kBlack), 0);
}

}  // namespace

namespace {

// A long smoothed line is sampled in row bands on several threads; each pixel's samples are
// ORed in by one of them, so the image is the one thread's to the byte, for every way of
// cutting the rows (and with a clip that cuts them again).
TEST(Antialias, LongLinesOnThreadsMatchOneThread) {
  std::mt19937 random(5);
  std::normal_distribution<float> step(0.0f, 1.5f);
  PolylineCommand line{{}, Rgba{200, 30, 10, 170}, 1.0f};
  float y = 60.0f;
  // Fixed-seed random walk of 40000 points from x = -2 to 182, running just past both sides of the
  // 180-wide canvas.
  for (int i = 0; i < 40000; ++i) line.points.push_back({-2.0f + 184.0f * float(i) / 40000.0f, y += step(random)});
  for (const auto& commands : {std::vector<DrawCommand>{line},
                               std::vector<DrawCommand>{PushClipRect{{10.5f, 7.0f, 150.0f, 97.3f}}, line, PopClipRect{}}}) {
    const CommandList list = listOf(180, 120, commands);
    Canvas serial;
    {
      // The single-thread reference is rendered with this policy held only inside the braces.
      const ScopedParallelPolicy one({1, 0});
      serial = render(list, true);
    }
    EXPECT_GT(countNot(serial, kWhite), 1000);
    // Thread counts 2, 3 and 7 split the 120 rows into bands of differing heights.
    for (const unsigned threads : {2u, 3u, 7u}) {
      const ScopedParallelPolicy many({threads, 0});
      EXPECT_EQ(firstDifference(serial, render(list, true)), "") << threads << " threads";
    }
  }
}

}  // namespace
