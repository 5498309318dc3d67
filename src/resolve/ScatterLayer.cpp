/*
 * Resolves scatter layers into marker batches. contributeScatterDomains first registers the x and
 * y columns as sources for the axis domains; resolveScatter then calls resolveScatterLayer with
 * the finished domains. That function places every row's marker (on several threads for large
 * double columns), validates the style, applies the optional colour, size and label mappings,
 * groups rows with the same category combination into one MarkerBatch, and adds a mean marker when
 * asked. mapToPixel, interpolateColor and jitterOffset expose the placement, colour blending and
 * jitter helpers to other layer resolvers.
 */
#include "resolve/ScatterLayer.h"

#include "resolve/TemplatePaths.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <variant>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "resolve/AxisDomains.h"
#include "resolve/AxisTicks.h"
#include "resolve/FieldAccess.h"
#include "resolve/HeatmapCells.h"
#include "resolve/LayerResolvers.h"
#include "resolve/LogScale.h"
#include "resolve/ResolveError.h"
#include "resolve/Scales.h"
#include "resolve/NumericColumn.h"
#include "resolve/Primitives.h"
#include "scene/DrawRecords.h"
#include "scene/LargeVectors.h"
#include "scene/WorkerThreads.h"
#include "spec/TextNormalize.h"

