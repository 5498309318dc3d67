/*
 * Turns an area layer's bound rows into filled bands and upper-edge outlines, and reports the
 * extents those bands reach to the axis domains. areaBands is the shared step: it checks the
 * binding, reads x, y and optional y2, groups rows by series and yields per-series BandPoint
 * lists. These are either stacked over the union of x values or kept in row or x order against y2
 * or the baseline. contributeAreaDomains folds those points into x and y ranges. resolveArea maps
 * them to pixels, cuts each band at gaps into the rings of one fill path per series, and adds
 * outline polylines along the upper edges.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <variant>

#include "resolve/AxisDomains.h"
#include "resolve/LayerResolvers.h"
#include "resolve/LineShape.h"
#include "resolve/Primitives.h"
#include "resolve/ResolveError.h"
#include "resolve/ScatterLayer.h"
#include "resolve/SeriesRows.h"
#include "spec/Limits.h"
#include "spec/TextNormalize.h"

namespace Tarquell {

namespace {

// One x of a series' band, from lo to hi; a NaN x breaks the band.
struct BandPoint {
  double x, lo, hi;
};

// Bands are indexed like the series; each band holds its points in drawing order, with kGap
// entries between runs.
struct AreaBands {
  SeriesRows series;
  std::vector<std::vector<BandPoint>> bands;  // per series
};

// Checks the dataset index and every field index the binding uses before any field is read, so
// callers can index ds.fields directly.
const BoundDataset& areaDataset(const AreaBinding& b, const std::vector<BoundDataset>& datasets, const std::string& lp) {
  if (b.datasetIndex >= datasets.size()) failResolve("area dataset index out of range at '" + lp + "'");
  const BoundDataset& ds = datasets[b.datasetIndex];
  const std::size_t fields = ds.fields.size();
  if (b.x >= fields || b.y >= fields || (b.y2 && *b.y2 >= fields) || (b.series && *b.series >= fields)) {
    failResolve("area field index out of range at '" + lp + "'");
  }
  return ds;
}

// A point whose NaN x makes resolveArea's loop close the current run, so the band restarts after
// it.
constexpr BandPoint kGap{NAN, NAN, NAN};

// Series stacked in order of first appearance over the sorted union of their x values; a
// series without a row at an x adds 0 there.
void stackBands(AreaBands& out, const std::vector<double>& x, const std::vector<double>& y, double baseline,
                const std::string& lp) {
  // Distinct non-NaN x values become the stack's columns; sort and unique merge x values repeated
  // across rows and series.
  std::vector<double> xs;
  for (const double v : x) {
    if (!std::isnan(v)) xs.push_back(v);
  }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  const std::uint32_t count = out.series.count;
  // The cell count is compared in double, so a large product cannot wrap before the limit check.
  if (static_cast<double>(count) * static_cast<double>(xs.size()) > static_cast<double>(kMaxStackCells)) {
    failResolve("stacking " + std::to_string(count) + " series over " + std::to_string(xs.size()) +
                " x values exceeds " + std::to_string(kMaxStackCells) + " cells at '" + lp + ".config.stack'");
  }
  std::unordered_map<double, std::size_t> column;
  // -0.0 compares equal to 0.0 and may survive unique with either sign, so both building and
  // lookup fold it to +0.0 and reach one column.
  for (std::size_t k = 0; k < xs.size(); ++k) column.emplace(xs[k] == 0.0 ? 0.0 : xs[k], k);
  std::vector<double> value(static_cast<std::size_t>(count) * xs.size(), 0.0);
  std::vector<bool> gap(value.size(), false);
  // Rows with the same series and x add up in one cell; a NaN y marks the whole cell as a gap,
  // whatever else was summed there.
  for (std::size_t r = 0; r < x.size(); ++r) {
    if (std::isnan(x[r])) continue;
    const std::size_t s = out.series.seriesOfRow.empty() ? 0 : out.series.seriesOfRow[r];
    const std::size_t cell = s * xs.size() + column.at(x[r] == 0.0 ? 0.0 : x[r]);
    if (std::isnan(y[r])) {
      gap[cell] = true;
    } else {
      value[cell] += y[r];
    }
  }
  // top holds the running height per column, starting at the baseline. Example: baseline 0, series
  // A with 2 and series B with 3 at the same x give A from 0 to 2 and B from 2 to 5.
  std::vector<double> top(xs.size(), baseline);
  out.bands.assign(count, {});
  for (std::size_t s = 0; s < count; ++s) {
    std::vector<BandPoint>& band = out.bands[s];
    band.reserve(xs.size());
    for (std::size_t k = 0; k < xs.size(); ++k) {
      const std::size_t cell = s * xs.size() + k;
      // A gap leaves top unchanged, so the next series stacks on what lies below the gap.
      if (gap[cell]) {
        band.push_back(kGap);
        continue;
      }
      // A series without a row at this x gets lo equal to hi, a zero-height point that keeps its
      // band continuous.
      const double lo = top[k], hi = lo + value[cell];
      band.push_back({xs[k], lo, hi});
      top[k] = hi;
    }
  }
}

AreaBands areaBands(const LayerSpec& layer, const AreaBinding& b, const std::vector<BoundDataset>& datasets,
                    const std::string& lp) {
  const AreaLayerSpec& spec = layer.area;
  const BoundDataset& ds = areaDataset(b, datasets, lp);
  const std::uint32_t n = ds.rowCount;
  const std::vector<double> x = readWithGaps(ds.fields[b.x], n, lp + ".mapping.x.field");
  const std::vector<double> y = readWithGaps(ds.fields[b.y], n, lp + ".mapping.y.field");
  std::vector<double> y2;
  if (b.y2) y2 = readWithGaps(ds.fields[*b.y2], n, lp + ".mapping.y2.field");
  if (!std::isfinite(static_cast<double>(spec.baseline))) failResolve("area baseline must be finite at '" + lp + ".config.baseline'");
  AreaBands out;
  if (b.series) out.series = groupSeries(ds.fields[*b.series], n, lp + ".mapping.series.field");

  const std::string stack = trimLower(spec.stack);
  // Stacked bands ignore the sort setting and always run in ascending x.
  if (stack == "stacked") {
    if (b.y2) failResolve("a stacked area takes no y2 field at '" + lp + ".mapping.y2.field'");
    stackBands(out, x, y, static_cast<double>(spec.baseline), lp);
    return out;
  }
  if (stack != "none" && !stack.empty()) failResolve("unsupported stack '" + spec.stack + "' at '" + lp + ".config.stack'");
  const std::string sort = trimLower(spec.sort);
  if (sort != "none" && sort != "x" && !sort.empty()) failResolve("unsupported sort '" + spec.sort + "' at '" + lp + ".config.sort'");
  const bool byX = sort == "x";
  // Unsorted, rows keep their dataset order and NaN-x rows stay in as gaps. Sorted, those rows are
  // dropped first, since NaN would break the comparison, and stable_sort keeps row order among
  // equal x.
  std::vector<std::vector<std::uint32_t>> rows(out.series.count);
  for (std::uint32_t r = 0; r < n; ++r) {
    if (byX && std::isnan(x[r])) continue;
    rows[out.series.seriesOfRow.empty() ? 0 : out.series.seriesOfRow[r]].push_back(r);
  }
  out.bands.assign(out.series.count, {});
  for (std::size_t s = 0; s < rows.size(); ++s) {
    if (byX) std::stable_sort(rows[s].begin(), rows[s].end(), [&](std::uint32_t a, std::uint32_t c) { return x[a] < x[c]; });
    for (const std::uint32_t r : rows[s]) {
      // The lower edge is y2 where bound, else the baseline; a NaN in x, y or that edge makes the
      // point a gap.
      const double lo = b.y2 ? y2[r] : static_cast<double>(spec.baseline);
      if (std::isnan(x[r]) || std::isnan(y[r]) || std::isnan(lo)) {
        out.bands[s].push_back(kGap);
      } else {
        out.bands[s].push_back({x[r], lo, y[r]});
      }
    }
  }
  return out;
}

}  // namespace

void contributeAreaDomains(const LayerDomainInput& in, DomainSlots& slots, LayerPrecompute&) {
  // Both slots are marked as data even when the binding is not an area binding.
  markSlot(slots, in.xSlot, AxisMark::data, in.panelIndex);
  markSlot(slots, in.ySlot, AxisMark::data, in.panelIndex);
  const auto* b = std::get_if<AreaBinding>(&in.bound.binding);
  if (!b) return;
  const std::string& lp = in.layerPath;
  const AreaBands bands = areaBands(in.layer, *b, in.datasets, lp);
  // Extents cover lo and hi of every non-gap point, so the baseline and stacked tops widen the y
  // range; with no such point the infinities stay crossed and range yields nothing.
  double xlo = INFINITY, xhi = -INFINITY, ylo = INFINITY, yhi = -INFINITY;
  for (const auto& band : bands.bands) {
    for (const BandPoint& p : band) {
      if (std::isnan(p.x)) continue;
      xlo = std::min(xlo, p.x), xhi = std::max(xhi, p.x);
      ylo = std::min({ylo, p.lo, p.hi}), yhi = std::max({yhi, p.lo, p.hi});
    }
  }
  const BoundDataset& ds = in.datasets[b->datasetIndex];
  const AreaLayerSpec& spec = in.layer.area;
  const auto range = [](double lo, double hi) {
    return lo <= hi ? std::optional(std::pair{lo, hi}) : std::nullopt;
  };
  slotState(slots, in.xSlot)
      .sources.push_back({ds.fields[b->x], spec.domainPadding, lp, lp + ".mapping.x.field", spec.x.field, true,
                          range(xlo, xhi)});
  slotState(slots, in.ySlot)
      .sources.push_back({ds.fields[b->y], spec.domainPadding, lp, lp + ".mapping.y.field", spec.y.field, true,
                          range(ylo, yhi)});
}

std::optional<ResolvedLayer> resolveArea(const LayerResolveInput& in, LayerPrecompute&) {
  const auto* b = std::get_if<AreaBinding>(&in.bound.binding);
  if (!b) return std::nullopt;
  const std::string lp = layerPathFor(in.panelIndex, in.layerIndex);
  const AreaLayerSpec& spec = in.layer.area;
  const Rgba fillColor = parseColor(spec.fillColor, lp + ".style.fillColor");
  // The negated form also rejects NaN.
  if (!(spec.fillOpacity >= 0.0f && spec.fillOpacity <= 1.0f)) {
    failResolve("fill opacity must be a number from 0 to 1 at '" + lp + ".style.fillOpacity'");
  }
  const Rgba strokeColor = parseColor(spec.strokeColor, lp + ".style.strokeColor");
  const float width = checkedStrokeWidth(spec.strokeWidth, lp + ".style.strokeWidth");
  std::vector<float> dash = checkedDash(spec.dash, lp + ".style.dash");
  const StepMode mode = parseStepMode(spec.interpolate, lp + ".style.interpolate");

  const AreaBands bands = areaBands(in.layer, *b, in.datasets, lp);
  std::vector<Rgba> colors{fillColor};
  std::vector<Rgba> outlines{strokeColor};
  // With a series field, each series' outline takes its fill colour, so strokeColor is not used.
  if (b->series) {
    const DataView& column = in.datasets[b->datasetIndex].fields[*b->series];
    colors = seriesColors(bands.series, column, spec.series.mapping, lp + ".mapping.series.colorMapping-area",
                          lp + ".mapping.series.field");
    outlines = colors;
  }

  const RectF& d = in.dataRect;
  // On a log x axis a non-positive x maps to NaN, which the band loop treats as a gap.
  const auto px = [&](double v) {
    return (in.xDomain.kind == ScaleKind::log) && !(v > 0.0) ? NAN : mapToPixel(v, in.xDomain, d.x, d.width, in.xAxis.invert);
  };
  const auto py = [&](double v) {
    // On a log axis a band's foot at or below 0 stands at the axis' lower end.
    if ((in.yDomain.kind == ScaleKind::log) && !(v > 0.0)) return in.yAxis.invert ? d.y : d.y + d.height;
    // The invert flag is negated because pixel rows grow downwards, so by default larger values
    // sit higher.
    return mapToPixel(v, in.yDomain, d.y, d.height, !in.yAxis.invert);
  };

  CommandGroup group;
  double drawnLength = 0.0;
  std::vector<PointF> upper, lower, steppedUpper, steppedLower;
  for (std::size_t s = 0; s < bands.bands.size(); ++s) {
    Rgba fill = colors[s];
    // The colour's alpha is scaled by the opacity: alpha 200 with opacity 0.5 gives 100.
    fill.a = static_cast<std::uint8_t>(std::lround(fill.a * spec.fillOpacity));
    FillPathCommand path{{}, {}, fill, FillRule::nonZero};
    std::vector<PolylineCommand> outlinesOfSeries;
    // Closes the current run. With two or more points it appends one ring, the stepped upper edge
    // forwards and then the stepped lower edge backwards, and records where the ring ends; a lone
    // point draws nothing. Only the upper edge gets an outline, and its length feeds the dash
    // check.
    const auto flush = [&] {
      if (upper.size() >= 2) {
        steppedUpper.clear();
        steppedLower.clear();
        appendStepped(upper, mode, steppedUpper);
        appendStepped(lower, mode, steppedLower);
        path.points.insert(path.points.end(), steppedUpper.begin(), steppedUpper.end());
        path.points.insert(path.points.end(), steppedLower.rbegin(), steppedLower.rend());
        path.ringEnds.push_back(static_cast<std::uint32_t>(path.points.size()));
        if (width > 0.0f) {
          drawnLength += polylineLength(steppedUpper);
          outlinesOfSeries.push_back({steppedUpper, outlines[s], width, LineCap::butt, LineJoin::bevel});
        }
      }
      upper.clear();
      lower.clear();
    };
    for (const BandPoint& p : bands.bands[s]) {
      const float x = std::isnan(p.x) ? NAN : px(p.x);
      if (std::isnan(x)) {
        flush();
        continue;
      }
      upper.push_back({x, py(p.hi)});
      lower.push_back({x, py(p.lo)});
    }
    // The last run has no gap after it, so it is closed here.
    flush();
    // The point limit applies to each series' path on its own, after all its rings are appended.
    if (path.points.size() > kMaxPathPoints) {
      failResolve("area has more than " + std::to_string(kMaxPathPoints) + " outline points at '" + lp + "'");
    }
    // A path without rings or with zero alpha is skipped; outlines are added after the fill, so
    // they follow it in the group.
    if (!path.ringEnds.empty() && fill.a != 0) group.commands.emplace_back(std::move(path));
    for (PolylineCommand& line : outlinesOfSeries) group.commands.emplace_back(std::move(line));
  }
  // The dash count is checked against the outline length summed over all series.
  checkDashCount(dash, drawnLength, lp + ".style.dash");
  group.dash = std::move(dash);
  ResolvedLayer result;
  result.zIndex = in.bound.zIndex;
  result.opacity = in.bound.opacity;
  result.series = std::move(group);
  return result;
}

// The icon uses the configured fill and stroke, not per-series colours.
LegendIcon areaLegendIcon(const LayerSpec& layer, const std::string& layerPath) {
  const AreaLayerSpec& spec = layer.area;
  return swatchLegendIcon(spec.fillColor, spec.fillOpacity, spec.strokeColor, spec.strokeWidth, layerPath);
}

}  // namespace Tarquell
