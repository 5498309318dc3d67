// The renderer against the literal rules of ReferenceRaster.h on random commands: its
// shortcuts (stored opaque colours, lookup tables, precomputed marker rows, bounded loops,
// grouped polyline steps) must not change a single byte.
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "ReferenceRaster.h"
#include "RenderTestSupport.h"
#include "render/Markers.h"
#include "render/Primitives.h"
#include "scene/WorkerThreads.h"

using namespace Tarquell;
using namespace RenderTest;

namespace {

class Random {
 public:
  explicit Random(unsigned seed) : gen_(seed) {}
  int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen_); }
  float real(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(gen_); }
  bool chance(double p) { return std::bernoulli_distribution(p)(gen_); }
  std::uint8_t byte() { return static_cast<std::uint8_t>(integer(0, 255)); }

  // Opaque, fully transparent or translucent.
  Rgba color() {
    const int kind = integer(0, 3);
    const std::uint8_t a = kind == 0 ? 255 : kind == 1 ? 0 : byte();
    return Rgba{byte(), byte(), byte(), a};
  }
  // Coordinates on, near and off the canvas, sometimes whole or half pixels.
  float coord(int extent) {
    const float v = real(-25.0f, static_cast<float>(extent) + 25.0f);
    const int kind = integer(0, 3);
    return kind == 0 ? std::round(v) : kind == 1 ? std::round(v) + 0.5f : v;
  }
  std::optional<PixelRect> clip(int w, int h) {
    if (chance(0.4)) return std::nullopt;
    const int x0 = integer(0, w - 1), y0 = integer(0, h - 1);
    return PixelRect{x0, y0, integer(x0 + 1, w), integer(y0 + 1, h)};
  }
  // Opaque, translucent and empty destination pixels.
  Canvas canvas(int w, int h) {
    Canvas c = makeCanvas(w, h);
    const int kind = integer(0, 2);
    for (std::size_t i = 0; i < c.pixels.size(); i += 4) {
      c.pixels[i] = byte();
      c.pixels[i + 1] = byte();
      c.pixels[i + 2] = byte();
      c.pixels[i + 3] = kind == 0 ? 255 : (kind == 1 || chance(0.5)) ? byte() : 255;
    }
    return c;
  }

 private:
  std::mt19937 gen_;
};

constexpr int kW = 61, kH = 47;

TEST(MatchesReference, Markers) {
  Random rnd(1234);
  for (int round = 0; round < 400; ++round) {
    Canvas fast = rnd.canvas(kW, kH);
    Canvas ref = fast;
    MarkerBatch b;
    b.shape = static_cast<MarkerShape>(rnd.integer(0, 3));
    const int n = rnd.integer(1, 60);
    for (int i = 0; i < n; ++i) b.positions.push_back({rnd.coord(kW), rnd.coord(kH)});
    const auto size = [&] { return rnd.chance(0.5) ? float(rnd.integer(0, 20)) : rnd.real(-1.0f, 21.0f); };
    if (rnd.chance(0.5)) b.sizes = {size()};
    else for (int i = 0; i < n; ++i) b.sizes.push_back(size());
    if (rnd.chance(0.4)) {
      b.fills = {rnd.color()};
    } else {
      const Rgba palette[3] = {rnd.color(), rnd.color(), rnd.color()};
      for (int i = 0; i < n; ++i) b.fills.push_back(palette[rnd.integer(0, 2)]);
    }
    b.stroke = rnd.color();
    b.strokeWidth = rnd.chance(0.5) ? 0.0f : rnd.real(0.0f, 4.0f);
    const auto clip = rnd.clip(kW, kH);
    drawMarkers(fast, b, clip);
    RefRaster::markers(ref, b, clip);
    ASSERT_EQ(firstDifference(fast, ref), "") << "round " << round << " shape " << int(b.shape);
  }
}

