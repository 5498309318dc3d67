#include "render/MarkerCoverage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "render/MarkerGeometry.h"
#include "render/Painter.h"
#include "render/Region.h"
#include "scene/WorkBudget.h"
#include "scene/WorkerThreads.h"

namespace Tarquell {

namespace {

// Bytes after the last counter that a run may read and write back unchanged.
constexpr std::size_t kSlack = 16;

// Loading 16 bytes at kOnesThenZeros + 16 - n gives n ones followed by zeros.
alignas(16) constexpr std::uint8_t kOnesThenZeros[32] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Counts one more marker on n consecutive byte counters: saturating at 255, or only
// setting the low bit when a single cover is all that matters (opaque colour).
template <bool Saturate>
inline void addRun(std::uint8_t* p, std::int64_t n) {
#if defined(__SSE2__)
  const __m128i ones = _mm_set1_epi8(1);
  for (; n >= 16; n -= 16, p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), Saturate ? _mm_adds_epu8(v, ones) : _mm_or_si128(v, ones));
  }
  if (n > 0) {
    const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kOnesThenZeros + 16 - n));
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), Saturate ? _mm_adds_epu8(v, m) : _mm_or_si128(v, m));
  }
#else
  for (std::int64_t i = 0; i < n; ++i) {
    if (Saturate) p[i] = static_cast<std::uint8_t>(p[i] + (p[i] != 255));
    else p[i] |= 1;
  }
#endif
}

template <class Count>
inline void addRunWide(Count* p, std::int64_t n) {
  for (std::int64_t i = 0; i < n; ++i) p[i] = static_cast<Count>(p[i] + (p[i] != std::numeric_limits<Count>::max()));
}

bool allOpaque(const Canvas& canvas, const PixelRect& vis) {
  for (std::int64_t y = vis.y0; y < vis.y1; ++y) {
    const std::uint8_t* p = pixelAt(canvas, vis.x0, y);
    for (std::int64_t x = vis.x0; x < vis.x1; ++x, p += 4)
      if (p[3] != 255) return false;
  }
  return true;
}

// Counter buffer over the visible area, row by row.
template <class Count>
struct Counters {
  std::size_t width;
  std::vector<Count> data;
  std::uint64_t whole = 0;  // markers that cover every visible pixel, counted once
  explicit Counters(const PixelRect& vis)
      : width(static_cast<std::size_t>(vis.x1 - vis.x0)),
        data(width * static_cast<std::size_t>(vis.y1 - vis.y0) + kSlack, Count{0}) {}
  Count* at(const PixelRect& vis, std::int64_t x, std::int64_t y) {
    return data.data() + static_cast<std::size_t>(y - vis.y0) * width + static_cast<std::size_t>(x - vis.x0);
  }
};

// Whether a marker covers every pixel of `vis`, so that it can be counted once instead of
// row by row (a marker far larger than the canvas). The shapes are convex and their row
// half-widths never grow towards either end row, so the two end rows decide.
bool coversAll(MarkerShape shape, const ShapeRows& rows, float r, float fx, float fy, const PixelRect& vis) {
  if (shape == MarkerShape::square) {
    const auto e = rectPixelEdges(RectF{fx - r, fy - r, 2.0f * r, 2.0f * r});
    return e && e->x0 <= vis.x0 && e->y0 <= vis.y0 && e->x1 >= vis.x1 && e->y1 >= vis.y1;
  }
  const std::int64_t cx = clampCoord(fx), cy = clampCoord(fy);
  const std::int64_t kTop = vis.y0 - cy, kBottom = vis.y1 - 1 - cy;
  if (kTop < -rows.radius() || kBottom > rows.radius()) return false;
  const std::int64_t need = std::max<std::int64_t>(cx - vis.x0, vis.x1 - 1 - cx);
  return rows.halfWidth(kTop) >= need && rows.halfWidth(kBottom) >= need;
}

// Counts the covered pixels of one marker through the general geometry.
template <class Count, class AddRow>
void countOne(Counters<Count>& counters, const MarkerBatch& batch, const PixelRect& vis, const ShapeRows& rows,
              float r, std::size_t i, AddRow& addRow) {
  const float fx = roundHalfAway(batch.positions[i].x);
  const float fy = roundHalfAway(batch.positions[i].y);
  if (!std::isfinite(fx) || !std::isfinite(fy)) return;  // no pixel has such a coordinate
  if (coversAll(batch.shape, rows, r, fx, fy, vis)) {
    ++counters.whole;
    return;
  }
  markerRuns(batch.shape, rows, r, fx, fy, vis,
             [&](std::int64_t y, std::int64_t x0, std::int64_t x1) { addRow(counters.at(vis, x0, y), x1 - x0); });
}

