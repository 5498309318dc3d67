#include "resolve/HistogramLayer.h"

#include "resolve/TemplatePaths.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <variant>

#include "resolve/AxisDomains.h"
#include "resolve/AxisTicks.h"
#include "resolve/BinRule.h"
#include "resolve/FieldAccess.h"
#include "resolve/HistogramBins.h"
#include "resolve/LayerResolvers.h"
#include "resolve/ResolveError.h"
#include "resolve/Scales.h"
#include "resolve/NumericColumn.h"
#include "resolve/Primitives.h"
#include "resolve/ScatterLayer.h"
#include "scene/WorkerThreads.h"
#include "spec/Limits.h"
#include "spec/TextNormalize.h"

namespace Tarquell {

namespace {

// The checks on a histogram colour mapping that both stages make, in the same order.
void checkColorMapping(const ColorMapping& m, const std::string& lp) {
  const std::string mapPath = lp + ".mapping.color.colorMapping-histogram";
  const std::string type = trimLower(m.type);
  if (!type.empty() && type != "bins") {
    throw std::runtime_error("resolvePlotIR: histogram color mapping type must be 'bins' at '" + mapPath + ".type'");
  }
  if (m.values.size() < m.categories.size()) {
    throw std::runtime_error("resolvePlotIR: histogram color bins categories exceed values at " + inQuotes(mapPath));
  }
}

// Median of the values; reorders them. Selection gives the same elements a full sort would put there.
double medianOf(std::vector<double>& v) {
  const std::size_t n = v.size();
  const auto mid = v.begin() + static_cast<std::ptrdiff_t>(n / 2);
  std::nth_element(v.begin(), mid, v.end());
  if (n % 2 == 1) return *mid;
  const double below = *std::max_element(v.begin(), mid);
  return (*mid + below) * 0.5;
}

// The common case, a numeric column of finite doubles, in loops without per-row branches on errors.
// Returns false (and leaves the outputs alone) for anything else, which the checked reader handles.
// The sum, only when `wantSum` (it is the mean line's, and the slowest part: each addition waits
// for the one before), runs in row order on one thread, since its rounding depends on the order;
// the range is taken
// per chunk, on other threads for a large column, and merged in chunk order, which keeps the value
// a single loop would keep (the first of equal extremes, so the sign of a zero too).
bool summarizeDoubles(const DataView& column, bool wantSum, std::size_t& n, double& sum, double& lo, double& hi) {
  if (column.kind != ColumnKind::number || !column.holds<double>() || column.count == 0 || !column.data) {
    return false;
  }
  const std::span<const double> values = column.elementsAs<double>();
  const unsigned threads = threadsFor(values.size());
  const std::size_t chunks = threads == 1 ? 1 : std::size_t{threads} * 4;
  struct Range {
    double lo, hi;
    bool finite;
  };
  std::vector<Range> ranges(chunks);
  double total = 0.0;
  runTasks(chunks + 1, threads, [&](std::size_t task) {
    if (task == 0) {
      double s = 0.0;
      if (wantSum)
        for (const double v : values) s += v;
      total = s;
      return;
    }
    const auto [begin, end] = chunkRange(values.size(), chunks, task - 1);
    double mn = values[begin], mx = values[begin];
    bool finite = true;
    for (std::size_t i = begin; i < end; ++i) {
      const double v = values[i];
      finite &= std::fabs(v) <= std::numeric_limits<double>::max();
      mn = v < mn ? v : mn;
      mx = v > mx ? v : mx;
    }
    ranges[task - 1] = Range{mn, mx, finite};
  });
  Range all = ranges[0];
  for (std::size_t c = 1; c < chunks; ++c) {
    all.finite &= ranges[c].finite;
    all.lo = ranges[c].lo < all.lo ? ranges[c].lo : all.lo;
    all.hi = ranges[c].hi > all.hi ? ranges[c].hi : all.hi;
  }
  if (!all.finite) return false;
  n = values.size();
  sum = total;
  lo = all.lo;
  hi = all.hi;
  return true;
}

// Counts rows [begin, end) into `copies` interleaved tables of `cells` counters, so that neighbouring
// rows falling into the same bin do not wait on each other's store.
template <std::size_t Copies>
void countRows(const double* values, const std::uint32_t* category, std::size_t begin, std::size_t end,
               const BinRule& rule, std::size_t cells, std::uint64_t* tables) {
  const std::size_t stride = rule.stride;
  const auto cell = [&](std::size_t r) { return (category ? category[r] * stride : 0) + rule(values[r]); };
  std::size_t r = begin;
  for (; r + Copies <= end; r += Copies) {
    for (std::size_t k = 0; k < Copies; ++k) ++tables[k * cells + cell(r + k)];
  }
  for (; r < end; ++r) ++tables[cell(r)];
}

// Bin counts of finite doubles, series after series, into `counts` (cells long). A large column is
// counted in chunks on several threads and the integer tables summed, which is exact in any order.
void countDoubles(std::span<const double> values, const std::uint32_t* category, const BinRule& rule,
                  std::size_t cells, std::vector<std::uint64_t>& counts) {
  // Past this many cells the tables stop fitting in cache, and a table per chunk costs memory.
  constexpr std::size_t kMaxParallelCells = 65536;
  constexpr std::size_t kCopyCells = 2048;
  const unsigned threads = cells <= kMaxParallelCells ? threadsFor(values.size()) : 1u;
  const std::size_t chunks = threads == 1 ? 1 : std::size_t{threads} * 2;
  const std::size_t copies = cells <= kCopyCells ? 4 : 1;
  std::vector<std::uint64_t> tables(chunks * copies * cells, 0);
  runTasks(chunks, threads, [&](std::size_t c) {
    const auto [begin, end] = chunkRange(values.size(), chunks, c);
    std::uint64_t* t = tables.data() + c * copies * cells;
    if (copies == 4) countRows<4>(values.data(), category, begin, end, rule, cells, t);
    else countRows<1>(values.data(), category, begin, end, rule, cells, t);
  });
  counts.assign(cells, 0);
  for (std::size_t k = 0; k < chunks * copies; ++k) {
    const std::uint64_t* t = tables.data() + k * cells;
    for (std::size_t i = 0; i < cells; ++i) counts[i] += t[i];
  }
}

}  // namespace

HistogramPrecompute precomputeHistogram(const LayerSpec& layer, const HistogramBinding& binding,
                                        const std::vector<BoundDataset>& datasets, std::uint32_t panelIndex,
                                        std::uint32_t layerIndex, const AxisSpec* dataAxis) {
  const std::string lp = layerPathFor(panelIndex, layerIndex);
  if (binding.datasetIndex >= datasets.size()) {
    throw std::runtime_error("resolvePlotIR: histogram dataset index out of range at " + inQuotes(lp));
  }
  const BoundDataset& ds = datasets[binding.datasetIndex];
  if (binding.data >= ds.fields.size()) {
    throw std::runtime_error("resolvePlotIR: histogram data field index out of range at " + inQuotes(lp));
  }
  const DataView& dataColumn = ds.fields[binding.data];
  const std::string dataPath = lp + ".mapping.data.field";
  if (!readsAsNumbers(dataColumn.kind)) {
    throw std::runtime_error("resolvePlotIR: histogram data field must be numeric at " + inQuotes(dataPath));
  }
  const HistogramConfig& config = layer.histogramConfig;
  // The bin count is known before the data are read unless the edges follow a width or integers.
  const bool countRule = !config.binWidth && !config.discrete;
  if (countRule) planHistogramBins(config, {0.0, 1.0}, nullptr, lp);

  // One pass gives the count, the sum in row order (when a mean line needs it) and the range (what numericFieldRange reports
  // for the same column); the column is read in place, never copied.
  std::size_t n = 0;
  double sum = 0.0, lo = 0.0, hi = 0.0;
  if (!summarizeDoubles(dataColumn, layer.histogramStats.showMeanLine, n, sum, lo, hi)) {
    columns::readNumeric(dataColumn, dataPath, [&](std::size_t row, double v) {
      if (row == 0) lo = hi = v;
      ++n;
      sum += v;
      if (v < lo) lo = v;
      if (v > hi) hi = v;
    });
  }

  HistogramPrecompute out;
  if (n == 0) {
    out.edges.assign(std::size_t(countRule ? config.binCount : 1) + 1, 0.0);
    return out;
  }
  out.dataRange = std::make_pair(lo, hi);
  const double count = static_cast<double>(n);
  out.mean = sum / count;
  out.hasStats = true;

  if (config.discrete) requireIntegerValues(dataColumn, dataPath, layer.histogramMapping.data.field);
  const HistogramBinPlan plan = planHistogramBins(config, {lo, hi}, dataAxis, lp);
  const std::uint32_t binCount = plan.count;
  lo = plan.lo;
  hi = plan.hi;
  // The data axis shows whole bins where the edges reach beyond the data.
  if (plan.explicitEdges) out.dataRange = std::make_pair(lo, hi);
  out.edges.resize(std::size_t(binCount) + 1);
  for (std::size_t i = 0; i <= binCount; ++i) {
    out.edges[i] = (static_cast<double>(i) / static_cast<double>(binCount)) * (hi - lo) + lo;
  }

  std::vector<std::uint32_t> category;
  std::size_t seriesCount = 1;
  if (binding.color) {
    if (*binding.color >= ds.fields.size()) {
      throw std::runtime_error("resolvePlotIR: histogram color field index out of range at " + inQuotes(lp));
    }
    const ColorMapping& m = layer.histogramMapping.color.mapping;
    checkColorMapping(m, lp);
    if (std::uint64_t{m.categories.size()} * binCount > kMaxHistogramCells) {
      throw std::runtime_error("resolvePlotIR: histogram bins x colour categories exceed the limit of " +
                               std::to_string(kMaxHistogramCells) + " at '" + lp +
                               ".mapping.color.colorMapping-histogram'");
    }
    category = matchBinCategories(ds.fields[*binding.color], m.categories,
                                  lp + ".mapping.color.colorMapping-histogram");
    if (category.size() != n) {
      throw std::runtime_error("resolvePlotIR: histogram color field size mismatch at " + inQuotes(lp));
    }
    seriesCount = m.categories.size();
  }

  // Counts of all series in one flat table, series after series (exact: counts stay far below 2^53).
  const BinRule rule(lo, hi, binCount, plan.dropOutside);
  const std::size_t cells = seriesCount * rule.stride;
  std::vector<std::uint64_t> tally;
  {
    const std::uint32_t* cat = category.empty() ? nullptr : category.data();
    if (dataColumn.holds<double>() && dataColumn.data) {
      // The first pass has checked every value.
      countDoubles(dataColumn.elementsAs<double>(), cat, rule, cells, tally);
    } else {
      tally.assign(cells, 0);
      columns::readNumeric(dataColumn, dataPath, [&](std::size_t r, double v) {
        ++tally[(cat ? cat[r] * rule.stride : 0) + rule(v)];
      });
    }
  }
  std::vector<double> counts(cells);
  for (std::size_t i = 0; i < cells; ++i) counts[i] = static_cast<double>(tally[i]);
  // Only the median line reads the median, and it is the one step that needs a copy of the data.
  if (layer.histogramStats.showMedianLine) {
    std::vector<double> values;
    values.reserve(n);
    columns::readNumeric(dataColumn, dataPath, [&](std::size_t, double v) { values.push_back(v); });
    out.median = medianOf(values);
  }

  out.bins.resize(seriesCount);
  for (std::size_t s = 0; s < seriesCount; ++s) {
    HistogramBinSeries& series = out.bins[s];
    series.category = binding.color ? static_cast<std::int32_t>(s) : -1;
    const auto seriesStart = counts.begin() + static_cast<std::ptrdiff_t>(s * rule.stride);
    series.values.assign(seriesStart, seriesStart + binCount);
    std::vector<double>& v = series.values;
    switch (config.valueMode) {
      case HistogramValueMode::count:
        break;
      case HistogramValueMode::normalized:
        for (double& x : v) x = x / count;
        break;
      case HistogramValueMode::density:
        for (std::size_t i = 0; i < binCount; ++i) {
          const double width = out.edges[i + 1] - out.edges[i];
          if (width <= 0.0) {
            throw std::runtime_error("resolvePlotIR: histogram density requires positive bin widths at " +
                                     inQuotes(lp));
          }
          v[i] = v[i] / (width * count);
        }
        break;
      case HistogramValueMode::cumulativeCount: {
        double running = 0.0;
        for (double& x : v) x = running += x;
        break;
      }
      case HistogramValueMode::cumulativeNormalized: {
        double running = 0.0;
        for (double& x : v) x = running += x / count;
        break;
      }
    }
    for (const double x : v) out.maxValue = std::max(out.maxValue, x);
  }
  return out;
}

ResolvedLayer resolveHistogramLayer(const LayerSpec& layer, const BoundLayer& bound, std::uint32_t panelIndex,
                                    std::uint32_t layerIndex, const HistogramBinding& binding, AxisDomain xDomain,
                                    AxisDomain yDomain, const RectF& dataRect, const AxisSpec& xAxis,
                                    const AxisSpec& yAxis, const HistogramPrecompute& precompute) {
  ResolvedLayer result;
  result.zIndex = bound.zIndex;
  result.opacity = bound.opacity;
  HistogramSeries series;

  const std::string lp = layerPathFor(panelIndex, layerIndex);
  const HistogramStyle& style = layer.histogramStyle;
  const Rgba fill = parseColor(style.fillColor, lp + ".style.fillColor");
  const Rgba stroke = parseColor(style.strokeColor, lp + ".style.strokeColor");

  std::vector<Rgba> palette;
  if (binding.color) {
    const ColorMapping& m = layer.histogramMapping.color.mapping;
    checkColorMapping(m, lp);
    const std::string valuesPath = lp + ".mapping.color.colorMapping-histogram.values[";
    palette.reserve(m.categories.size());
    for (std::size_t k = 0; k < m.categories.size(); ++k) {
      palette.push_back(parseColor(m.values[k], valuesPath + std::to_string(k) + "]"));
    }
  }

  if (precompute.edges.size() < 2 || precompute.bins.empty()) {
    result.series = std::move(series);
    return result;
  }

  const bool dataOnX = binding.dataAxis == HistogramDataAxis::x;
  auto pixelX = [&](double v) { return mapToPixel(v, xDomain, dataRect.x, dataRect.width, xAxis.invert); };
  auto pixelY = [&](double v) { return mapToPixel(v, yDomain, dataRect.y, dataRect.height, !yAxis.invert); };

  const std::size_t binsTotal = precompute.edges.size() - 1;
  const std::size_t seriesCount = precompute.bins.size();
  const bool showEmpty = layer.histogramConfig.showEmptyBins;
  series.bars.reserve(binsTotal * seriesCount);
  for (std::size_t i = 0; i < binsTotal; ++i) {
    const double left = precompute.edges[i];
    const double w = (precompute.edges[i + 1] - precompute.edges[i]) / static_cast<double>(seriesCount);
    for (std::size_t j = 0; j < seriesCount; ++j) {
      const HistogramBinSeries& s = precompute.bins[j];
      if (i >= s.values.size()) {
        throw std::runtime_error("resolvePlotIR: internal histogram series bin mismatch at " + inQuotes(lp));
      }
      const double v = s.values[i];
      if (v == 0.0 && !showEmpty) continue;
      const double a0 = static_cast<double>(j) * w + left;
      const double a1 = static_cast<double>(j + 1) * w + left;
      float x0, x1, y0, y1;
      if (dataOnX) {
        x0 = pixelX(a0);
        x1 = pixelX(a1);
        y0 = pixelY(0.0);
        y1 = pixelY(v);
      } else {
        x0 = pixelX(0.0);
        x1 = pixelX(v);
        y0 = pixelY(a0);
        y1 = pixelY(a1);
      }
      RectCommand bar;
      bar.rect = RectF{std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
      if (s.category == -1) {
        bar.fill = fill;
      } else if (s.category < 0 || static_cast<std::size_t>(s.category) >= palette.size()) {
        throw std::runtime_error("resolvePlotIR: histogram color bin index out of range at " + inQuotes(lp));
      } else {
        bar.fill = palette[static_cast<std::size_t>(s.category)];
      }
      bar.stroke = stroke;
      bar.strokeWidth = style.strokeWidth;
      series.bars.push_back(bar);
    }
  }

  if (precompute.hasStats) {
    const HistogramStats& stats = layer.histogramStats;
    auto statLine = [&](double value, float width, const std::string& colorText, const std::string& colorPath) {
      PolylineCommand line;
      if (dataOnX) {
        const float x = pixelX(value);
        line.points = {PointF{x, pixelY(yDomain.min)}, PointF{x, pixelY(yDomain.max)}};
      } else {
        const float y = pixelY(value);
        line.points = {PointF{pixelX(xDomain.min), y}, PointF{pixelX(xDomain.max), y}};
      }
      line.color = parseColor(colorText, colorPath);
      line.width = width;
      line.cap = LineCap::butt;
      line.join = LineJoin::bevel;
      series.lines.push_back(std::move(line));
    };
    if (stats.showMeanLine) {
      statLine(precompute.mean, stats.meanLineWidth, stats.meanLineColor, lp + ".stats.meanLineColor");
    }
    if (stats.showMedianLine) {
      statLine(precompute.median, stats.medianLineWidth, stats.medianLineColor, lp + ".stats.medianLineColor");
    }
  }

  result.series = std::move(series);
  return result;
}

}  // namespace Tarquell

namespace Tarquell {

void contributeHistogramDomains(const LayerDomainInput& in, DomainSlots& slots, LayerPrecompute& prepared) {
  const auto* histogram = std::get_if<HistogramBinding>(&in.bound.binding);
  // The counts go on the axis across the data axis.
  const bool dataOnX = !histogram || histogram->dataAxis == HistogramDataAxis::x;
  markSlot(slots, in.xSlot, histogram && !dataOnX ? AxisMark::derived : AxisMark::data, in.panelIndex);
  markSlot(slots, in.ySlot, histogram && dataOnX ? AxisMark::derived : AxisMark::data, in.panelIndex);
  if (!histogram) return;

  const std::string& layerPath = in.layerPath;
  const LayerSpec& layer = in.layer;
  const AxisSlot dataSlot = dataOnX ? in.xSlot : in.ySlot;
  const AxisSlot derivedSlot = dataOnX ? in.ySlot : in.xSlot;
  HistogramPrecompute pre = precomputeHistogram(layer, *histogram, in.datasets, in.panelIndex, in.layerIndex,
                                                &axisSpecFor(in.panel, dataSlot));
  if (histogram->datasetIndex >= in.datasets.size()) failResolve("histogram dataset index out of range at '" + layerPath + "'");
  const BoundDataset& dataset = in.datasets[histogram->datasetIndex];
  if (histogram->data >= dataset.fields.size()) {
    failResolve("histogram data field index out of range at '" + layerPath + "'");
  }
  const float padding = layer.histogramConfig.domainPadding;
  // Bins are equal widths in value space; they would be unequal on a log axis.
  if (isLogScale(axisSpecFor(in.panel, dataSlot))) {
    failResolve("histogram data axis cannot use a log scale at '" + axisPathFor(in.panelIndex, dataSlot) + ".scale'");
  }
  slotState(slots, dataSlot)
      .sources.push_back({dataset.fields[histogram->data], padding, layerPath, layerPath + ".mapping.data.field",
                          layer.histogramMapping.data.field, true, pre.dataRange});
  SlotState& derived = slotState(slots, derivedSlot);
  derived.derived.any = true;
  if (isLogScale(axisSpecFor(in.panel, derivedSlot))) {
    for (const HistogramBinSeries& series : pre.bins) {
      for (const double v : series.values) {
        if (v > 0.0 && (derived.derived.minPositive == 0.0 || v < derived.derived.minPositive)) {
          derived.derived.minPositive = v;
        }
      }
    }
  }
  if (pre.maxValue > derived.derived.max) {
    derived.derived.max = pre.maxValue;
    derived.derived.padding = padding;
  } else if (pre.maxValue == derived.derived.max && padding > derived.derived.padding) {
    derived.derived.padding = padding;
  }
  prepared = std::move(pre);
}

std::optional<ResolvedLayer> resolveHistogram(const LayerResolveInput& in, LayerPrecompute& prepared) {
  const auto* binding = std::get_if<HistogramBinding>(&in.bound.binding);
  if (!binding) return std::nullopt;
  // Every histogram the domain pass saw has its bins; this covers a layer it did not see.
  if (!std::holds_alternative<HistogramPrecompute>(prepared)) {
    const AxisSpec& dataAxis = binding->dataAxis == HistogramDataAxis::x ? in.xAxis : in.yAxis;
    prepared = precomputeHistogram(in.layer, *binding, in.datasets, in.panelIndex, in.layerIndex, &dataAxis);
  }
  return resolveHistogramLayer(in.layer, in.bound, in.panelIndex, in.layerIndex, *binding, in.xDomain, in.yDomain,
                               in.dataRect, in.xAxis, in.yAxis, std::get<HistogramPrecompute>(prepared));
}

LegendIcon histogramLegendIcon(const LayerSpec& layer, const std::string& layerPath) {
  const HistogramStyle& style = layer.histogramStyle;
  LegendIcon icon;
  icon.kind = LegendIconKind::swatch;
  icon.fill = parseColor(style.fillColor, layerPath + ".style.fillColor");
  icon.stroke = parseColor(style.strokeColor, layerPath + ".style.strokeColor");
  icon.strokeWidth = style.strokeWidth;
  return icon;
}

}  // namespace Tarquell
