#include "render/Antialias.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "render/AntialiasCoverage.h"
#include "render/Painter.h"
#include "render/Region.h"
#include "scene/WorkerThreads.h"

namespace Tarquell {

namespace {

// Pixel range [lo, hi) that a float interval [a, b) touches, cut to [vlo, vhi).
void touchedRange(double a, double b, std::int64_t vlo, std::int64_t vhi, std::int64_t& lo, std::int64_t& hi) {
  lo = std::max<std::int64_t>(vlo, clampCoord(std::floor(a)));
  hi = std::min<std::int64_t>(vhi, clampCoord(std::ceil(b)));
}

// Exact area coverage: a pixel inside gets the plain colour (the whole-pixel bytes), a
// pixel on an edge the overlap area times alpha.
void fillRectSmooth(Canvas& canvas, const RectF& r, Rgba color, const PixelRect& vis, Painter& painter) {
  if (std::isnan(r.x) || std::isnan(r.y) || !(r.width > 0.0f) || !(r.height > 0.0f) || color.a == 0) return;
  const double x0 = r.x, y0 = r.y, x1 = static_cast<double>(r.x) + r.width, y1 = static_cast<double>(r.y) + r.height;
  if (std::isnan(x1) || std::isnan(y1)) return;
  std::int64_t px0, px1, py0, py1;
  touchedRange(x0, x1, vis.x0, vis.x1, px0, px1);
  touchedRange(y0, y1, vis.y0, vis.y1, py0, py1);
  if (px0 >= px1 || py0 >= py1) return;
  const auto overlap = [](double a, double b, std::int64_t p) {
    return std::max(0.0, std::min(b, static_cast<double>(p + 1)) - std::max(a, static_cast<double>(p)));
  };
  // Columns fully inside form one span per row.
  std::int64_t in0 = std::max<std::int64_t>(px0, clampCoord(std::ceil(x0)));
  std::int64_t in1 = std::min<std::int64_t>(px1, clampCoord(std::floor(x1)));
  if (in1 < in0) in1 = in0;
  for (std::int64_t y = py0; y < py1; ++y) {
    const double cy = overlap(y0, y1, y);
    if (cy >= 1.0 && in0 < in1) painter.span(pixelAt(canvas, in0, y), in1 - in0);
    for (std::int64_t x = px0; x < px1; ++x) {
      if (cy >= 1.0 && x >= in0 && x < in1) continue;
      const double c = cy * overlap(x0, x1, x);
      if (c >= 1.0) {
        painter.blend(pixelAt(canvas, x, y));
        continue;
      }
      const std::uint8_t a = roundToByte(static_cast<float>(c * color.a));
      if (a != 0) blendGeneral(pixelAt(canvas, x, y), makeBlendSource(Rgba{color.r, color.g, color.b, a}));
    }
  }
}

void drawRectSmooth(Canvas& canvas, const RectCommand& c, const PixelRect& vis) {
  Painter fill(c.fill);
  fillRectSmooth(canvas, c.rect, c.fill, vis, fill);
  const OutlineBands bands = rectOutlineBands(c.rect, c.strokeWidth);
  Painter stroke(c.stroke);
  for (int i = 0; i < bands.count; ++i) {
    fillRectSmooth(canvas, bands.bands[static_cast<std::size_t>(i)], c.stroke, vis, stroke);
  }
}

// Sample masks over a band of rows; shapes OR their samples in, so a polyline's segments
// cover each sample once however they overlap.
class SampleBuffer {
 public:
  void reset(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    x0_ = x0, y0_ = y0, x1_ = x1, y1_ = y1;
    bits_.assign(static_cast<std::size_t>((x1 - x0) * (y1 - y0)), 0);
  }
  template <class SpanAt>
  void add(float top, float bottom, SpanAt&& spanAt) {
    const std::int64_t ry0 = std::max<std::int64_t>(y0_, clampCoord(std::floor(top)));
    const std::int64_t ry1 = std::min<std::int64_t>(y1_, clampCoord(std::ceil(bottom)));
    for (std::int64_t y = ry0; y < ry1; ++y) {
      std::uint16_t* row = bits_.data() + static_cast<std::size_t>((y - y0_) * (x1_ - x0_));
      for (int s = 0; s < kSamplesPerSide; ++s) {
        const auto span = spanAt(sampleY(y, s));
        if (!span) continue;
        const std::int64_t c0 = std::max<std::int64_t>(x0_, clampCoord(std::floor(span->x0)));
        const std::int64_t c1 = std::min<std::int64_t>(x1_, clampCoord(std::floor(span->x1)) + 1);
        const std::uint16_t full = static_cast<std::uint16_t>(0xFu << (s * kSamplesPerSide));
        for (std::int64_t x = c0; x < c1; ++x) {
          const bool inside = span->x0 <= static_cast<float>(x) && static_cast<float>(x) + 1.0f <= span->x1;
          row[x - x0_] = static_cast<std::uint16_t>(row[x - x0_] | (inside ? full : spanBits(*span, x, s)));
        }
      }
    }
  }
  // Calls f(x, y, level) for every pixel with at least one sample covered.
  template <class F>
  void forEachCovered(F&& f) const {
    for (std::int64_t y = y0_; y < y1_; ++y) {
      const std::uint16_t* row = bits_.data() + static_cast<std::size_t>((y - y0_) * (x1_ - x0_));
      for (std::int64_t x = x0_; x < x1_; ++x) {
        if (row[x - x0_] != 0) f(x, y, std::popcount(row[x - x0_]));
      }
    }
  }
  void blendInto(Canvas& canvas, const LevelSources& sources) const {
    forEachCovered([&](std::int64_t x, std::int64_t y, int level) { sources.blend(pixelAt(canvas, x, y), level); });
  }