// Dense batches of one colour are counted per pixel first; counts beyond 255 and 511 must
// still give what that many blends give, over opaque and translucent pixels alike.
TEST(MatchesReference, MarkersStackedHundredsDeep) {
  Random rnd(5);
  for (std::uint8_t bgAlpha : {255, 100, 0}) {
    for (std::uint8_t alpha : {1, 3, 128, 254, 255}) {
      Canvas fast = makeCanvas(kW, kH, Rgba{200, 30, 90, bgAlpha});
      fast.pixels[4 * 100 + 3] = 255;  // one opaque pixel among translucent ones
      Canvas ref = fast;
      MarkerBatch b;
      b.shape = MarkerShape::diamond;
      b.fills = {Rgba{10, 250, 128, alpha}};
      b.sizes = {9.0f};
      for (int i = 0; i < 700; ++i) b.positions.push_back({rnd.real(8, 14), rnd.real(2, 6)});
      drawMarkers(fast, b, std::nullopt);
      RefRaster::markers(ref, b, std::nullopt);
      ASSERT_EQ(firstDifference(fast, ref), "") << "background alpha " << int(bgAlpha) << " alpha " << int(alpha);
    }
  }
}

// Batches of one size with more markers than there are centre positions near the visible
// area are counted by marker centre and summed over the shape: every shape with a table,
// radii up to and just past the limit of that route, markers off the canvas and not finite,
// opaque and translucent colours over opaque and translucent pixels, clipped, on threads,
// and one centre stacked past every counter's limit.
TEST(MatchesReference, DenseMarkersCountedByCentre) {
  Random rnd(2024);
  constexpr int W = 40, H = 30;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    MarkerShape shape;
    float size;
    int count;
  };
  const Case cases[] = {{MarkerShape::circle, 6.0f, 3000},   {MarkerShape::circle, 0.0f, 2000},
                        {MarkerShape::diamond, 7.5f, 3000},  {MarkerShape::triangle, 11.0f, 4000},
                        {MarkerShape::circle, 64.0f, 20000}, {MarkerShape::triangle, 65.0f, 20000},
                        {MarkerShape::circle, 1.0f, 1500}};
  int round = 0;
  for (const Case& c : cases) {
    for (const unsigned threads : {1u, 3u}) {
      const ScopedParallelPolicy parallel({threads, 0});
      ++round;
      Canvas fast = rnd.canvas(W, H);
      Canvas ref = fast;
      MarkerBatch b;
      b.shape = c.shape;
      b.sizes = {c.size};
      b.fills = {rnd.chance(0.5) ? Rgba{30, 200, 90, 255} : Rgba{30, 200, 90, static_cast<std::uint8_t>(rnd.integer(1, 254))}};
      for (int i = 0; i < c.count; ++i) {
        const int kind = rnd.integer(0, 19);
        if (kind == 0) b.positions.push_back({nan, rnd.coord(H)});
        else if (kind == 1) b.positions.push_back({rnd.real(-200, 200), rnd.real(-200, 200)});
        else b.positions.push_back({rnd.coord(W), rnd.coord(H)});
      }
      const auto clip = rnd.clip(W, H);
      drawMarkers(fast, b, clip);
      RefRaster::markers(ref, b, clip);
      ASSERT_EQ(firstDifference(fast, ref), "") << "round " << round << " shape " << int(c.shape) << " size " << c.size;
    }
  }
  // 70000 markers on one centre: more than a centre counter holds.
  for (const std::uint8_t alpha : {2, 255}) {
    Canvas fast = makeCanvas(W, H, Rgba{200, 30, 90, 40});
    Canvas ref = fast;
    MarkerBatch b;
    b.shape = MarkerShape::diamond;
    b.sizes = {4.0f};
    b.fills = {Rgba{10, 250, 128, alpha}};
    b.positions.assign(70000, PointF{12.0f, 9.0f});
    for (int i = 0; i < 3000; ++i) b.positions.push_back({rnd.coord(W), rnd.coord(H)});
    drawMarkers(fast, b, std::nullopt);
    RefRaster::markers(ref, b, std::nullopt);
    ASSERT_EQ(firstDifference(fast, ref), "") << "alpha " << int(alpha);
  }
}