#if defined(__SSE2__)
// The common dense case: one shape at most 15 columns wide. Markers wholly inside the
// visible area are counted with one 16-byte operation per row at precomputed offsets, as
// they come; the others are left in `rest` for the general route. (Sorting them by band of
// rows first kept the counters in cache but saved under a tenth of the time: the plain loop
// stays.)
template <bool Saturate>
bool countSmallShapes(Counters<std::uint8_t>& counters, const MarkerBatch& batch, const PixelRect& vis,
                      std::size_t first, std::size_t last, const ShapeRows& rows, std::vector<std::size_t>& rest) {
  constexpr std::int64_t kMaxRadius = 7;
  // Float comparisons and differences below are exact only while the bounds are below 2^24.
  if (!rows.tabled() || rows.radius() > kMaxRadius || vis.x1 > (1 << 24) || vis.y1 > (1 << 24)) {
    return false;
  }
  std::ptrdiff_t offset[2 * kMaxRadius + 1] = {};
  __m128i mask[2 * kMaxRadius + 1] = {};
  std::size_t count = 0;
  for (const ShapeRows::Row& row : rows.rowList()) {
    offset[count] = static_cast<std::ptrdiff_t>(row.k * static_cast<std::int64_t>(counters.width) - row.half);
    mask[count] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kOnesThenZeros + 16 - (2 * row.half + 1)));
    ++count;
  }
  const std::int64_t radius = rows.radius();
  const float loX = static_cast<float>(vis.x0 + radius), hiX = static_cast<float>(vis.x1 - 1 - radius);
  const float loY = static_cast<float>(vis.y0 + radius), hiY = static_cast<float>(vis.y1 - 1 - radius);
  std::uint8_t* const data = counters.data.data();
  const std::ptrdiff_t width = static_cast<std::ptrdiff_t>(counters.width);
  const float x0 = static_cast<float>(vis.x0), y0 = static_cast<float>(vis.y0);  // exact below 2^24
  const std::vector<PointF>& positions = batch.positions;
  for (std::size_t i = first; i < last; ++i) {
    const float fx = roundHalfAway(positions[i].x);
    const float fy = roundHalfAway(positions[i].y);
    if (!(fx >= loX && fx <= hiX && fy >= loY && fy <= hiY)) {  // NaN lands here too
      rest.push_back(i);
      continue;
    }
    std::uint8_t* const base =
        data + static_cast<std::ptrdiff_t>(fy - y0) * width + static_cast<std::ptrdiff_t>(fx - x0);
    for (std::size_t j = 0; j < count; ++j) {
      __m128i* p = reinterpret_cast<__m128i*>(base + offset[j]);
      const __m128i v = _mm_loadu_si128(p);
      _mm_storeu_si128(p, Saturate ? _mm_adds_epu8(v, mask[j]) : _mm_or_si128(v, mask[j]));
    }
  }
  return true;
}
#endif

// Counts the covered pixels of markers [first, last). `addRow(p, n)` counts n counters from p.
template <bool Saturate, class Count, class AddRow>
void countCoverage(Counters<Count>& counters, const MarkerBatch& batch, const PixelRect& vis, std::size_t first,
                   std::size_t last, AddRow addRow) {
  ShapeRows rows;
  const bool square = batch.shape == MarkerShape::square;
  float r = markerRadius(batch.sizes[0]);
  if (!square) rows.prepare(batch.shape, r);
  if (batch.sizes.size() == 1) {
#if defined(__SSE2__)
    if constexpr (sizeof(Count) == 1) {
      std::vector<std::size_t> rest;
      if (!square && countSmallShapes<Saturate>(counters, batch, vis, first, last, rows, rest)) {
        for (const std::size_t i : rest) countOne(counters, batch, vis, rows, r, i, addRow);
        return;
      }
    }
#endif
    for (std::size_t i = first; i < last; ++i) countOne(counters, batch, vis, rows, r, i, addRow);
    return;
  }
  for (std::size_t i = first; i < last; ++i) {
    r = markerRadius(batch.sizes[i]);
    if (!square) rows.prepare(batch.shape, r);
    countOne(counters, batch, vis, rows, r, i, addRow);
  }
}