 private:
  std::int64_t x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
  std::vector<std::uint16_t> bits_;
};

// At most this many pixels of sample masks at once (8 MiB); taller areas go in bands.
constexpr std::int64_t kBufferPixels = std::int64_t{1} << 22;

struct Bounded {
  ConvexPolygon poly;
  float x0, y0, x1, y1;
};

// Visible pixels of a float box.
double visibleBoxArea(double x0, double y0, double x1, double y1, const PixelRect& vis) {
  const double w = std::min<double>(x1, vis.x1) - std::max<double>(x0, vis.x0);
  const double h = std::min<double>(y1, vis.y1) - std::max<double>(y0, vis.y0);
  return w > 0.0 && h > 0.0 ? (w + 1.0) * (h + 1.0) : 0.0;
}

// False, drawing nothing, when sampling would cost more than `budget`.
bool drawPolylineSmooth(Canvas& canvas, const PolylineCommand& c, const PixelRect& vis, double& budget,
                        WorkBudget* work) {
  if (c.color.a == 0 || c.points.size() < 2) return true;
  const std::int64_t h = stampHalf(c.width);
  std::vector<Bounded> parts;
  double bx0 = INFINITY, by0 = INFINITY, bx1 = -INFINITY, by1 = -INFINITY;
  for (std::size_t i = 1; i < c.points.size(); ++i) {
    const ConvexPolygon poly = stampedSegment(c.points[i - 1], c.points[i], h);
    if (poly.count < 3) continue;
    Bounded b{poly, INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (int k = 0; k < poly.count; ++k) {
      const PointF p = poly.points[static_cast<std::size_t>(k)];
      b.x0 = std::min(b.x0, p.x), b.x1 = std::max(b.x1, p.x), b.y0 = std::min(b.y0, p.y), b.y1 = std::max(b.y1, p.y);
    }
    if (!(b.x1 > vis.x0 && b.x0 < vis.x1 && b.y1 > vis.y0 && b.y0 < vis.y1)) continue;
    bx0 = std::min<double>(bx0, b.x0), by0 = std::min<double>(by0, b.y0);
    bx1 = std::max<double>(bx1, b.x1), by1 = std::max<double>(by1, b.y1);
    parts.push_back(b);
  }
  if (parts.empty()) return true;
  std::int64_t x0, x1, y0, y1;
  touchedRange(bx0, bx1, vis.x0, vis.x1, x0, x1);
  touchedRange(by0, by1, vis.y0, vis.y1, y0, y1);
  if (x0 >= x1 || y0 >= y1) return true;
  double cost = static_cast<double>(x1 - x0) * static_cast<double>(y1 - y0);
  for (const Bounded& b : parts) cost += visibleBoxArea(b.x0, b.y0, b.x1, b.y1, vis);
  if (cost > budget) return false;
  budget -= cost;
  chargeWork(work, workUnits(cost));
  LevelSources sources;
  sources.prepare(c.color);
  // Each thread samples and blends its own rows: a pixel's samples are the same whichever
  // thread ORs them, so the result is that of one thread. A segment costs about a
  // microsecond of sampling, far more than a plain element of work.
  const std::int64_t rows = y1 - y0;
  const unsigned threads = static_cast<unsigned>(std::min<std::int64_t>(threadsFor(parts.size() * 64), rows));
  const std::int64_t bandRows = std::max<std::int64_t>(1, kBufferPixels / threads / (x1 - x0));
  runTasks(threads, threads, [&](std::size_t t) {
    const auto [first, last] = chunkRange(static_cast<std::size_t>(rows), threads, t);
    const std::int64_t end = y0 + static_cast<std::int64_t>(last);
    SampleBuffer buffer;
    for (std::int64_t top = y0 + static_cast<std::int64_t>(first); top < end; top += bandRows) {
      const std::int64_t bottom = std::min(end, top + bandRows);
      buffer.reset(x0, top, x1, bottom);
      for (const Bounded& b : parts) {
        if (b.y1 <= static_cast<float>(top) || b.y0 >= static_cast<float>(bottom)) continue;
        buffer.add(b.y0, b.y1, [&](float y) { return polygonSpan(b.poly, y); });
      }
      buffer.blendInto(canvas, sources);
    }
  });
  return true;
}

// Markers up to this reach share one coverage stamp per size; larger ones are sampled
// over their visible part only.
constexpr std::int64_t kStampReach = 512;

// One marker's coverage around its whole-pixel centre: the same for every marker of one
// shape and size, so it is sampled once per size.
struct MarkerStamp {
  struct Cell {
    std::int32_t dx, dy;
    int level;
  };
  std::vector<Cell> cells;
  std::int64_t reach = 0;
  std::uint32_t radiusBits = 0;
  bool ready = false;

  // False when the marker is too large for a stamp.
  bool prepare(MarkerShape shape, float r) {
    std::uint32_t bits;
    std::memcpy(&bits, &r, 4);
    if (ready && bits == radiusBits) return reach <= kStampReach;
    ready = true;
    radiusBits = bits;
    cells.clear();
    reach = clampCoord(std::ceil(r)) + 2;
    if (reach > kStampReach) return false;
    const MarkerShapeArea m = markerShapeArea(shape, 0.0f, 0.0f, r);
    SampleBuffer buffer;
    buffer.reset(-reach, -reach, reach + 1, reach + 1);
    buffer.add(static_cast<float>(-reach), static_cast<float>(reach + 1), [&](float y) { return markerSpan(m, y); });
    buffer.forEachCovered([&](std::int64_t x, std::int64_t y, int level) {
      cells.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), level});
    });
    return true;
  }
};