// Markers far larger than the canvas, most covering all of it and some with an edge across
// it, among small ones: those covering everything are counted once per batch.
TEST(MatchesReference, MarkersCoveringEverything) {
  Random rnd(11);
  const PointF edgeAcross[] = {{30, 20}, {-499999968.0f, 20}, {30, 500000032.0f}, {500000020.0f, 500000020.0f}};
  for (int round = 0; round < 24; ++round) {
    const MarkerShape shapes[] = {MarkerShape::circle, MarkerShape::diamond, MarkerShape::triangle};
    const MarkerShape shape = shapes[rnd.integer(0, 2)];
    Canvas fast = rnd.canvas(kW, kH);
    Canvas ref = fast;
    MarkerBatch b;
    b.shape = shape;
    b.fills = {Rgba{10, 250, 128, static_cast<std::uint8_t>(rnd.chance(0.5) ? 255 : rnd.integer(1, 40))}};
    const auto clip = rnd.clip(kW, kH);
    for (int i = 0; i < 200; ++i) {
      const bool huge = rnd.chance(0.7);
      b.positions.push_back(huge ? edgeAcross[rnd.integer(0, 3)] : PointF{rnd.coord(kW), rnd.coord(kH)});
      b.sizes.push_back(huge ? 1e9f : rnd.real(0.0f, 12.0f));
    }
    drawMarkers(fast, b, clip);
    for (std::size_t i = 0; i < b.positions.size(); ++i) {
      if (b.sizes[i] == 1e9f) {
        RefRaster::hugeMarker(ref, shape, b.positions[i], 1e9f, b.fills[0], clip);
        continue;
      }
      MarkerBatch one = b;
      one.positions = {b.positions[i]};
      one.sizes = {b.sizes[i]};
      RefRaster::markers(ref, one, clip);
    }
    ASSERT_EQ(firstDifference(fast, ref), "") << "round " << round << " shape " << int(shape);
  }
}

// Large batches are drawn on several threads (forced here for small batches): counted in
// parts of markers and added, or marker by marker in horizontal bands that markers straddle.
// Every pixel must get the blends of drawing the list in order.
TEST(MatchesReference, MarkerBatchesDrawnOnThreads) {
  Random rnd(404);
  const StbTextEngine noFonts;
  for (const unsigned threads : {2u, 3u, 7u}) {
    const ScopedParallelPolicy parallel({threads, 0});
    for (int round = 0; round < 40; ++round) {
      CommandList list;
      list.width = kW;
      list.height = round % 10 == 0 ? 2 : kH;  // fewer rows than threads too
      list.background = rnd.color();
      const int count = rnd.integer(1, 6);
      for (int c = 0; c < count; ++c) {
        if (rnd.chance(0.2)) {
          list.commands.emplace_back(PushClipRect{RectF{rnd.coord(kW), rnd.coord(kH), rnd.real(0, 60), rnd.real(0, 50)}});
          continue;
        }
        MarkerBatch b;
        b.shape = static_cast<MarkerShape>(rnd.integer(0, 3));
        const int n = rnd.chance(0.5) ? rnd.integer(200, 3000) : rnd.integer(1, 40);
        for (int i = 0; i < n; ++i) b.positions.push_back({rnd.coord(kW), rnd.coord(kH)});
        if (rnd.chance(0.7)) b.sizes = {float(rnd.integer(0, 14))};
        else for (int i = 0; i < n; ++i) b.sizes.push_back(rnd.real(-1.0f, 30.0f));
        if (rnd.chance(0.6)) {
          b.fills = {rnd.color()};
        } else {
          const Rgba palette[3] = {rnd.color(), rnd.color(), rnd.color()};
          for (int i = 0; i < n; ++i) b.fills.push_back(palette[rnd.integer(0, 2)]);
        }
        b.stroke = rnd.color();
        b.strokeWidth = rnd.chance(0.7) ? 0.0f : rnd.real(0.0f, 4.0f);
        list.commands.emplace_back(std::move(b));
      }
      const Canvas fast = renderCommandList(list, noFonts);

      Canvas ref = makeCanvas(kW, static_cast<int>(list.height), list.background);
      ClipStack clips;
      for (const DrawCommand& command : list.commands) {
        if (const auto* push = std::get_if<PushClipRect>(&command)) pushClipRect(clips, ref, push->rect);
        else if (const auto* batch = std::get_if<MarkerBatch>(&command)) RefRaster::markers(ref, *batch, currentClip(clips));
      }
      ASSERT_EQ(firstDifference(fast, ref), "") << "round " << round << ", " << threads << " threads";
    }
  }
}