// Adds the counts of `from` into `into`, saturating as the counting does (or only keeping the
// low bit): counts are sums, so counting in parts and adding gives the same counters.
template <bool Saturate, class Count>
void mergeCounts(Counters<Count>& into, const Counters<Count>& from) {
  into.whole += from.whole;
  Count* a = into.data.data();
  const Count* b = from.data.data();
  for (std::size_t i = 0; i < into.data.size(); ++i) {
    if (!Saturate) {
      a[i] = static_cast<Count>(a[i] | b[i]);
    } else {
      const unsigned sum = unsigned{a[i]} + unsigned{b[i]};
      a[i] = static_cast<Count>(sum > std::numeric_limits<Count>::max() ? std::numeric_limits<Count>::max() : sum);
    }
  }
}

template <class Count>
void blendCounted(Canvas& canvas, const Counters<Count>& counters, const PixelRect& vis, Rgba color) {
  CountedBlend blender(color);
  for (std::int64_t y = vis.y0; y < vis.y1; ++y) {
    const Count* c = counters.data.data() + static_cast<std::size_t>(y - vis.y0) * counters.width;
    std::uint8_t* p = pixelAt(canvas, vis.x0, y);
    for (std::size_t x = 0; x < counters.width; ++x, p += 4) blender.apply(p, c[x] + counters.whole);
  }
}

// Many markers of one small size: each marker adds one to the counter of its rounded centre,
// and a pixel's coverage is then the sum of the centre counts under the shape around it, each
// shape row a window of a row of prefix sums. A marker then costs one counter instead of one
// per row, and the sums cost the same for any number of markers. Centre counts saturate at
// 65535, where every count type is already saturated or the blends settled.
constexpr std::int64_t kCentreRadius = 32;
constexpr std::uint64_t kMaxCentreCells = std::uint64_t{1} << 22;  // 8 MiB of counts per thread

// Centres that can reach a visible pixel: vis grown by the shape's radius on every side.
struct CentreArea {
  std::int64_t radius, x0, y0, width, height;
};

std::optional<CentreArea> centreArea(const MarkerBatch& batch, const ShapeRows& rows, const PixelRect& vis) {
  if (batch.sizes.size() != 1 || batch.shape == MarkerShape::square || !rows.tabled()) return std::nullopt;
  const std::int64_t r = rows.radius();
  // Coordinates stay exact in float below 2^24.
  if (r > kCentreRadius || vis.x1 + r >= (1 << 24) || vis.y1 + r >= (1 << 24)) return std::nullopt;
  const CentreArea a{r, vis.x0 - r, vis.y0 - r, vis.x1 - vis.x0 + 2 * r, vis.y1 - vis.y0 + 2 * r};
  const std::uint64_t cells = static_cast<std::uint64_t>(a.width) * static_cast<std::uint64_t>(a.height);
  // Fewer markers than cells are cheaper stamped one by one.
  if (cells > kMaxCentreCells || batch.positions.size() < cells) return std::nullopt;
  return a;
}

// The centre counters of one part of the markers: a bit per centre when a single cover is all
// that matters (a set that stays in the cache), else a saturating 16-bit count.
template <bool Saturate>
struct CentreCells {
  std::vector<std::uint64_t> bits;
  std::vector<std::uint16_t> counts;

  explicit CentreCells(std::size_t cells) {
    if (Saturate) counts.assign(cells, 0);
    else bits.assign(cells / 64 + 1, 0);
  }
  void add(std::size_t i) {
    if constexpr (Saturate) {
      std::uint16_t& c = counts[i];
      c = static_cast<std::uint16_t>(c + (c != 0xffff));
    } else {
      bits[i >> 6] |= std::uint64_t{1} << (i & 63);
    }
  }
  std::uint32_t operator[](std::size_t i) const {
    if constexpr (Saturate) return counts[i];
    else return static_cast<std::uint32_t>((bits[i >> 6] >> (i & 63)) & 1u);
  }
  void merge(const CentreCells& other) {
    if constexpr (Saturate) {
      for (std::size_t i = 0; i < counts.size(); ++i) {
        counts[i] = static_cast<std::uint16_t>(std::min<std::uint32_t>(std::uint32_t{counts[i]} + other.counts[i], 0xffff));
      }
    } else {
      for (std::size_t i = 0; i < bits.size(); ++i) bits[i] |= other.bits[i];
    }
  }
};