void drawMarkersOneByOne(Canvas& canvas, const MarkerBatch& b, const PixelRect& vis);

// Markers of one colour and size may be gathered in any order: each pixel keeps the product
// of (1 - coverage x alpha) over the markers touching it, in 16-bit fixed point, and is then
// blended once at 1 minus that product. A dense batch then costs one multiply per covered
// cell instead of one blend. Up to this many visible pixels (64 MiB of products).
constexpr std::int64_t kGatherPixels = std::int64_t{1} << 25;

void gatherMarkers(Canvas& canvas, const MarkerBatch& b, const PixelRect& vis, const MarkerStamp& stamp) {
  const Rgba color = b.fills[0];
  std::array<std::uint32_t, kCoverageLevels + 1> keepFactor{};
  for (int l = 0; l <= kCoverageLevels; ++l) {
    const double alpha = static_cast<double>(l) / kCoverageLevels * color.a / 255.0;
    keepFactor[static_cast<std::size_t>(l)] = static_cast<std::uint32_t>(std::lround((1.0 - alpha) * 65535.0));
  }
  const std::int64_t width = vis.x1 - vis.x0;
  std::vector<std::uint16_t> keep(static_cast<std::size_t>(width * (vis.y1 - vis.y0)), 65535);
  const std::int64_t reach = stamp.reach;
  // Each cell as an offset into the products and its factor, for markers wholly inside.
  struct Step {
    std::int64_t offset;
    std::uint32_t factor;
  };
  std::vector<Step> steps;
  steps.reserve(stamp.cells.size());
  for (const MarkerStamp::Cell& c : stamp.cells) {
    steps.push_back({c.dy * width + c.dx, keepFactor[static_cast<std::size_t>(c.level)]});
  }
  for (const PointF& p : b.positions) {
    const float fx = roundHalfAway(p.x), fy = roundHalfAway(p.y);
    if (!std::isfinite(fx) || !std::isfinite(fy)) continue;
    const std::int64_t x = clampCoord(fx), y = clampCoord(fy);
    if (x + reach < vis.x0 || x - reach >= vis.x1 || y + reach < vis.y0 || y - reach >= vis.y1) continue;
    const bool inside = x - reach >= vis.x0 && x + reach < vis.x1 && y - reach >= vis.y0 && y + reach < vis.y1;
    if (inside) {
      std::uint16_t* centre = keep.data() + ((y - vis.y0) * width + (x - vis.x0));
      for (const Step& step : steps) {
        std::uint16_t& k = centre[step.offset];
        k = static_cast<std::uint16_t>((k * step.factor + 32767u) / 65535u);
      }
      continue;
    }
    for (const MarkerStamp::Cell& c : stamp.cells) {
      const std::int64_t px = x + c.dx, py = y + c.dy;
      if (px < vis.x0 || px >= vis.x1 || py < vis.y0 || py >= vis.y1) continue;
      std::uint16_t& k = keep[static_cast<std::size_t>((py - vis.y0) * width + (px - vis.x0))];
      k = static_cast<std::uint16_t>((k * keepFactor[static_cast<std::size_t>(c.level)] + 32767u) / 65535u);
    }
  }
  std::array<BlendSource, 256> sources;
  for (int a = 0; a < 256; ++a) {
    const Rgba c{color.r, color.g, color.b, static_cast<std::uint8_t>(a)};
    sources[static_cast<std::size_t>(a)] = makeBlendSource(c);
  }
  for (std::int64_t y = vis.y0; y < vis.y1; ++y) {
    const std::uint16_t* row = keep.data() + static_cast<std::size_t>((y - vis.y0) * width);
    for (std::int64_t x = vis.x0; x < vis.x1; ++x) {
      const std::uint16_t k = row[x - vis.x0];
      if (k == 65535) continue;
      const std::uint8_t a = roundToByte(static_cast<float>(65535 - k) / 65535.0f * 255.0f);
      std::uint8_t* px = pixelAt(canvas, x, y);
      if (a == 255) {  // what the rule gives for an opaque source, without the arithmetic
        px[0] = color.r, px[1] = color.g, px[2] = color.b, px[3] = 255;
      } else if (a != 0) {
        blendGeneral(px, sources[a]);
      }
    }
  }
}