TEST(MatchesReference, RectsAndOutlines) {
  Random rnd(99);
  for (int round = 0; round < 400; ++round) {
    Canvas fast = rnd.canvas(kW, kH);
    Canvas ref = fast;
    const RectF r{rnd.coord(kW), rnd.coord(kH), rnd.real(-5.0f, 70.0f), rnd.real(-5.0f, 55.0f)};
    const Rgba fill = rnd.color(), stroke = rnd.color();
    const float width = rnd.chance(0.2) ? rnd.real(-2.0f, 0.0f) : rnd.real(0.0f, 40.0f);
    const auto clip = rnd.clip(kW, kH);
    fillRect(fast, r, fill, clip);
    strokeRect(fast, r, stroke, width, clip);
    RefRaster::fillRect(ref, r, fill, clip);
    RefRaster::strokeRect(ref, r, stroke, width, clip);
    ASSERT_EQ(firstDifference(fast, ref), "") << "round " << round;
  }
}

TEST(MatchesReference, Polylines) {
  Random rnd(7);
  for (int round = 0; round < 400; ++round) {
    Canvas fast = rnd.canvas(kW, kH);
    Canvas ref = fast;
    std::vector<PointF> pts;
    const int n = rnd.integer(0, 6);
    const float reach = rnd.chance(0.2) ? 400.0f : 30.0f;
    for (int i = 0; i < n; ++i) pts.push_back({rnd.real(-reach, kW + reach), rnd.real(-reach, kH + reach)});
    if (n >= 2 && rnd.chance(0.2)) pts[1] = pts[0];
    const Rgba color = rnd.color();
    // Wide lines take the pixel-by-pixel path, thin ones the stamp-by-stamp path.
    const float width = rnd.chance(0.3) ? rnd.real(0.0f, 60.0f) : rnd.real(-1.0f, 6.0f);
    const auto clip = rnd.clip(kW, kH);
    drawPolyline(fast, pts, color, width, clip);
    RefRaster::polyline(ref, pts, color, width, clip);
    ASSERT_EQ(firstDifference(fast, ref), "") << "round " << round << " width " << width;
  }
}

// Lines far wider than the canvas, many segments and translucent colours: the stamps are
// counted per pixel and each pixel blended its count of times, hundreds deep.
TEST(MatchesReference, WidePolylinesCountedPerPixel) {
  Random rnd(31);
  constexpr int W = 40, H = 30;
  for (int round = 0; round < 60; ++round) {
    Canvas fast = rnd.canvas(W, H);
    Canvas ref = fast;
    // Kinds: wide, wider than any reach, and wide with long segments whose stamp edges
    // cross the canvas (visible steps grouped into runs of equal stamps).
    const int kind = rnd.integer(0, 2);
    const float reach = kind == 2 ? 1500.0f : rnd.chance(0.3) ? 300.0f : 40.0f;
    const float width = kind == 0 ? rnd.real(2.0f, 120.0f) : kind == 1 ? (rnd.chance(0.5) ? 1e6f : 1e9f)
                                                                      : rnd.real(600.0f, 1400.0f);
    std::vector<PointF> pts;
    const int n = rnd.integer(2, kind == 2 ? 3 : 6);
    for (int i = 0; i < n; ++i) pts.push_back({rnd.real(-reach, W + reach), rnd.real(-reach, H + reach)});
    const Rgba color = rnd.color();
    const auto clip = rnd.clip(W, H);
    drawPolyline(fast, pts, color, width, clip);
    RefRaster::polyline(ref, pts, color, width, clip);
    ASSERT_EQ(firstDifference(fast, ref), "") << "round " << round << " width " << width;
  }
  // Long lines 800 wide whose swept band ends inside the canvas, so that runs of stamps
  // cover part of it: vertical, horizontal, diagonal, and ending near the canvas.
  const std::vector<std::vector<PointF>> edges = {{{-380, -1500}, {-380, 1500}},
                                                  {{-1500, -385}, {1500, -385}},
                                                  {{-1500, -2290}, {1500, 710}},
                                                  {{-1500, 15}, {-390, 15}}};
  for (std::size_t e = 0; e < edges.size(); ++e) {
    for (const Rgba color : {Rgba{10, 20, 200, 255}, Rgba{200, 20, 10, 9}}) {
      for (const Rgba bg : {Rgba{250, 240, 230, 255}, Rgba{250, 240, 230, 30}}) {
        Canvas fast = makeCanvas(W, H, bg);
        Canvas ref = fast;
        drawPolyline(fast, edges[e], color, 800.0f, std::nullopt);
        RefRaster::polyline(ref, edges[e], color, 800.0f, std::nullopt);
        EXPECT_EQ(firstDifference(fast, ref), "") << "line " << e << " alpha " << int(color.a);
        const int changed = countNot(fast, bg);
        EXPECT_TRUE(changed > 0 && changed < W * H) << "line " << e << ": " << changed;
      }
    }
  }
  // One 1000-step segment of width 1e6: every pixel is covered by all 1001 stamps.
  for (const Rgba color : {Rgba{10, 20, 200, 255}, Rgba{10, 20, 200, 3}}) {
    for (const std::uint8_t bgAlpha : {255, 40}) {
      Canvas fast = makeCanvas(W, H, Rgba{250, 240, 230, bgAlpha});
      Canvas ref = fast;
      drawPolyline(fast, {{-480, 10}, {520, 20}}, color, 1e6f, std::nullopt);
      RefRaster::polyline(ref, {{-480, 10}, {520, 20}}, color, 1e6f, std::nullopt);
      EXPECT_EQ(firstDifference(fast, ref), "") << "alpha " << int(color.a) << " background " << int(bgAlpha);
    }
  }
  // Past 2^24 steps, wide enough that the visible steps are grouped into runs.
  for (const float width : {100.0f, 2000.0f}) {
    Canvas fast = makeCanvas(W, H, Rgba{250, 240, 230, 255});
    Canvas ref = fast;
    const std::vector<PointF> pts{{-2.0e7f, 10.0f}, {2.0e7f, 30.0f}};
    drawPolyline(fast, pts, Rgba{10, 20, 200, 60}, width, std::nullopt);
    RefRaster::polyline(ref, pts, Rgba{10, 20, 200, 60}, width, std::nullopt);
    EXPECT_EQ(firstDifference(fast, ref), "") << "width " << width;
  }
}