template <bool Saturate>
void countCentres(CentreCells<Saturate>& cells, const CentreArea& a, const std::vector<PointF>& positions,
                  std::size_t first, std::size_t last) {
  const float loX = static_cast<float>(a.x0), hiX = static_cast<float>(a.x0 + a.width - 1);
  const float loY = static_cast<float>(a.y0), hiY = static_cast<float>(a.y0 + a.height - 1);
  const std::size_t width = static_cast<std::size_t>(a.width);
  for (std::size_t i = first; i < last; ++i) {
    const float fx = roundHalfAway(positions[i].x);
    const float fy = roundHalfAway(positions[i].y);
    if (!(fx >= loX && fx <= hiX && fy >= loY && fy <= hiY)) continue;  // NaN too: no visible pixel
    cells.add(static_cast<std::size_t>(fy - loY) * width + static_cast<std::size_t>(fx - loX));
  }
}

// Counters of visible rows [row0, row1) from the centre counts (only covered or not when not
// saturating, as the single-cover counting keeps them).
template <bool Saturate, class Count>
void sumCentres(Counters<Count>& counters, const CentreCells<Saturate>& cells, const CentreArea& a,
                const ShapeRows& rows, std::size_t row0, std::size_t row1) {
  const std::size_t width = counters.width, cellWidth = static_cast<std::size_t>(a.width);
  const std::size_t span = static_cast<std::size_t>(2 * a.radius + 1);
  // Prefix sums of the centre rows a visible row reads (rows y .. y + 2 radius), in a ring.
  std::vector<std::uint32_t> prefix(span * (cellWidth + 1));
  std::vector<std::uint32_t> sum(width);
  const auto prefixRow = [&](std::size_t cellRow) { return prefix.data() + (cellRow % span) * (cellWidth + 1); };
  const auto fillPrefix = [&](std::size_t cellRow) {
    std::uint32_t* p = prefixRow(cellRow);
    const std::size_t base = cellRow * cellWidth;
    for (std::size_t x = 0; x < cellWidth; ++x) p[x + 1] = p[x] + cells[base + x];
  };
  for (std::size_t cellRow = row0; cellRow < row0 + span - 1; ++cellRow) fillPrefix(cellRow);
  constexpr std::uint32_t kMax = Saturate ? std::numeric_limits<Count>::max() : 1;
  for (std::size_t y = row0; y < row1; ++y) {
    fillPrefix(y + span - 1);
    std::fill(sum.begin(), sum.end(), 0u);
    for (const ShapeRows::Row& row : rows.rowList()) {
      // Pixel (x, y) is covered by the centres (x - j, y - k) with |j| <= half.
      const std::uint32_t* p = prefixRow(static_cast<std::size_t>(static_cast<std::int64_t>(y) + a.radius - row.k));
      const std::uint32_t* hi = p + a.radius + row.half + 1;
      const std::uint32_t* lo = p + a.radius - row.half;
      for (std::size_t x = 0; x < width; ++x) sum[x] += hi[x] - lo[x];
    }
    Count* out = counters.data.data() + y * width;
    for (std::size_t x = 0; x < width; ++x) out[x] = static_cast<Count>(std::min(sum[x], kMax));
  }
}

// Counts the batch through its centres, on several threads for a large batch: counted in
// parts of markers and added, then summed in bands of rows.
template <bool Saturate, class Count>
void countByCentres(Counters<Count>& counters, const MarkerBatch& batch, const CentreArea& a, const ShapeRows& rows,
                    const PixelRect& vis) {
  const std::size_t n = batch.positions.size();
  const unsigned threads = threadsFor(n);
  const std::size_t cells = static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height);
  std::vector<std::optional<CentreCells<Saturate>>> parts(threads);
  runTasks(threads, threads, [&](std::size_t t) {
    parts[t].emplace(cells);
    const auto [first, last] = chunkRange(n, threads, t);
    countCentres<Saturate>(*parts[t], a, batch.positions, first, last);
  });
  for (unsigned t = 1; t < threads; ++t) parts[0]->merge(*parts[t]);
  const std::size_t height = static_cast<std::size_t>(vis.y1 - vis.y0);
  const std::size_t bands = std::min<std::size_t>(threads, height);
  runTasks(bands, threads, [&](std::size_t b) {
    const auto [row0, row1] = chunkRange(height, bands, b);
    sumCentres<Saturate>(counters, *parts[0], a, rows, row0, row1);
  });
}