// What sampling the markers costs: cells of their coverage, each marker cut to the visible
// area, plus their outlines.
double markersCost(const MarkerBatch& b, const PixelRect& vis) {
  const double visible = static_cast<double>(vis.x1 - vis.x0) * static_cast<double>(vis.y1 - vis.y0);
  const bool outlined = b.shape == MarkerShape::square && b.strokeWidth > 0.0f;
  const auto one = [&](float size) {
    const double side = 2.0 * std::ceil(static_cast<double>(markerSizeRadius(size))) + 5.0;
    return std::min(side * side, visible) * (outlined ? 2.0 : 1.0);
  };
  if (b.sizes.size() == 1) return one(b.sizes[0]) * static_cast<double>(b.positions.size());
  double cost = 0.0;
  for (const float size : b.sizes) cost += one(size);
  return cost;
}

bool drawMarkersSmooth(Canvas& canvas, const MarkerBatch& b, const PixelRect& vis, double& budget, WorkBudget* work) {
  if (b.positions.empty()) return true;
  checkMarkerBatch(b, "CpuRenderer::drawMarkers");
  const double cost = markersCost(b, vis);
  if (cost > budget) return false;
  budget -= cost;
  chargeWork(work, workUnits(cost));
  const bool outlined = b.shape == MarkerShape::square && b.strokeWidth > 0.0f;
  if (b.fills.size() == 1 && b.sizes.size() == 1 && !outlined && b.fills[0].a != 0) {
    MarkerStamp stamp;
    const std::int64_t visible = static_cast<std::int64_t>(vis.x1 - vis.x0) * (vis.y1 - vis.y0);
    if (stamp.prepare(b.shape, markerSizeRadius(b.sizes[0])) && visible <= kGatherPixels &&
        static_cast<double>(stamp.cells.size()) * static_cast<double>(b.positions.size()) >=
            static_cast<double>(visible)) {
      gatherMarkers(canvas, b, vis, stamp);
      return true;
    }
  }
  drawMarkersOneByOne(canvas, b, vis);
  return true;
}