// More stamps than one counting pass holds (about 1.7 million one-pixel stamps, a few
// per pixel): they are counted in several passes.
TEST(MatchesReference, ManyLinesOfOneColour) {
  Random rnd(3);
  constexpr int W = 500, H = 500;
  std::vector<std::vector<PointF>> points;
  for (int i = 0; i < 60000; ++i) {
    const float x = rnd.real(-10, W + 10), y = rnd.real(-10, H + 10);
    points.push_back({{x, y}, {x + rnd.real(-40, 40), y + rnd.real(-40, 40)}});
  }
  std::vector<PolylineRef> lines;
  for (const auto& p : points) lines.push_back({&p, 0.0f});
  const Rgba color{10, 20, 200, 40};
  Canvas fast = makeCanvas(W, H, Rgba{250, 240, 230, 255});
  Canvas ref = fast;
  drawPolylines(fast, lines, color, std::nullopt);
  for (const auto& p : points) RefRaster::polyline(ref, p, color, 0.0f, std::nullopt);
  EXPECT_EQ(firstDifference(fast, ref), "");
}

// A run of one colour whose first lines are thin and whose later ones are wide: the
// first are stamped one by one, then the run turns to counting per pixel, and the
// translucent pixels hold every stamp exactly once either way.
TEST(MatchesReference, RunTurningFromStampsToCounts) {
  Random rnd(19);
  constexpr int W = 60, H = 40;
  for (int round = 0; round < 40; ++round) {
    std::vector<std::vector<PointF>> points;
    std::vector<float> widths;
    const int thin = rnd.integer(1, 30), wide = rnd.integer(1, 4);
    for (int i = 0; i < thin + wide; ++i) {
      const float x = rnd.real(-10, W + 10), y = rnd.real(-10, H + 10);
      points.push_back({{x, y}, {x + rnd.real(-30, 30), y + rnd.real(-30, 30)}, {rnd.real(-10, W + 10), y}});
      widths.push_back(i < thin ? rnd.real(0.0f, 3.0f) : rnd.real(40.0f, 200.0f));
    }
    std::vector<PolylineRef> lines;
    for (std::size_t i = 0; i < points.size(); ++i) lines.push_back({&points[i], widths[i]});
    const Rgba color{200, 20, 10, static_cast<std::uint8_t>(rnd.integer(1, 90))};
    const auto clip = rnd.clip(W, H);
    Canvas fast = rnd.canvas(W, H);
    Canvas ref = fast;
    drawPolylines(fast, lines, color, clip);
    for (std::size_t i = 0; i < points.size(); ++i) RefRaster::polyline(ref, points[i], color, widths[i], clip);
    ASSERT_EQ(firstDifference(fast, ref), "") << "round " << round;
  }
}

