// The polygon filler against literal references: the pixel-centre rule by a winding count
// over every edge for every pixel, and coverage by clipping each ring to each pixel square.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ReferenceRaster.h"
#include "RenderTestSupport.h"
#include "render/FillPath.h"
#include "render/Region.h"

namespace {

using namespace RenderTest;

using Ring = std::vector<PointF>;

// Concatenates the rings and records each ring's exclusive end index, so two 4-point rings give
// ringEnds {4, 8}.
FillPathCommand fillPathOf(const std::vector<Ring>& rings, Rgba fill, FillRule rule) {
  FillPathCommand c;
  for (const Ring& ring : rings) {
    c.points.insert(c.points.end(), ring.begin(), ring.end());
    c.ringEnds.push_back(static_cast<std::uint32_t>(c.points.size()));
  }
  c.fill = fill;
  c.rule = rule;
  return c;
}

// Winding number of the point (x, y): the signed count of ring edges crossing the ray to its
// left, an edge holding its upper end but not its lower one.
int windingAt(const std::vector<Ring>& rings, double x, double y) {
  int w = 0;
  for (const Ring& ring : rings) {
    for (std::size_t i = 0; i < ring.size(); ++i) {
      PointF a = ring[i], b = ring[(i + 1) % ring.size()];
      int dir = 1;
      // Turning each edge upward with dir keeps its sign. The half-open test a.y <= y < b.y counts
      // a shared vertex once and never counts a horizontal edge.
      if (a.y > b.y) std::swap(a, b), dir = -1;
      if (!(a.y <= y && y < b.y)) continue;
      const double cx = a.x + (y - a.y) * (static_cast<double>(b.x) - a.x) / (static_cast<double>(b.y) - a.y);
      if (cx <= x) w += dir;
    }
  }
  return w;
}

// Even-odd looks only at parity, so a winding of 2 is outside under it but inside under non-zero.
bool insideBy(int winding, FillRule rule) { return rule == FillRule::evenOdd ? (winding & 1) != 0 : winding != 0; }

Canvas referenceCentres(const std::vector<Ring>& rings, Rgba fill, FillRule rule, int w, int h,
                        const std::optional<PixelRect>& clip) {
  Canvas c = makeCanvas(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (insideBy(windingAt(rings, x + 0.5, y + 0.5), rule)) RefRaster::blend(c, x, y, fill, clip);
  return c;
}

// Signed area of the ring cut to the pixel square [x, x+1) x [y, y+1).
double clippedArea(const Ring& ring, int px, int py) {
  std::vector<std::pair<double, double>> poly;
  for (const PointF& p : ring) poly.emplace_back(p.x, p.y);
  // One clipping pass against a half-plane, reading each edge from the previous vertex a to b.
  // cross is called only when a and b lie on opposite sides, so its divisor is never zero.
  const auto cut = [&](auto inside, auto cross) {
    std::vector<std::pair<double, double>> out;
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const auto a = poly[(i + poly.size() - 1) % poly.size()], b = poly[i];
      if (inside(b) != inside(a)) out.push_back(cross(a, b));
      if (inside(b)) out.push_back(b);
    }
    poly = out;
  };
  for (const double edge : {double(px), px + 1.0}) {
    // The low edge keeps points at or right of (or below) it, and the high edge keeps those at or
    // left of (or above) it.
    const bool low = edge == px;
    cut([&](auto p) { return low ? p.first >= edge : p.first <= edge; },
        [&](auto a, auto b) {
          return std::pair{edge, a.second + (edge - a.first) * (b.second - a.second) / (b.first - a.first)};
        });
  }
  for (const double edge : {double(py), py + 1.0}) {
    const bool low = edge == py;
    cut([&](auto p) { return low ? p.second >= edge : p.second <= edge; },
        [&](auto a, auto b) {
          return std::pair{a.first + (edge - a.second) * (b.first - a.first) / (b.second - a.second), edge};
        });
  }
  double area = 0.0;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const auto a = poly[i], b = poly[(i + 1) % poly.size()];
    // The shoelace sum, giving twice the signed area of the clipped polygon.
    area += a.first * b.second - b.first * a.second;
  }
  return 0.5 * area;
}