namespace Tarquell {

namespace {

// Separate streams give a row different, independent jitter on x and y.
constexpr std::uint32_t kJitterStreamX = 0x517cc1b7u;
constexpr std::uint32_t kJitterStreamY = 0xa4f3929du;


// unbound: no field; bins: a category index per row, splitting rows into batches; contiguous: a
// value computed per row that is carried inside a batch.
enum class ChannelMode { unbound, bins, contiguous };

// The colour, size or label channel of a layer after its mapping has been applied.
struct ChannelResult {
  ChannelMode mode = ChannelMode::unbound;
  // Filled only in bins mode, with exactly one entry per row.
  std::vector<std::uint32_t> category;  // bins: category index per row
  // The number of categories in the mapping, which sizes the BatchIndex radix.
  std::uint32_t categoryCount = 0;      // bins: number of categories
};

const DataView& channelColumn(const BoundDataset& ds, std::uint32_t index, const char* channel,
                              const std::string& lp) {
  // Bounds check on the binding's field index; the channel name and layer path go into the
  // message.
  if (index >= ds.fields.size()) {
    throw std::runtime_error(std::string("resolvePlotIR: scatter ") + channel + " field index out of range at " +
                             inQuotes(lp));
  }
  return ds.fields[index];
}

// Category indices of a bins mapping, checked to cover every row (they index per-row data below).
std::vector<std::uint32_t> matchRows(const DataView& column, const std::vector<std::string>& categories,
                                     const std::string& mappingPath, std::uint32_t n, const char* channel,
                                     const std::string& lp) {
  std::vector<std::uint32_t> idx = matchBinCategories(column, categories, mappingPath);
  // The batching loops index category[r] for every row r below n, so a shorter or longer result
  // must be rejected here.
  if (idx.size() != n) {
    throw std::runtime_error(std::string("resolvePlotIR: scatter ") + channel + " field size mismatch at " +
                             inQuotes(lp));
  }
  return idx;
}

// Range of a contiguous mapping's column, read the way readNumericField and numericFieldRange do it
// but without keeping the values: one pass for the checks and the range, one later for the rows.
std::pair<double, double> contiguousRange(const DataView& column, const std::string& fieldPath, std::uint32_t n,
                                          const char* what, const std::string& lp) {
  // lo and hi are seeded from row 0; any reading error from readNumeric is raised before the count
  // checks below. Values 3, 7, 5 give {3, 7}.
  double lo = 0.0, hi = 0.0;
  columns::readNumeric(column, fieldPath, [&](std::size_t row, double v) {
    if (row == 0) lo = hi = v;
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  });
  if (column.count != n) {
    throw std::runtime_error(std::string("resolvePlotIR: contiguous ") + what + " field size mismatch at " +
                             inQuotes(lp));
  }
  // An empty column is rejected, since lo and hi would otherwise stay at their seeds 0 and 0.
  if (column.count == 0) {
    throw std::runtime_error(std::string("resolvePlotIR: empty ") + what + " field for contiguous mapping at " +
                             inQuotes(lp));
  }
  return {lo, hi};
}

struct GroupKey {
  // Category index per channel, or -1 for a channel that is not in bins mode.
  std::int32_t color, size, label;
  bool operator==(const GroupKey&) const = default;
};

struct GroupKeyHash {
  std::size_t operator()(const GroupKey& k) const noexcept {
    // Combines the three indices as unsigned values into one hash; -1 hashes like any other value.
    std::uint64_t h = static_cast<std::uint32_t>(k.color);
    h = h * 0x9e3779b97f4a7c15ull + static_cast<std::uint32_t>(k.size);
    h = h * 0x9e3779b97f4a7c15ull + static_cast<std::uint32_t>(k.label);
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

// Finds a row's batch by its key. Keys are small category indices, so usually a flat table indexed by
// the mixed-radix key serves; a hash map takes over only for very many category combinations.
class BatchIndex {
 public:
  // Each radix is count + 1 because -1 shifts to slot 0. With 3 colours, no size and 2 labels, the
  // table has 4*1*3 = 12 slots, and key {2, -1, 1} lands at ((2+1)*1 + 0)*3 + (1+1) = 11.
  BatchIndex(std::uint32_t colors, std::uint32_t sizes, std::uint32_t labels)
      : radixSize_(std::uint64_t(sizes) + 1), radixLabel_(std::uint64_t(labels) + 1) {
    // The flat table is used only when each count is below 65536 and the product of the radixes is
    // at most 65536; otherwise the table stays empty and every lookup goes to the hash map.
    if (colors < kDenseLimit && sizes < kDenseLimit && labels < kDenseLimit) {
      const std::uint64_t total = (std::uint64_t(colors) + 1) * radixSize_ * radixLabel_;
      if (total <= kDenseLimit) table_.assign(static_cast<std::size_t>(total), kNone);
    }
  }

  // Returned by find for a key not yet inserted; a valid batch index is always smaller.
  static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

  // The batch of key k, or kNone when the key has not been seen.
  std::uint32_t find(const GroupKey& k) {
    // A non-empty table means dense mode, chosen once in the constructor; find and insert must use
    // the same branch, which holds because the table never changes size afterwards.
    if (!table_.empty()) {
      const std::size_t i = static_cast<std::size_t>(
          (std::uint64_t(k.color + 1) * radixSize_ + std::uint64_t(k.size + 1)) * radixLabel_ +
          std::uint64_t(k.label + 1));
      return table_[i];
    }
    const auto it = map_.find(k);
    return it == map_.end() ? kNone : it->second;
  }

  // emplace does not overwrite an existing key; the caller inserts only after find returned kNone.
  void insert(const GroupKey& k, std::uint32_t batch) {
    if (!table_.empty()) {
      const std::size_t i = static_cast<std::size_t>(
          (std::uint64_t(k.color + 1) * radixSize_ + std::uint64_t(k.size + 1)) * radixLabel_ +
          std::uint64_t(k.label + 1));
      table_[i] = batch;
    } else {
      map_.emplace(k, batch);
    }
  }

 private:
  static constexpr std::uint64_t kDenseLimit = 1u << 16;
  std::uint64_t radixSize_;
  std::uint64_t radixLabel_;
  std::vector<std::uint32_t> table_;
  std::unordered_map<GroupKey, std::uint32_t, GroupKeyHash> map_;
};

#if defined(__SSE2__)
// pixelOf of x and y together, each in its own lane with the very operations of pixelOf
// (subtract, divide, flip, multiply, round to float, add the origin), plus the 0.0f that
// a jitter of 0 adds; for domains whose ends differ.
class LinearPair {
 public:
  // _mm_set_pd takes its lanes from high to low, so x sits in lane 0 and y in lane 1. A flip mask
  // of all ones makes place pick 1 - f in that lane.
  LinearPair(AxisDomain x, AxisDomain y, float ox, float lx, float oy, float ly, bool flipX, bool flipY)
      : min_(_mm_set_pd(y.min, x.min)),
        span_(_mm_set_pd(y.max - y.min, x.max - x.min)),
        length_(_mm_set_pd(static_cast<double>(ly), static_cast<double>(lx))),
        flip_(_mm_castsi128_pd(_mm_set_epi64x(flipY ? -1 : 0, flipX ? -1 : 0))),
        origin_(_mm_set_ps(0.0f, 0.0f, oy, ox)) {}

  PointF place(double x, double y) const {
    // Fractions for both axes at once; the constructor's caller guarantees that neither span is
    // zero.
    const __m128d f = _mm_div_pd(_mm_sub_pd(_mm_set_pd(y, x), min_), span_);
    const __m128d g = _mm_or_pd(_mm_and_pd(flip_, _mm_sub_pd(_mm_set1_pd(1.0), f)), _mm_andnot_pd(flip_, f));
    // Converting to float before adding the origin rounds in the same places as pixelOf; the added
    // zero turns a -0.0 into +0.0, as adding a zero jitter does in the serial path.
    const __m128 p = _mm_add_ps(_mm_add_ps(_mm_cvtpd_ps(_mm_mul_pd(length_, g)), origin_), _mm_setzero_ps());
    PointF out;
    // Writes lanes 0 and 1, the x and y floats, into the PointF.
    _mm_storel_pi(reinterpret_cast<__m64*>(&out), p);
    return out;
  }

 private:
  __m128d min_, span_, length_, flip_;
  __m128 origin_;
};
#endif

// Log axes place by the logarithm; kept apart so that the linear row loops carry no extra branch.
float logPixelOf(double value, const AxisDomain& domain, float origin, float length, bool flip) {
  // Fraction of the way along the log domain, flipped and converted in the same order as the
  // linear path.
  const double f = logFraction(value, domain);
  const double g = flip ? 1.0 - f : f;
  return static_cast<float>(static_cast<double>(length) * g) + origin;
}

inline float jitterOf(std::uint32_t row, std::uint32_t stream, float amount) {
  // A zero amount returns exactly 0 without hashing, so an unjittered axis adds nothing.
  if (amount == 0.0f) return 0.0f;
  // A deterministic hash of row and stream: the same data always gets the same jitter.
  std::uint32_t h = row ^ (stream + 0x9e3779b9u + (row << 6) + (row >> 2));
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  // The low 24 bits map to 0..1, shifted to -0.5..0.5 and scaled, so an amount of 4 moves a marker
  // by at most 2 pixels either way.
  return (static_cast<float>(h & 0xffffffu) / 16777215.0f - 0.5f) * amount;
}

// Rounds half away from zero and clamps to 0..255; exact like std::round, without the library call.
inline std::uint8_t channelByte(double c) {
  // NaN fails the test and gives 0, as do zero and negative values.
  if (!(c > 0.0)) return 0;
  if (c >= 255.0) return 255;
  int i = static_cast<int>(c);
  // Truncates, then rounds up from a fraction of one half: 127.5 gives 128 and 127.49 gives 127.
  if (c - i >= 0.5) ++i;
  return static_cast<std::uint8_t>(i);
}

inline Rgba blend(Rgba from, Rgba to, double t) {
  // A NaN weight counts as 0 so that no channel is computed from NaN.
  if (!(t >= 0.0)) t = 0.0;
  if (t > 1.0) t = 1.0;
  auto channel = [t](std::uint8_t a, std::uint8_t b) {
    return channelByte((static_cast<double>(b) - static_cast<double>(a)) * t + static_cast<double>(a));
  };
  return Rgba{channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b), channel(from.a, to.a)};
}

// Places every marker from the x and y columns, with the checks and messages of the checked
// reader (the whole x column is checked before y), and the row-order sums when asked. Large
// columns of doubles are placed in chunks of rows on several threads, each row's result
// depending on that row alone; each sum stays one loop in row order, since its rounding
// depends on the order.
// `placeBoth(x, y, row)` gives a whole position as placeX and placeY would.
template <class PlaceX, class PlaceY, class PlaceBoth>
void placeMarkers(const DataView& xColumn, const std::string& xPath, const DataView& yColumn,
                  const std::string& yPath, std::vector<PointF>& positions, double* sumX, double* sumY,
                  PlaceX placeX, PlaceY placeY, PlaceBoth placeBoth) {
  // The parallel path is taken only when both columns are dense doubles with exactly n rows; any
  // other layout is read serially, the whole x column before y, so errors are raised in the same
  // order as the checked reader.
  const std::size_t n = positions.size();
  const auto plainDoubles = [n](const DataView& c) { return c.holds<double>() && c.data && c.count == n; };
  if (!plainDoubles(xColumn) || !plainDoubles(yColumn)) {
    columns::readNumeric(xColumn, xPath, [&](std::size_t row, double v) {
      positions[row].x = placeX(v, row);
      if (sumX) *sumX += v;
    });
    columns::readNumeric(yColumn, yPath, [&](std::size_t row, double v) {
      positions[row].y = placeY(v, row);
      if (sumY) *sumY += v;
    });
    return;
  }
  const double* xs = xColumn.elementsAs<double>().data();
  const double* ys = yColumn.elementsAs<double>().data();
  // One chunk when single-threaded, otherwise four chunks per thread.
  const unsigned threads = threadsFor(n);
  const std::size_t chunks = threads == 1 ? 1 : std::size_t{threads} * 4;
  // One byte per chunk rather than std::vector<bool>, whose elements share bits, so concurrent
  // tasks write to separate memory.
  std::vector<std::uint8_t> xFinite(chunks), yFinite(chunks);
  const auto rowOrderSum = [n](const double* v) {
    double s = 0.0;
    for (std::size_t i = 0; i < n; ++i) s += v[i];
    return s;
  };
  // Tasks 0 and 1 are the sums, when asked: the longest, so they start first.
  runTasks(chunks + 2, threads, [&](std::size_t task) {
    if (task == 0) {
      if (sumX) *sumX = rowOrderSum(xs);
      return;
    }
    if (task == 1) {
      if (sumY) *sumY = rowOrderSum(ys);
      return;
    }
    // Tasks from 2 upward are chunks; each writes only its own rows of positions.
    const auto [begin, end] = chunkRange(n, chunks, task - 2);
    PointF* out = positions.data();
    bool xOk = true, yOk = true;
    for (std::size_t i = begin; i < end; ++i) {
      const double x = xs[i], y = ys[i];
      // fabs(x) <= max is false for infinities and NaN, so a single non-finite value clears the
      // chunk's flag; rows are still placed, and the error is raised only after all tasks have
      // finished.
      xOk &= std::fabs(x) <= std::numeric_limits<double>::max();
      yOk &= std::fabs(y) <= std::numeric_limits<double>::max();
      out[i] = placeBoth(x, y, i);
    }
    xFinite[task - 2] = xOk;
    yFinite[task - 2] = yOk;
  });
  // Checked in x-then-y order after the join, so the first error matches the one the serial reader
  // would raise.
  for (const std::uint8_t ok : xFinite)
    if (!ok) columns::throwNonFiniteNumeric(xPath);
  for (const std::uint8_t ok : yFinite)
    if (!ok) columns::throwNonFiniteNumeric(yPath);
}

}  // namespace

// Linear and time domains use pixelOf and log domains use logPixelOf; the check is made per call,
// unlike the row loops below, which choose once per layer.
float mapToPixel(double value, AxisDomain domain, float origin, float length, bool flip) {
  return placesLinearly(domain) ? pixelOf(value, domain, origin, length, flip)
                                : logPixelOf(value, domain, origin, length, flip);
}

Rgba interpolateColor(Rgba from, Rgba to, double t) { return blend(from, to, t); }

float jitterOffset(std::uint32_t row, std::uint32_t stream, float amount) { return jitterOf(row, stream, amount); }

// Resolves in a fixed order: dataset and x/y checks, marker positions, style, then the colour,
// size and label channels, then batching and the mean marker. Each step throws on its first error,
// so which error is reported depends on that order.
ResolvedLayer resolveScatterLayer(const LayerSpec& layer, const BoundLayer& bound, std::uint32_t panelIndex,
                                  std::uint32_t layerIndex, const ScatterBinding& binding,
                                  const std::vector<BoundDataset>& datasets, AxisDomain xDomain, AxisDomain yDomain,
                                  const RectF& dataRect, const AxisSpec& xAxis, const AxisSpec& yAxis) {
  ResolvedLayer result;
  result.zIndex = bound.zIndex;
  result.opacity = bound.opacity;
  ScatterSeries series;

  const std::string lp = layerPathFor(panelIndex, layerIndex);
  if (binding.datasetIndex >= datasets.size()) {
    throw std::runtime_error("resolvePlotIR: scatter dataset index out of range at " + lp);
  }
  const BoundDataset& ds = datasets[binding.datasetIndex];
  const std::uint32_t n = ds.rowCount;
  // An empty dataset returns an empty series before field indices are checked, which also means
  // the mean below never divides by zero.
  if (n == 0) {
    result.series = std::move(series);
    return result;
  }
  if (binding.x >= ds.fields.size() || binding.y >= ds.fields.size()) {
    throw std::runtime_error("resolvePlotIR: scatter x/y field index out of range at " + lp);
  }
  const DataView& xColumn = ds.fields[binding.x];
  const DataView& yColumn = ds.fields[binding.y];
  if (!readsAsNumbers(xColumn.kind) || !readsAsNumbers(yColumn.kind)) {
    throw std::runtime_error("resolvePlotIR: scatter x/y fields must be numeric at " + inQuotes(lp));
  }

  // Reading x and y and placing the markers is one pass per column: the positions are pure, so they
  // can be computed before the style and mappings are checked without changing which error comes first.
  const std::string xPath = lp + ".mapping.x.field";
  const std::string yPath = lp + ".mapping.y.field";
  // Both columns are read before the mismatch is reported, so an invalid value in either column is
  // reported ahead of the size mismatch.
  if (xColumn.count != n || yColumn.count != n) {
    columns::readNumeric(xColumn, xPath, [](std::size_t, double) {});
    columns::readNumeric(yColumn, yPath, [](std::size_t, double) {});
    throw std::runtime_error("resolvePlotIR: scatter x/y field size mismatch at " + inQuotes(lp));
  }
  const ScatterConfig& config = layer.scatterConfig;
  std::vector<PointF> positions;
  resizeEmptyLarge(positions, n);
  double sumX = 0.0, sumY = 0.0;
  {
    const float ox = dataRect.x, lx = dataRect.width, oy = dataRect.y, ly = dataRect.height;
    // y is flipped unless inverted, so larger values lie nearer the top of the data rectangle.
    const bool flipX = xAxis.invert, flipY = !yAxis.invert;
    const float jx = config.jitterX, jy = config.jitterY;
    // Only the mean point reads the sums.
    const bool sums = layer.scatterStats.showMeanPoint;
    // Builds the per-axis placers as a pixel function plus that axis' jitter stream, and a
    // both-axes placer from the two, then runs placeMarkers.
    const auto place = [&](auto pixelX, auto pixelY) {
      const auto placeX = [&](double v, std::size_t row) {
        return pixelX(v) + jitterOf(static_cast<std::uint32_t>(row), kJitterStreamX, jx);
      };
      const auto placeY = [&](double v, std::size_t row) {
        return pixelY(v) + jitterOf(static_cast<std::uint32_t>(row), kJitterStreamY, jy);
      };
      placeMarkers(xColumn, xPath, yColumn, yPath, positions, sums ? &sumX : nullptr, sums ? &sumY : nullptr, placeX,
                   placeY, [&](double x, double y, std::size_t row) { return PointF{placeX(x, row), placeY(y, row)}; });
    };
#if defined(__SSE2__)
    const bool unjittered = jx == 0.0f && jy == 0.0f;
    // The paired SSE path needs both axes linear, no jitter, and domain ends that differ, because
    // LinearPair divides by each span.
    if (placesLinearly(xDomain) && placesLinearly(yDomain) && unjittered && xDomain.max != xDomain.min && yDomain.max != yDomain.min) {
      const LinearPair pair(xDomain, yDomain, ox, lx, oy, ly, flipX, flipY);
      placeMarkers(
          xColumn, xPath, yColumn, yPath, positions, sums ? &sumX : nullptr, sums ? &sumY : nullptr,
          [&](double v, std::size_t) { return pixelOf(v, xDomain, ox, lx, flipX) + 0.0f; },
          [&](double v, std::size_t) { return pixelOf(v, yDomain, oy, ly, flipY) + 0.0f; },
          [&](double x, double y, std::size_t) { return pair.place(x, y); });
    } else
#endif
    if (placesLinearly(xDomain) && placesLinearly(yDomain)) {
      // Linear axes with jitter or equal domain ends call pixelOf directly, so no per-row dispatch
      // happens.
      place([&](double v) { return pixelOf(v, xDomain, ox, lx, flipX); },
            [&](double v) { return pixelOf(v, yDomain, oy, ly, flipY); });
    } else {
      // A log axis on either side sends both axes through mapToPixel.
      place([&](double v) { return mapToPixel(v, xDomain, ox, lx, flipX); },
            [&](double v) { return mapToPixel(v, yDomain, oy, ly, flipY); });
    }
  }

  const ScatterStyle& style = layer.scatterStyle;
  const MarkerShape markerShape = parseMarkerShape(style.markerShape, lp + ".style.markerShape");
  const Rgba fillColor = parseColor(style.fillColor, lp + ".style.fillColor");
  const Rgba strokeColor = parseColor(style.strokeColor, lp + ".style.strokeColor");
  // Only negative sizes are rejected; 0 is allowed.
  if (style.markerSize < 0.0f) {
    throw std::runtime_error("resolvePlotIR: scatter marker size must be non-negative at '" + lp +
                             ".style.markerSize'");
  }

  // Colour channel.
  ChannelResult color;
  std::vector<Rgba> colorPalette;
  std::vector<Rgba> rowColors;
  if (binding.color) {
    const DataView& column = channelColumn(ds, *binding.color, "color", lp);
    const ColorMapping& m = layer.scatterMapping.color.mapping;
    const std::string mapPath = lp + ".mapping.color.colorMapping-scatter";
    const std::string type = trimLower(m.type);
    // An empty type counts as bins.
    if (type == "bins" || type.empty()) {
      // Extra values are ignored: 3 categories with 4 values use the first 3.
      if (m.values.size() < m.categories.size()) {
        throw std::runtime_error("resolvePlotIR: color bins categories exceed values at " + inQuotes(mapPath));
      }
      color.mode = ChannelMode::bins;
      color.category = matchRows(column, m.categories, mapPath, n, "color", lp);
      color.categoryCount = static_cast<std::uint32_t>(m.categories.size());
      colorPalette.reserve(m.categories.size());
      for (std::size_t k = 0; k < m.categories.size(); ++k) {
        colorPalette.push_back(parseColor(m.values[k], mapPath + ".values[" + std::to_string(k) + "]"));
      }
    } else if (type == "contiguous") {
      const std::string fieldPath = lp + ".mapping.color.field";
      if (column.kind != ColumnKind::number) {
        throw std::runtime_error("resolvePlotIR: contiguous color mapping requires numeric data at " +
                                 inQuotes(fieldPath));
      }
      const auto [lo, hi] = contiguousRange(column, fieldPath, n, "color", lp);
      color.mode = ChannelMode::contiguous;
      rowColors.resize(n);
      Rgba* out = rowColors.data();
      // A scheme picks a colour scale over [lo, hi]; without one, each row blends linearly from
      // minValue to maxValue.
      if (!trimLower(m.scheme).empty()) {
        ColorScaleSpec spec = m.colorScale;
        spec.scheme = parseColorScheme(m.scheme);
        const ColorScale scale = colorScaleOf(spec, {lo, hi}, mapPath);
        // Values a log scale cannot place (<= 0) get no colour.
        columns::readNumeric(column, fieldPath, [&](std::size_t row, double v) {
          out[row] = colorOf(scale, v).value_or(Rgba{0, 0, 0, 0});
        });
      } else {
        const Rgba minColor = parseColor(m.minValue, mapPath + ".minValue");
        const Rgba maxColor = parseColor(m.maxValue, mapPath + ".maxValue");
        const double span = hi - lo;
        const double low = lo;
        columns::readNumeric(column, fieldPath, [&](std::size_t row, double v) {
          // Equal ends give t = 0, so every row gets minColor. With lo 10 and hi 30, v = 15 gives
          // t = 0.25.
          out[row] = blend(minColor, maxColor, span != 0.0 ? (v - low) / span : 0.0);
        });
      }
    } else {
      throw std::runtime_error("resolvePlotIR: unsupported scatter color mapping type " + inQuotes(m.type) + " at '" +
                               mapPath + ".type'");
    }
  }

  // Size channel.
  ChannelResult size;
  std::vector<float> sizePalette;
  std::vector<float> rowSizes;
  if (binding.size) {
    const DataView& column = channelColumn(ds, *binding.size, "size", lp);
    const SizeMapping& m = layer.scatterMapping.size.mapping;
    const std::string mapPath = lp + ".mapping.size.sizeMapping-scatter";
    const std::string type = trimLower(m.type);
    if (type == "bins" || type.empty()) {
      if (m.values.size() < m.categories.size()) {
        throw std::runtime_error("resolvePlotIR: size bins categories exceed values at " + inQuotes(mapPath));
      }
      size.mode = ChannelMode::bins;
      size.category = matchRows(column, m.categories, mapPath, n, "size", lp);
      size.categoryCount = static_cast<std::uint32_t>(m.categories.size());
      sizePalette.assign(m.values.begin(), m.values.begin() + static_cast<std::ptrdiff_t>(m.categories.size()));
    } else if (type == "contiguous") {
      const std::string fieldPath = lp + ".mapping.size.field";
      if (column.kind != ColumnKind::number) {
        throw std::runtime_error("resolvePlotIR: contiguous size mapping requires numeric data at " +
                                 inQuotes(fieldPath));
      }
      const auto [lo, hi] = contiguousRange(column, fieldPath, n, "size", lp);
      size.mode = ChannelMode::contiguous;
      rowSizes.resize(n);
      float* out = rowSizes.data();
      const double minV = m.minValue, maxV = m.maxValue;
      const double low = lo, span = hi - lo;
      // Equal ends give every row minValue. Otherwise the size is linear in the value: min 2, max
      // 10, lo 0, hi 100 and v = 25 give 4.
      if (hi == lo) {
        std::fill(rowSizes.begin(), rowSizes.end(), m.minValue);
      } else {
        columns::readNumeric(column, fieldPath, [&](std::size_t row, double v) {
          out[row] = static_cast<float>((maxV - minV) * (v - low) / span + minV);
        });
      }
    } else {
      throw std::runtime_error("resolvePlotIR: unsupported scatter size mapping type " + inQuotes(m.type) + " at '" +
                               mapPath + ".type'");
    }
  }

  // Label channel: a marker shape per category.
  ChannelResult label;
  std::vector<MarkerShape> shapePalette;
  // A label mapping is always treated as bins; it has no type to check.
  if (binding.label) {
    const DataView& column = channelColumn(ds, *binding.label, "label", lp);
    const LabelMapping& m = layer.scatterMapping.label.mapping;
    const std::string mapPath = lp + ".mapping.label.labelMapping-scatter";
    if (m.values.size() < m.categories.size()) {
      throw std::runtime_error("resolvePlotIR: label bins categories exceed values at " + inQuotes(mapPath));
    }
    label.mode = ChannelMode::bins;
    label.category = matchRows(column, m.categories, mapPath, n, "label", lp);
    label.categoryCount = static_cast<std::uint32_t>(m.categories.size());
    shapePalette.reserve(m.categories.size());
    for (std::size_t k = 0; k < m.categories.size(); ++k) {
      shapePalette.push_back(parseMarkerShape(m.values[k], mapPath + ".values[" + std::to_string(k) + "]"));
    }
  }

  const bool colorBins = color.mode == ChannelMode::bins;
  const bool sizeBins = size.mode == ChannelMode::bins;
  const bool colorPerRow = color.mode == ChannelMode::contiguous;
  const bool sizePerRow = size.mode == ChannelMode::contiguous;

  // Without a bins channel, every row goes into one batch: per-row colours and sizes are moved in
  // whole, otherwise each holds a single style value.
  if (!colorBins && !sizeBins && label.mode == ChannelMode::unbound) {
    MarkerBatch batch;
    batch.shape = markerShape;
    batch.positions = std::move(positions);
    if (colorPerRow) batch.fills = std::move(rowColors);
    else batch.fills.assign(1, fillColor);
    if (sizePerRow) batch.sizes = std::move(rowSizes);
    else batch.sizes.assign(1, style.markerSize);
    batch.stroke = strokeColor;
    batch.strokeWidth = style.strokeWidth;
    series.batches.push_back(std::move(batch));
  } else {
    // First pass: each row's batch, batches in order of the first row of each key.
    BatchIndex index(colorBins ? color.categoryCount : 0, sizeBins ? size.categoryCount : 0,
                     label.mode == ChannelMode::bins ? label.categoryCount : 0);
    std::vector<std::uint32_t> rowBatch(n);
    std::vector<std::uint32_t> batchRows;
    const std::uint32_t* ci = colorBins ? color.category.data() : nullptr;
    const std::uint32_t* si = sizeBins ? size.category.data() : nullptr;
    const std::uint32_t* li = label.mode == ChannelMode::bins ? label.category.data() : nullptr;
    // Rows with categories [1, 0, 1] on colour make batch 0 for key {1, -1, -1} and batch 1 for
    // {0, -1, -1}; rows 0 and 2 fall into batch 0.
    for (std::uint32_t r = 0; r < n; ++r) {
      const GroupKey key{ci ? static_cast<std::int32_t>(ci[r]) : -1, si ? static_cast<std::int32_t>(si[r]) : -1,
                         li ? static_cast<std::int32_t>(li[r]) : -1};
      std::uint32_t b = index.find(key);
      if (b == BatchIndex::kNone) {
        b = static_cast<std::uint32_t>(series.batches.size());
        index.insert(key, b);
        MarkerBatch batch;
        batch.shape = li ? shapePalette[li[r]] : markerShape;
        batch.stroke = strokeColor;
        batch.strokeWidth = style.strokeWidth;
        // A bins channel fixes one palette value per batch; a contiguous channel leaves the array
        // empty so the second pass can fill it per row; an unbound channel takes the style value.
        if (ci) batch.fills.assign(1, colorPalette[ci[r]]);
        else if (!colorPerRow) batch.fills.assign(1, fillColor);
        if (si) batch.sizes.assign(1, sizePalette[si[r]]);
        else if (!sizePerRow) batch.sizes.assign(1, style.markerSize);
        series.batches.push_back(std::move(batch));
        batchRows.push_back(0);
      }
      rowBatch[r] = b;
      // Counts each batch's rows so the second pass can reserve exact sizes.
      ++batchRows[b];
    }
    // Second pass: fill the batches, each reserved to its exact size.
    for (std::size_t b = 0; b < series.batches.size(); ++b) {
      MarkerBatch& batch = series.batches[b];
      batch.positions.reserve(batchRows[b]);
      if (colorPerRow) batch.fills.reserve(batchRows[b]);
      if (sizePerRow) batch.sizes.reserve(batchRows[b]);
    }
    // Rows are visited in order, so within each batch markers keep their row order.
    for (std::uint32_t r = 0; r < n; ++r) {
      MarkerBatch& batch = series.batches[rowBatch[r]];
      batch.positions.push_back(positions[r]);
      if (colorPerRow) batch.fills.push_back(rowColors[r]);
      if (sizePerRow) batch.sizes.push_back(rowSizes[r]);
    }
  }

  const ScatterStats& stats = layer.scatterStats;
  // The mean marker is appended after all data batches, with its own shape, colours and size.
  if (stats.showMeanPoint) {
    MarkerBatch mean;
    mean.shape = parseMarkerShape(stats.meanPointShape, lp + ".stats.meanPointShape");
    mean.stroke = parseColor(stats.meanPointStrokeColor, lp + ".stats.meanPointStrokeColor");
    mean.strokeWidth = stats.meanPointStrokeWidth;
    mean.fills.assign(1, parseColor(stats.meanPointColor, lp + ".stats.meanPointColor"));
    mean.sizes.assign(1, stats.meanPointSize);
    const double count = static_cast<double>(n);
    // The mean is taken of the raw, unjittered values and then mapped without jitter; on a log
    // axis it is the arithmetic mean of the values, not of their logarithms.
    mean.positions.push_back(PointF{mapToPixel(sumX / count, xDomain, dataRect.x, dataRect.width, xAxis.invert),
                                    mapToPixel(sumY / count, yDomain, dataRect.y, dataRect.height, !yAxis.invert)});
    series.batches.push_back(std::move(mean));
  }

  result.series = std::move(series);
  return result;
}

}  // namespace Tarquell

namespace Tarquell {

void contributeScatterDomains(const LayerDomainInput& in, DomainSlots& slots, LayerPrecompute&) {
  // Both slots are marked as data axes before the binding is checked, so even a layer with another
  // binding claims them.
  markSlot(slots, in.xSlot, AxisMark::data, in.panelIndex);
  markSlot(slots, in.ySlot, AxisMark::data, in.panelIndex);
  const auto* scatter = std::get_if<ScatterBinding>(&in.bound.binding);
  if (!scatter) return;
  const std::string& layerPath = in.layerPath;
  if (scatter->datasetIndex >= in.datasets.size()) failResolve("scatter dataset index out of range at '" + layerPath + "'");
  const BoundDataset& dataset = in.datasets[scatter->datasetIndex];
  if (scatter->x >= dataset.fields.size() || scatter->y >= dataset.fields.size()) {
    failResolve("scatter field index out of range at '" + layerPath + "'");
  }
  const float padding = in.layer.scatterConfig.domainPadding;
  const ScatterMapping& mapping = in.layer.scatterMapping;
  // Each axis gets the whole column with the layer's padding; the x and y field indices are
  // checked just above.
  slotState(slots, in.xSlot)
      .sources.push_back({dataset.fields[scatter->x], padding, layerPath, layerPath + ".mapping.x.field",
                          mapping.x.field, false, {}});
  slotState(slots, in.ySlot)
      .sources.push_back({dataset.fields[scatter->y], padding, layerPath, layerPath + ".mapping.y.field",
                          mapping.y.field, false, {}});
}

std::optional<ResolvedLayer> resolveScatter(const LayerResolveInput& in, LayerPrecompute&) {
  const auto* binding = std::get_if<ScatterBinding>(&in.bound.binding);
  // A binding that is not a scatter binding gives no layer.
  if (!binding) return std::nullopt;
  return resolveScatterLayer(in.layer, in.bound, in.panelIndex, in.layerIndex, *binding, in.datasets, in.xDomain,
                             in.yDomain, in.dataRect, in.xAxis, in.yAxis);
}

// The icon uses only the base style; colour, size and label mappings do not change it.
LegendIcon scatterLegendIcon(const LayerSpec& layer, const std::string& layerPath) {
  const ScatterStyle& style = layer.scatterStyle;
  LegendIcon icon;
  icon.kind = LegendIconKind::marker;
  icon.shape = parseMarkerShape(style.markerShape, layerPath + ".style.markerShape");
  icon.fill = parseColor(style.fillColor, layerPath + ".style.fillColor");
  icon.stroke = parseColor(style.strokeColor, layerPath + ".style.strokeColor");
  icon.strokeWidth = style.strokeWidth;
  icon.size = style.markerSize;
  return icon;
}

}  // namespace Tarquell