// Consecutive polylines of one colour are drawn as one run; colour changes and clip
// changes split the runs, and the pixels are those of drawing every line in turn.
TEST(MatchesReference, RunsOfPolylinesInACommandList) {
  Random rnd(77);
  constexpr int W = 40, H = 30;
  const StbTextEngine noFonts;
  for (int round = 0; round < 25; ++round) {
    CommandList list;
    list.width = W;
    list.height = H;
    list.background = Rgba{250, 240, 230, rnd.chance(0.5) ? std::uint8_t{255} : std::uint8_t{90}};
    const Rgba palette[2] = {rnd.color(), rnd.color()};
    const int count = rnd.integer(1, 40);
    for (int i = 0; i < count; ++i) {
      if (rnd.chance(0.1)) {
        list.commands.emplace_back(PushClipRect{RectF{rnd.coord(W), rnd.coord(H), rnd.real(0, 40), rnd.real(0, 30)}});
        continue;
      }
      if (rnd.chance(0.05)) {
        list.commands.emplace_back(PopClipRect{});
        continue;
      }
      PolylineCommand line;
      const float reach = rnd.chance(0.3) ? 500.0f : 20.0f;
      line.points = {{rnd.real(-reach, W + reach), rnd.real(-reach, H + reach)},
                     {rnd.real(-reach, W + reach), rnd.real(-reach, H + reach)}};
      line.width = rnd.chance(0.5) ? rnd.real(0.0f, 4.0f) : rnd.chance(0.5) ? rnd.real(20.0f, 300.0f) : 1e9f;
      line.color = palette[rnd.chance(0.8) ? 0 : 1];
      list.commands.emplace_back(std::move(line));
    }
    const Canvas fast = renderCommandList(list, noFonts);

    Canvas ref = makeCanvas(W, H, list.background);
    ClipStack clips;
    for (const DrawCommand& command : list.commands) {
      if (const auto* push = std::get_if<PushClipRect>(&command)) pushClipRect(clips, ref, push->rect);
      else if (std::holds_alternative<PopClipRect>(command)) popClipRect(clips);
      else if (const auto* line = std::get_if<PolylineCommand>(&command))
        RefRaster::polyline(ref, line->points, line->color, line->width, currentClip(clips));
    }
    ASSERT_EQ(firstDifference(fast, ref), "") << "round " << round;
  }
}

// Beyond 2^24 steps several step numbers convert to the same float and stamp the same
// square; each of them blends again.
TEST(MatchesReference, PolylineWithMoreStepsThanFloatIntegers) {
  const std::vector<PointF> pts{{-2.0e7f, 10.0f}, {2.0e7f, 30.0f}};
  for (float width : {0.0f, 3.0f}) {
    Canvas fast = makeCanvas(kW, kH, Rgba{250, 240, 230, 255});
    Canvas ref = fast;
    drawPolyline(fast, pts, Rgba{10, 20, 200, 60}, width, std::nullopt);
    RefRaster::polyline(ref, pts, Rgba{10, 20, 200, 60}, width, std::nullopt);
    EXPECT_EQ(firstDifference(fast, ref), "") << "width " << width;
    EXPECT_NE(countNot(fast, Rgba{250, 240, 230, 255}), 0);
  }
}