// Exact coverage for rings that do not overlap (holes run the other way round).
Canvas referenceCoverage(const std::vector<Ring>& rings, Rgba fill, int w, int h) {
  Canvas c = makeCanvas(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double area = 0.0;
      for (const Ring& ring : rings) area += clippedArea(ring, x, y);
      // A hole running the other way contributes negative area and cancels. fabs drops the ring
      // direction, and the cap at 1 guards rounding.
      const double coverage = std::min(1.0, std::fabs(area));
      // Coverage scales the fill's alpha, so half a pixel under alpha 140 blends at 70.
      const float alpha = static_cast<float>(coverage * fill.a);
      if (alpha > 0.0f) RefRaster::blend(c, x, y, Rgba{fill.r, fill.g, fill.b, RefRaster::toByte(alpha)}, std::nullopt);
    }
  return c;
}

// Returns the first pixel whose largest channel difference exceeds tolerance, or an empty string,
// so a failure prints the offending pixel.
std::string fillDifference(const Canvas& got, const Canvas& want, int tolerance) {
  for (int y = 0; y < got.height; ++y)
    for (int x = 0; x < got.width; ++x) {
      const Rgba a = pixel(got, x, y), b = pixel(want, x, y);
      const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
      if (d > tolerance) return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " + describe(a) + " vs " + describe(b);
    }
  return "";
}

const Ring kConcave = {{3.2f, 2.7f}, {30.6f, 4.1f}, {18.3f, 12.5f}, {33.9f, 24.2f}, {5.5f, 21.8f}};
const Ring kOuter = {{2.5f, 2.5f}, {36.5f, 2.5f}, {36.5f, 27.5f}, {2.5f, 27.5f}};
// Runs opposite to kOuter, so its winding cancels to 0 inside it; kHoleSameWay gives 2 there
// instead.
const Ring kHoleReversed = {{10.3f, 8.6f}, {10.3f, 20.2f}, {28.7f, 20.2f}, {28.7f, 8.6f}};
const Ring kHoleSameWay = {{10.3f, 8.6f}, {28.7f, 8.6f}, {28.7f, 20.2f}, {10.3f, 20.2f}};
const Ring kStar = {{20.0f, 1.5f}, {31.5f, 28.0f}, {2.5f, 11.0f}, {37.5f, 11.0f}, {8.5f, 28.0f}};
const Ring kBowtie = {{2.0f, 3.0f}, {36.0f, 26.0f}, {36.0f, 3.0f}, {2.0f, 26.0f}};
// kOnPixelEdges and kNeighbour share the edge x = 12 and lie on whole-pixel lines throughout.
const Ring kOnPixelEdges = {{4.0f, 4.0f}, {12.0f, 4.0f}, {12.0f, 9.0f}, {4.0f, 9.0f}};
const Ring kNeighbour = {{12.0f, 4.0f}, {20.0f, 4.0f}, {20.0f, 9.0f}, {12.0f, 9.0f}};
// Every vertex lies about 1e29 to 1e30 away, far outside the 40 by 30 canvas.
const Ring kHuge = {{-1e30f, -1e30f}, {1e30f, -2e29f}, {3e29f, 1e30f}};
// Spans y 5.0 to 5.4, below the row of centres at y = 5.5, so no centre falls inside it.
const Ring kSliver = {{1.0f, 5.0f}, {38.0f, 5.2f}, {1.0f, 5.4f}};

struct CentreCase {
  const char* name;
  std::vector<Ring> rings;
  FillRule rule;
  std::optional<PixelRect> clip;
};

class FillPathCentres : public ::testing::TestWithParam<CentreCase> {};

