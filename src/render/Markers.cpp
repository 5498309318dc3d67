#include "render/Markers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "render/MarkerCoverage.h"
#include "render/MarkerGeometry.h"
#include "render/PrimitiveWork.h"
#include "render/Region.h"
#include "scene/WorkerThreads.h"

namespace Tarquell {

namespace {

void checkBatch(const MarkerBatch& b) {
  if (b.fills.empty()) throw std::runtime_error("CpuRenderer::drawMarkers: 'fills' must contain at least one color");
  if (b.sizes.empty()) throw std::runtime_error("CpuRenderer::drawMarkers: 'sizes' must contain at least one size");
  if (b.fills.size() != 1 && b.fills.size() != b.positions.size()) {
    throw std::runtime_error("CpuRenderer::drawMarkers: 'fills' must have size 1 or match 'positions' size");
  }
  if (b.sizes.size() != 1 && b.sizes.size() != b.positions.size()) {
    throw std::runtime_error("CpuRenderer::drawMarkers: 'sizes' must have size 1 or match 'positions' size");
  }
}

// Draws markers one at a time, in the order they are given, cut to a visible area.
class MarkerPainter {
 public:
  MarkerPainter(Canvas& canvas, const MarkerBatch& batch)
      : canvas_(canvas),
        batch_(batch),
        square_(batch.shape == MarkerShape::square),
        outlined_(square_ && batch.strokeWidth > 0.0f),
        single_(batch.fills[0]),
        stroke_(batch.stroke),
        fill_(&single_) {}

  // For squares: the number of markers from i on that each fill all of `vis` in marker i's
  // colour and whose outlines miss it; they blend every pixel of `vis` alike, so they are
  // drawn as one fill repeated (markers of size 1e9, each over the whole canvas).
  std::size_t coveringRun(std::size_t i, const PixelRect& vis) {
    if (!square_) return 0;
    std::size_t n = 0;
    const Rgba colour = fillOf(i);
    for (std::size_t j = i; j < batch_.positions.size(); ++j, ++n) {
      float fx, fy;
      if (!place(j, fx, fy) || fillOf(j) != colour) break;
      const RectF box{fx - r_, fy - r_, 2.0f * r_, 2.0f * r_};
      if (!rectFillCovers(box, vis) || (outlined_ && !rectStrokeMisses(box, batch_.strokeWidth, vis))) break;
    }
    return n;
  }

  // The last square whose opaque fill covers all of `vis`: nothing drawn before it shows.
  std::size_t firstShown(const PixelRect& vis) {
    if (!square_) return 0;
    for (std::size_t j = batch_.positions.size(); j-- > 0;) {
      float fx, fy;
      if (!place(j, fx, fy) || fillOf(j).a != 255) continue;
      if (rectFillCovers(RectF{fx - r_, fy - r_, 2.0f * r_, 2.0f * r_}, vis)) return j;
    }
    return 0;
  }

  void fillTimes(std::size_t i, std::size_t times, const PixelRect& vis) { fillAreaTimes(canvas_, fillOf(i), vis, times); }

  // 1 and the pixels of `vis` in marker i's box, outline included.
  std::uint64_t work(std::size_t i, const PixelRect& vis) {
    float fx, fy;
    if (!place(i, fx, fy)) return 1;
    const double reach = static_cast<double>(r_) + (outlined_ ? static_cast<double>(batch_.strokeWidth) : 0.0);
    return 1 + boxWork(fx - reach, fy - reach, fx + reach, fy + reach, vis);
  }

  void draw(std::size_t i, const PixelRect& vis) {
    float fx, fy;
    if (!place(i, fx, fy)) return;
    if (batch_.fills.size() != 1 && batch_.fills[i] != fill_->color()) fill_ = &palette_.get(batch_.fills[i]);
    if (outlined_) {
      const RectF box{fx - r_, fy - r_, 2.0f * r_, 2.0f * r_};
      fillRectWith(canvas_, box, *fill_, vis);
      strokeRectWith(canvas_, box, stroke_, batch_.strokeWidth, vis);
      return;
    }
    markerRuns(batch_.shape, rows_, r_, fx, fy, vis, [&](std::int64_t y, std::int64_t x0, std::int64_t x1) {
      fill_->span(pixelAt(canvas_, x0, y), x1 - x0);
    });
  }

 private:
  // Rounded centre and radius of marker i; false for a centre that is not finite, which
  // no pixel has.
  bool place(std::size_t i, float& fx, float& fy) {
    fx = roundHalfAway(batch_.positions[i].x);
    fy = roundHalfAway(batch_.positions[i].y);
    if (!std::isfinite(fx) || !std::isfinite(fy)) return false;
    const float size = batch_.sizes.size() == 1 ? batch_.sizes[0] : batch_.sizes[i];
    r_ = markerRadius(size);
    if (!square_) rows_.prepare(batch_.shape, r_);
    return true;
  }

  const Rgba& fillOf(std::size_t i) const { return batch_.fills.size() == 1 ? batch_.fills[0] : batch_.fills[i]; }

  Canvas& canvas_;
  const MarkerBatch& batch_;
  bool square_, outlined_;
  float r_ = 0.5f;
  ShapeRows rows_;
  Painter single_, stroke_;
  PainterCache palette_;
  Painter* fill_;
};

}  // namespace

void drawMarkers(Canvas& canvas, const MarkerBatch& batch, const std::optional<PixelRect>& clip,
                 WorkBudget* budget) {
  if (batch.positions.empty()) return;
  checkBatch(batch);
  const PixelRect vis = visibleArea(canvas, clip);
  if (!vis.valid()) return;

  const bool outlined = batch.shape == MarkerShape::square && batch.strokeWidth > 0.0f;
  const bool counted = batch.fills.size() == 1 && !outlined && coverageIsWorthIt(batch, vis);
  if (counted) {
    // Counting is order-free: a large batch is counted in parts on several threads.
    if (budget) budget->charge(coverageWork(batch, vis));
    drawMarkersByCoverage(canvas, batch, vis);
    return;
  }
  // Marker by marker, a large batch is drawn in horizontal bands, one per thread: each thread
  // draws every marker in order, cut to its own rows, so each pixel sees the same blends in
  // the same order.
  const auto drawBand = [&](const PixelRect& band) {
    MarkerPainter painter(canvas, batch);
    WorkMeter meter(budget);
    std::size_t i = painter.firstShown(band);
    meter.add(i);  // the markers hidden under an opaque one
    while (i < batch.positions.size()) {
      const std::size_t run = painter.coveringRun(i, band);
      if (run > 1) {
        if (budget) meter.add(run + boxWork(band.x0, band.y0, band.x1, band.y1, band));
        painter.fillTimes(i, run, band);
        i += run;
      } else {
        if (budget) meter.add(painter.work(i, band));
        painter.draw(i++, band);
      }
    }
    meter.flush();
  };
  const std::int64_t rows = vis.y1 - vis.y0;
  const unsigned threads =
      static_cast<unsigned>(std::min<std::int64_t>(threadsFor(batch.positions.size()), rows));
  if (threads <= 1) {
    drawBand(vis);
    return;
  }
  runTasks(threads, threads, [&](std::size_t b) {
    PixelRect band = vis;
    band.y0 = static_cast<std::int32_t>(vis.y0 + rows * static_cast<std::int64_t>(b) / threads);
    band.y1 = static_cast<std::int32_t>(vis.y0 + rows * static_cast<std::int64_t>(b + 1) / threads);
    drawBand(band);
  });
}

}  // namespace Tarquell