TEST(HugeGeometry, CostsNoMoreThanTheCanvasAndKeepsThePixels) {
  const Rgba bg{250, 240, 230, 255};
  const Rgba ink{10, 20, 200, 90};
  // A line to (1e30, 1e30) steps one pixel per step near its start, like a short one.
  {
    Canvas fast = makeCanvas(kW, kH, bg);
    Canvas ref = fast;
    drawPolyline(fast, {{10, 20}, {1e30f, 1e30f}}, ink, 2.0f, std::nullopt);
    RefRaster::polyline(ref, {{10, 20}, {5010, 5020}}, ink, 2.0f, std::nullopt);
    EXPECT_EQ(firstDifference(fast, ref), "");
  }
  // A marker of size 1e9 covers the canvas; the same membership asked pixel by pixel.
  for (MarkerShape shape : {MarkerShape::circle, MarkerShape::diamond, MarkerShape::triangle}) {
    // Centred on the canvas, with the right edge at column 32, with the top row at row 32.
    for (PointF at : {PointF{30, 20}, PointF{-499999968.0f, 20}, PointF{30, 500000032.0f}}) {
      Canvas fast = makeCanvas(kW, kH, bg);
      Canvas ref = fast;
      MarkerBatch b;
      b.shape = shape;
      b.positions = {at};
      b.fills = {ink};
      b.sizes = {1e9f};
      const PixelRect clip{3, 4, 50, 40};
      drawMarkers(fast, b, clip);
      RefRaster::hugeMarker(ref, shape, at, 1e9f, ink, clip);
      EXPECT_EQ(firstDifference(fast, ref), "") << "shape " << int(shape) << " at " << at.x << "," << at.y;
    }
  }
  // Outline bands far wider than the canvas: only the visible part of each band is
  // visited, and no pass reaches beyond the rectangle.
  {
    Canvas fast = makeCanvas(kW, kH, bg);
    Canvas ref = fast;
    const Rgba line{0, 0, 0, 40};
    fillRect(fast, RectF{-3000, 5, 6000, 3000}, ink, std::nullopt);
    strokeRect(fast, RectF{-3000, 5, 6000, 3000}, line, 3020, std::nullopt);
    strokeRect(fast, RectF{10, 10, 5, 5}, line, 1e30f, std::nullopt);
    RefRaster::fillRect(ref, RectF{-3000, 5, 6000, 3000}, ink, std::nullopt);
    RefRaster::strokeRect(ref, RectF{-3000, 5, 6000, 3000}, line, 3020, std::nullopt);
    RefRaster::strokeRect(ref, RectF{10, 10, 5, 5}, line, 100, std::nullopt);  // as wide as 1e30 here
    EXPECT_EQ(firstDifference(fast, ref), "");
  }
}

TEST(HugeGeometry, NonFiniteCoordinatesTouchNoPixel) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Rgba bg{250, 240, 230, 255};
  Canvas canvas = makeCanvas(kW, kH, bg);
  drawPolyline(canvas, {{nan, 5}, {20, 5}}, Rgba{0, 0, 0, 255}, 3, std::nullopt);
  drawPolyline(canvas, {{5, 5}, {inf, 5}}, Rgba{0, 0, 0, 255}, 3, std::nullopt);
  drawPolyline(canvas, {{-3e38f, 5}, {3e38f, 5}}, Rgba{0, 0, 0, 255}, 3, std::nullopt);  // difference overflows
  fillRect(canvas, RectF{nan, 0, 10, 10}, Rgba{0, 0, 0, 255}, std::nullopt);
  strokeRect(canvas, RectF{0, 0, 10, 10}, Rgba{0, 0, 0, 255}, nan, std::nullopt);
  MarkerBatch b;
  b.positions = {{nan, 5}, {5, inf}, {-inf, -inf}};
  b.fills = {Rgba{0, 0, 0, 255}};
  b.sizes = {1e9f};
  for (MarkerShape shape : {MarkerShape::circle, MarkerShape::square, MarkerShape::diamond}) {
    b.shape = shape;
    drawMarkers(canvas, b, std::nullopt);
  }
  EXPECT_EQ(countNot(canvas, bg), 0);

  // A NaN width draws one-pixel stamps and a NaN size the smallest marker.
  drawPolyline(canvas, {{2, 2}, {6, 2}}, Rgba{0, 0, 0, 255}, nan, std::nullopt);
  b.positions = {{20, 20}};
  b.shape = MarkerShape::diamond;
  b.sizes = {nan};
  drawMarkers(canvas, b, std::nullopt);
  EXPECT_EQ(countNot(canvas, bg), 5 + 5);
}

}  // namespace