TEST_P(FillPathCentres, MatchesTheWindingOfEachPixelCentre) {
  const CentreCase& c = GetParam();
  // An opaque and a translucent fill: a pixel painted twice or blended wrongly changes the
  // translucent result.
  for (const Rgba fill : {Rgba{200, 30, 60, 255}, Rgba{20, 90, 200, 120}}) {
    Canvas got = makeCanvas(40, 30);
    fillPath(got, fillPathOf(c.rings, fill, c.rule), visibleArea(got, c.clip));
    const Canvas want = referenceCentres(c.rings, fill, c.rule, 40, 30, c.clip);
    // Tolerance 0 requires the filler to match the reference byte for byte.
    EXPECT_EQ(fillDifference(got, want, 0), "") << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, FillPathCentres,
    ::testing::Values(CentreCase{"concave", {kConcave}, FillRule::nonZero, std::nullopt},
                      CentreCase{"hole reversed nonzero", {kOuter, kHoleReversed}, FillRule::nonZero, std::nullopt},
                      CentreCase{"hole same way nonzero", {kOuter, kHoleSameWay}, FillRule::nonZero, std::nullopt},
                      CentreCase{"hole same way evenodd", {kOuter, kHoleSameWay}, FillRule::evenOdd, std::nullopt},
                      CentreCase{"star nonzero", {kStar}, FillRule::nonZero, std::nullopt},
                      CentreCase{"star evenodd", {kStar}, FillRule::evenOdd, std::nullopt},
                      CentreCase{"bowtie", {kBowtie}, FillRule::nonZero, std::nullopt},
                      CentreCase{"edges on pixel edges", {kOnPixelEdges, kNeighbour}, FillRule::nonZero, std::nullopt},
                      CentreCase{"clipped", {kStar}, FillRule::evenOdd, PixelRect{7, 5, 26, 19}},
                      CentreCase{"huge coordinates", {kHuge}, FillRule::nonZero, std::nullopt},
                      CentreCase{"sliver", {kSliver}, FillRule::nonZero, std::nullopt}),
    [](const auto& info) {
      std::string name = info.param.name;
      // Replaces every non-alphanumeric character with '_', because gtest parameter names allow
      // only letters, digits and underscores.
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

TEST(FillPath, RingsSharingAnEdgePaintEachPixelOnce) {
  // Translucent: a pixel painted twice would come out darker.
  const Rgba fill{0, 0, 0, 100};
  Canvas got = makeCanvas(40, 30);
  fillPath(got, fillPathOf({kOnPixelEdges, kNeighbour}, fill, FillRule::nonZero), visibleArea(got, std::nullopt));
  // The two rectangles together cover x 4 to 20 and y 4 to 9: 16 columns by 5 rows.
  EXPECT_EQ(countNot(got, kWhite), 16 * 5);
  // The pixels either side of the shared edge at x = 12 must match, so neither rectangle paints
  // its neighbour's column.
  EXPECT_EQ(pixel(got, 11, 6), pixel(got, 12, 6));
}

struct CoverageCase {
  const char* name;
  std::vector<Ring> rings;
};

class FillPathCoverage : public ::testing::TestWithParam<CoverageCase> {};

TEST_P(FillPathCoverage, BlendsEachPixelAtItsCoveredArea) {
  const CoverageCase& c = GetParam();
  for (const Rgba fill : {Rgba{200, 30, 60, 255}, Rgba{20, 90, 200, 140}}) {
    Canvas got = makeCanvas(40, 30);
    fillPathSmooth(got, fillPathOf(c.rings, fill, FillRule::nonZero), visibleArea(got, std::nullopt));
    const Canvas want = referenceCoverage(c.rings, fill, 40, 30);
    // One step of the alpha byte either way: the sums run in another order.
    EXPECT_EQ(fillDifference(got, want, 1), "") << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, FillPathCoverage,
                         ::testing::Values(CoverageCase{"concave", {kConcave}},
                                           CoverageCase{"hole", {kOuter, kHoleReversed}},
                                           CoverageCase{"on_pixel_edges", {kOnPixelEdges, kNeighbour}},
                                           CoverageCase{"sliver", {kSliver}},
                                           CoverageCase{"huge", {kHuge}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whether any ring edge passes through the pixel square (a segment against a box).
bool edgeMeetsPixel(const std::vector<Ring>& rings, int px, int py) {
  for (const Ring& ring : rings) {
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const PointF a = ring[i], b = ring[(i + 1) % ring.size()];
      double t0 = 0.0, t1 = 1.0;
      const double d[2] = {static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y};
      const double o[2] = {a.x, a.y}, lo[2] = {double(px), double(py)};
      bool meets = true;
      for (int k = 0; k < 2 && meets; ++k) {
        // An edge parallel to this axis meets the slab only if its fixed coordinate lies within
        // it.
        if (d[k] == 0.0) {
          meets = o[k] >= lo[k] && o[k] <= lo[k] + 1.0;
          continue;
        }
        double u0 = (lo[k] - o[k]) / d[k], u1 = (lo[k] + 1.0 - o[k]) / d[k];
        if (u0 > u1) std::swap(u0, u1);
        t0 = std::max(t0, u0), t1 = std::min(t1, u1);
        meets = t0 <= t1;
      }
      if (meets) return true;
    }
  }
  return false;
}

// Away from every edge the smooth fill is the whole-pixel fill, whatever the rule: the star's
// centre is a hole under even-odd and filled under non-zero.
TEST(FillPath, SmoothEqualsWholePixelsAwayFromEdges) {
  for (const FillRule rule : {FillRule::nonZero, FillRule::evenOdd}) {
    const FillPathCommand path = fillPathOf({kStar, kBowtie}, Rgba{10, 120, 40, 200}, rule);
    Canvas whole = makeCanvas(40, 30), smooth = makeCanvas(40, 30);
    fillPath(whole, path, visibleArea(whole, std::nullopt));
    fillPathSmooth(smooth, path, visibleArea(smooth, std::nullopt));
    int compared = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        // Skips pixels an edge touches, where the two fillers are expected to differ.
        if (edgeMeetsPixel({kStar, kBowtie}, x, y)) continue;
        ++compared;
        EXPECT_EQ(pixel(smooth, x, y), pixel(whole, x, y)) << x << "," << y;
      }
    // Requires a fair number of pixels compared, so the loop cannot pass by skipping everything.
    EXPECT_GT(compared, 300);
  }
  Canvas evenOdd = makeCanvas(40, 30);
  fillPathSmooth(evenOdd, fillPathOf({kStar}, Rgba{10, 120, 40, 255}, FillRule::evenOdd), visibleArea(evenOdd, std::nullopt));
  // (20, 17) lies in the star's central region, whose winding of 2 is even, so even-odd leaves it
  // white.
  EXPECT_EQ(pixel(evenOdd, 20, 17), kWhite);
}

TEST(FillPath, RingsThatAreNotShapesDrawNothing) {
  const std::vector<Ring> cases[] = {
      {{{1, 1}, {30, 1}}},                                  // two points
      {{{1, 1}, {30, 1}, {20, 1}}},                          // no area
      {{{1, 1}, {30, NAN}, {20, 20}}},                       // not a number
      {{{1, 1}, {INFINITY, 5}, {20, 20}}},                   // infinite
  };
  for (const auto& rings : cases) {
    for (const bool smooth : {false, true}) {
      Canvas got = makeCanvas(40, 30);
      const FillPathCommand path = fillPathOf(rings, Rgba{0, 0, 0, 255}, FillRule::nonZero);
      // Each degenerate ring goes through both the whole-pixel and the smooth filler.
      smooth ? fillPathSmooth(got, path, visibleArea(got, std::nullopt)) : fillPath(got, path, visibleArea(got, std::nullopt));
      EXPECT_EQ(countNot(got, kWhite), 0);
    }
  }
}

// Many vertices in few pixels: the filler's work follows the edges that cross scan lines.
TEST(FillPath, ManyVerticesZigzag) {
  Ring ring;
  std::mt19937 random(5);
  std::uniform_real_distribution<float> jitter(0.0f, 20.0f);
  constexpr int kPoints = 200000;
  // The points march left to right from x = 2 to 38 with y jittered within 5 to 25, then the ring
  // closes along y = 28.
  for (int i = 0; i < kPoints; ++i) ring.push_back({2.0f + 36.0f * i / kPoints, 5.0f + jitter(random)});
  ring.push_back({38.0f, 28.0f});
  ring.push_back({2.0f, 28.0f});
  const FillPathCommand path = fillPathOf({ring}, Rgba{0, 0, 0, 255}, FillRule::nonZero);
  Canvas whole = makeCanvas(40, 30), smooth = makeCanvas(40, 30);
  fillPath(whole, path, visibleArea(whole, std::nullopt));
  fillPathSmooth(smooth, path, visibleArea(smooth, std::nullopt));
  // Row 27's centres at y = 27.5 lie below every jittered point, so the fill is solid there.
  EXPECT_EQ(pixel(whole, 20, 27), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(pixel(smooth, 20, 27), (Rgba{0, 0, 0, 255}));
  // Row 1's centres at y = 1.5 lie above every point, so nothing is painted there.
  EXPECT_EQ(pixel(whole, 20, 1), kWhite);
}

}  // namespace