void drawMarkersOneByOne(Canvas& canvas, const MarkerBatch& b, const PixelRect& vis) {
  const bool outlined = b.shape == MarkerShape::square && b.strokeWidth > 0.0f;
  MarkerStamp stamp;
  LevelSources sources;
  Painter stroke(b.stroke);
  SampleBuffer large;
  for (std::size_t i = 0; i < b.positions.size(); ++i) {
    const float cx = roundHalfAway(b.positions[i].x), cy = roundHalfAway(b.positions[i].y);
    if (!std::isfinite(cx) || !std::isfinite(cy)) continue;
    const float r = markerSizeRadius(b.sizes.size() == 1 ? b.sizes[0] : b.sizes[i]);
    sources.prepare(b.fills.size() == 1 ? b.fills[0] : b.fills[i]);
    if (sources.color.a != 0) {
      if (stamp.prepare(b.shape, r)) {
        const std::int64_t x = clampCoord(cx), y = clampCoord(cy);
        if (x + stamp.reach >= vis.x0 && x - stamp.reach < vis.x1 && y + stamp.reach >= vis.y0 &&
            y - stamp.reach < vis.y1) {
          for (const MarkerStamp::Cell& c : stamp.cells) {
            const std::int64_t px = x + c.dx, py = y + c.dy;
            if (px >= vis.x0 && px < vis.x1 && py >= vis.y0 && py < vis.y1) {
              sources.blend(pixelAt(canvas, px, py), c.level);
            }
          }
        }
      } else {
        const MarkerShapeArea m = markerShapeArea(b.shape, cx, cy, r);
        const double reach = static_cast<double>(stamp.reach);
        std::int64_t x0, x1, y0, y1;
        touchedRange(cx - reach, cx + reach + 1.0, vis.x0, vis.x1, x0, x1);
        touchedRange(cy - reach, cy + reach + 1.0, vis.y0, vis.y1, y0, y1);
        // Band by band, like long polylines, so memory stays bounded.
        const std::int64_t bandRows = x1 > x0 ? std::max<std::int64_t>(1, kBufferPixels / (x1 - x0)) : 1;
        for (std::int64_t top = y0; x0 < x1 && top < y1; top += bandRows) {
          large.reset(x0, top, x1, std::min(y1, top + bandRows));
          large.add(static_cast<float>(top), static_cast<float>(std::min(y1, top + bandRows)),
                    [&](float y) { return markerSpan(m, y); });
          large.blendInto(canvas, sources);
        }
      }
    }
    if (outlined) {
      const OutlineBands bands = rectOutlineBands(RectF{cx - r, cy - r, 2.0f * r, 2.0f * r}, b.strokeWidth);
      for (int k = 0; k < bands.count; ++k) {
        fillRectSmooth(canvas, bands.bands[static_cast<std::size_t>(k)], b.stroke, vis, stroke);
      }
    }
  }
}

}  // namespace