namespace {

// Dense lines, many vertices per pixel column, as line layers of long series give them.
enum class Shape { walk, steps, spikes, gaps };

std::vector<PointF> denseLine(Shape shape, Random& rnd, int n, int w, int h) {
  std::vector<PointF> pts;
  float y = h / 2.0f;
  for (int i = 0; i < n; ++i) {
    const float x = -3.0f + (w + 6.0f) * static_cast<float>(i) / static_cast<float>(n);
    switch (shape) {
      case Shape::walk: y += rnd.real(-1.5f, 1.5f); break;
      case Shape::steps:
        if (rnd.chance(0.01)) y = std::round(rnd.real(-5.0f, h + 5.0f));
        pts.push_back({x, y});  // step-after: a corner at every row
        break;
      case Shape::spikes: y = rnd.chance(0.02) ? rnd.real(-40.0f, h + 40.0f) : h / 2.0f + rnd.real(-0.5f, 0.5f); break;
      case Shape::gaps:
        y += rnd.real(-2.0f, 2.0f);
        if (rnd.chance(0.01)) pts.push_back({NAN, NAN});
        break;
    }
    pts.push_back({x, y});
  }
  return pts;
}

struct DenseCase {
  Shape shape;
  float width;
  Rgba color;
};

class DenseLines : public ::testing::TestWithParam<DenseCase> {};

// Their stamps are counted by centre once stamping one by one grows costly; every pixel
// must still be that of stamping every segment, translucent colours included.
TEST_P(DenseLines, MatchEveryStampDrawn) {
  const DenseCase c = GetParam();
  Random rnd(static_cast<unsigned>(c.shape) * 10 + static_cast<unsigned>(c.width));
  constexpr int W = 61, H = 47;
  for (int round = 0; round < 6; ++round) {
    const std::vector<PointF> pts = denseLine(c.shape, rnd, rnd.integer(2000, 30000), W, H);
    const auto clip = round % 2 ? rnd.clip(W, H) : std::nullopt;
    Canvas fast = rnd.canvas(W, H);
    Canvas ref = fast;
    drawPolyline(fast, pts, c.color, c.width, clip);
    // Line by line between the gaps, as the layer gives them.
    RefRaster::polyline(ref, pts, c.color, c.width, clip);
    ASSERT_EQ(firstDifference(fast, ref), "") << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(
    ShapesWidthsColours, DenseLines,
    ::testing::Values(DenseCase{Shape::walk, 1.0f, {10, 20, 200, 255}}, DenseCase{Shape::walk, 1.0f, {10, 20, 200, 70}},
                      DenseCase{Shape::walk, 0.0f, {10, 20, 200, 255}}, DenseCase{Shape::walk, 7.0f, {10, 20, 200, 3}},
                      DenseCase{Shape::steps, 1.0f, {200, 20, 10, 255}}, DenseCase{Shape::steps, 2.0f, {200, 20, 10, 120}},
                      DenseCase{Shape::spikes, 1.0f, {0, 0, 0, 255}}, DenseCase{Shape::spikes, 3.0f, {0, 0, 0, 40}},
                      DenseCase{Shape::gaps, 1.0f, {0, 120, 0, 255}}, DenseCase{Shape::gaps, 1.0f, {0, 120, 0, 200}},
                      DenseCase{Shape::walk, 20.0f, {10, 20, 200, 90}}));

}  // namespace

namespace {

// A run already counting by centres meets a segment of more steps than floats hold integers:
// around step 2^24 and beyond, several steps share a centre and each of them counts.
TEST(MatchesReference, CountedCentresOfStepsBeyondFloatIntegers) {
  Random rnd(11);
  constexpr int W = 61, H = 47;
  const std::vector<PointF> dense = denseLine(Shape::walk, rnd, 20000, W, H);
  // 2^25 steps; step 2^24 lies at x = 30, inside the canvas, as do its neighbours.
  const float reach = 16777216.0f;
  for (const std::vector<PointF>& across : {std::vector<PointF>{{30.0f - reach, 20.0f}, {30.0f + reach, 24.0f}},
                                            std::vector<PointF>{{30.0f - 3.0f * reach, 10.0f}, {30.0f + reach, 30.0f}}}) {
    const std::vector<PolylineRef> lines{{&dense, 1.0f}, {&across, 1.0f}};
    const Rgba color{10, 20, 200, 50};
    Canvas fast = makeCanvas(W, H, Rgba{250, 240, 230, 255});
    Canvas ref = fast;
    drawPolylines(fast, lines, color, std::nullopt);
    RefRaster::polyline(ref, dense, color, 1.0f, std::nullopt);
    RefRaster::polyline(ref, across, color, 1.0f, std::nullopt);
    EXPECT_EQ(firstDifference(fast, ref), "") << across[0].x;
  }
}

}  // namespace