// A large batch is counted in parts of markers on several threads, each into counters of its
// own, then the parts are added and the pixels blended once.
template <bool Saturate, class Count, class AddRow>
void countAndBlend(Canvas& canvas, const MarkerBatch& batch, const PixelRect& vis, AddRow addRow) {
  const std::size_t n = batch.positions.size();
  ShapeRows rows;
  if (batch.sizes.size() == 1 && batch.shape != MarkerShape::square) rows.prepare(batch.shape, markerRadius(batch.sizes[0]));
  if (const std::optional<CentreArea> area = centreArea(batch, rows, vis)) {
    Counters<Count> counters(vis);
    countByCentres<Saturate>(counters, batch, *area, rows, vis);
    blendCounted(canvas, counters, vis, batch.fills[0]);
    return;
  }
  const unsigned threads = threadsFor(n);
  std::vector<Counters<Count>> parts;
  parts.reserve(threads);
  for (unsigned t = 0; t < threads; ++t) parts.emplace_back(vis);
  runTasks(threads, threads, [&](std::size_t t) {
    const auto [first, last] = chunkRange(n, threads, t);
    countCoverage<Saturate>(parts[t], batch, vis, first, last, addRow);
  });
  for (unsigned t = 1; t < threads; ++t) mergeCounts<Saturate>(parts[0], parts[t]);
  blendCounted(canvas, parts[0], vis, batch.fills[0]);
}

}  // namespace

bool coverageIsWorthIt(const MarkerBatch& batch, const PixelRect& vis) {
  const double visArea = static_cast<double>(vis.x1 - vis.x0) * static_cast<double>(vis.y1 - vis.y0);
  const auto area = [&](float size) {
    const double side = 2.0 * static_cast<double>(markerRadius(size)) + 1.0;
    return std::min(side * side, visArea);  // no marker blends more than the visible pixels
  };
  if (batch.sizes.size() == 1) return static_cast<double>(batch.positions.size()) * area(batch.sizes[0]) >= visArea;
  double total = 0.0;
  for (const float size : batch.sizes) {
    total += area(size);
    if (total >= visArea) return true;
  }
  return false;
}

std::uint64_t coverageWork(const MarkerBatch& batch, const PixelRect& vis) {
  const double visArea = static_cast<double>(vis.x1 - vis.x0) * static_cast<double>(vis.y1 - vis.y0);
  double units = 2.0 * visArea * static_cast<double>(threadsFor(batch.positions.size()) + 1);
  for (std::size_t i = 0; i < batch.positions.size(); ++i) {
    const double r = static_cast<double>(markerRadius(batch.sizes[batch.sizes.size() == 1 ? 0 : i])) + 1.0;
    const double x = batch.positions[i].x, y = batch.positions[i].y;
    units += 1.0;
    if (x - r <= vis.x0 && x + r >= vis.x1 && y - r <= vis.y0 && y + r >= vis.y1) continue;
    const double rows = std::min<double>(y + r, vis.y1) - std::max<double>(y - r, vis.y0);
    if (rows > 0.0) units += rows;
  }
  return workUnits(units);
}

void drawMarkersByCoverage(Canvas& canvas, const MarkerBatch& batch, const PixelRect& vis) {
  if (batch.fills[0].a == 255) {
    countAndBlend<false, std::uint8_t>(canvas, batch, vis, [](std::uint8_t* p, std::int64_t n) { addRun<false>(p, n); });
  } else if (allOpaque(canvas, vis)) {
    // Over opaque pixels the repeated rule is settled after 255 steps, so saturating
    // byte counters lose nothing.
    countAndBlend<true, std::uint8_t>(canvas, batch, vis, [](std::uint8_t* p, std::int64_t n) { addRun<true>(p, n); });
  } else {
    // A translucent pixel may take up to 511 steps to settle.
    countAndBlend<true, std::uint16_t>(canvas, batch, vis, [](std::uint16_t* p, std::int64_t n) { addRunWide(p, n); });
  }
}

}  // namespace Tarquell