Antialiaser::Antialiaser(const Canvas& canvas, WorkBudget* work)
    : budget_(kWorkPerPixel * static_cast<double>(canvas.width) * static_cast<double>(canvas.height) + kWorkFloor),
      work_(work) {}

bool polylineCoversArea(const PolylineCommand& line, const PixelRect& vis) {
  if (!vis.valid() || line.points.size() < 2) return false;
  const std::int64_t h = stampHalf(line.width);
  // Across its length a stamped segment is at most its stamp's diagonal wide, so a thin line
  // cannot hold an area wider than that in every direction.
  const std::int64_t side = 2 * std::min<std::int64_t>(h, std::int64_t{1} << 40) + 1;
  if (2 * side < std::min<std::int64_t>(vis.x1 - vis.x0, vis.y1 - vis.y0)) return false;
  const double corners[4][2] = {{double(vis.x0), double(vis.y0)},
                                {double(vis.x1), double(vis.y0)},
                                {double(vis.x1), double(vis.y1)},
                                {double(vis.x0), double(vis.y1)}};
  for (std::size_t i = 1; i < line.points.size(); ++i) {
    const ConvexPolygon poly = stampedSegment(line.points[i - 1], line.points[i], h);
    if (poly.count < 3) continue;
    // A convex polygon holds the rectangle when it holds its corners: each corner on the inner
    // side of every edge (or on it), whichever way the polygon turns.
    bool holds = true;
    for (int turn : {1, -1}) {
      holds = true;
      for (int k = 0; k < poly.count && holds; ++k) {
        const PointF a = poly.points[static_cast<std::size_t>(k)];
        const PointF b = poly.points[static_cast<std::size_t>((k + 1) % poly.count)];
        for (const auto& c : corners) {
          const double cross = (double(b.x) - a.x) * (c[1] - a.y) - (double(b.y) - a.y) * (c[0] - a.x);
          if (!(cross * turn >= 0.0)) {
            holds = false;
            break;
          }
        }
      }
      if (holds) return true;
    }
  }
  return false;
}

bool Antialiaser::draw(Canvas& canvas, const DrawCommand& command, const std::optional<PixelRect>& clip) {
  const auto* rect = std::get_if<RectCommand>(&command);
  const auto* line = std::get_if<PolylineCommand>(&command);
  const auto* markers = std::get_if<MarkerBatch>(&command);
  if (!rect && !line && !markers) return false;
  if (markers && !markers->positions.empty()) checkMarkerBatch(*markers, "CpuRenderer::drawMarkers");
  const PixelRect vis = visibleArea(canvas, clip);
  if (!vis.valid()) return true;
  if (rect) {
    // Costs what the whole-pixel fill costs.
    drawRectSmooth(canvas, *rect, vis);
    return true;
  }
  // Every command may spend its own points' worth besides the shared budget.
  const double own = kWorkPerPixel * static_cast<double>(line ? line->points.size() : markers->positions.size());
  double budget = budget_ + own;
  const bool drawn =
      line ? drawPolylineSmooth(canvas, *line, vis, budget, work_) : drawMarkersSmooth(canvas, *markers, vis, budget, work_);
  budget_ = std::min(budget_, budget);
  return drawn;
}

}  // namespace Tarquell
