/*
 * Resolves line layers. The domain pass adds the finite range of the x and y fields to the layer's
 * axis slots. The drawing pass reads both fields with non-finite values as gaps, groups rows by
 * series, orders each series by row or by x, and maps each row to a pixel. Each unbroken run of
 * placed rows becomes one stepped polyline in its series colour, with an optional marker batch per
 * series. All the layer's lines share one dash pattern, which is checked against their total drawn
 * length.
 */
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <variant>

#include "resolve/AxisDomains.h"
#include "resolve/LayerResolvers.h"
#include "resolve/LineShape.h"
#include "resolve/Primitives.h"
#include "resolve/ResolveError.h"
#include "resolve/ScatterLayer.h"
#include "resolve/Scales.h"
#include "resolve/SeriesRows.h"
#include "spec/TextNormalize.h"

namespace Tarquell {

namespace {

// Checks the dataset index and every field index the binding uses before any field is read, so a
// bad index is reported at the layer path.
const BoundDataset& lineDataset(const LineBinding& b, const std::vector<BoundDataset>& datasets, const std::string& lp) {
  if (b.datasetIndex >= datasets.size()) failResolve("line dataset index out of range at '" + lp + "'");
  const BoundDataset& ds = datasets[b.datasetIndex];
  const std::size_t fields = ds.fields.size();
  if (b.x >= fields || b.y >= fields || (b.series && *b.series >= fields)) {
    failResolve("line field index out of range at '" + lp + "'");
  }
  return ds;
}

// After trimLower, "none" or empty keeps row order and "x" sorts by x; any other text goes to
// failResolve.
bool sortByX(const std::string& text, const std::string& path) {
  const std::string t = trimLower(text);
  if (t == "none" || t.empty()) return false;
  if (t == "x") return true;
  failResolve("unsupported sort '" + text + "' at '" + path + "'");
}

// Pixel positions of rows; NaN where the row is a gap (also a value a log axis cannot place).
class RowPlacer {
 public:
  // Decides once, from both domains, whether pixelOf serves the whole layer in place of
  // mapToPixel. The y axis gets the negation of its invert flag, so it maps the opposite way round
  // to an uninverted x axis.
  explicit RowPlacer(const LayerResolveInput& in)
      : in_(in), linear_(placesLinearly(in.xDomain) && placesLinearly(in.yDomain)),
        logX_(in.xDomain.kind == ScaleKind::log), logY_(in.yDomain.kind == ScaleKind::log) {}

  [[gnu::always_inline]] PointF operator()(double vx, double vy) const {
    const RectF& d = in_.dataRect;
    // On a log axis a value of 0 or less has no pixel, so it breaks the line just as a missing
    // value does.
    const bool gap = !std::isfinite(vx) || !std::isfinite(vy) || (logX_ && !(vx > 0.0)) || (logY_ && !(vy > 0.0));
    if (gap) return PointF{NAN, NAN};
    if (linear_) {
      return PointF{pixelOf(vx, in_.xDomain, d.x, d.width, in_.xAxis.invert),
                    pixelOf(vy, in_.yDomain, d.y, d.height, !in_.yAxis.invert)};
    }
    return PointF{mapToPixel(vx, in_.xDomain, d.x, d.width, in_.xAxis.invert),
                  mapToPixel(vy, in_.yDomain, d.y, d.height, !in_.yAxis.invert)};
  }

 private:
  const LayerResolveInput& in_;
  bool linear_, logX_, logY_;
};

// The rows of each series in drawing order: row order, or stably by x (rows without an x have
// no place in that order and are left out). Empty for one series in row order: every row, in
// turn, needs no list.
std::vector<std::vector<std::uint32_t>> orderedSeriesRows(const SeriesRows& series, std::span<const double> x,
                                                          bool byX) {
  if (series.count == 1 && !byX) return {};
  std::vector<std::vector<std::uint32_t>> rows(series.count);
  const std::uint32_t n = static_cast<std::uint32_t>(x.size());
  if (series.count == 1) rows[0].reserve(n);  // one series takes every row: no regrowth
  for (std::uint32_t r = 0; r < n; ++r) {
    if (byX && !std::isfinite(x[r])) continue;
    // An empty seriesOfRow puts every row in series 0.
    rows[series.seriesOfRow.empty() ? 0 : series.seriesOfRow[r]].push_back(r);
  }
  if (byX) {
    for (auto& list : rows) {
      // The sort is stable, so rows with equal x keep their row order.
      std::stable_sort(list.begin(), list.end(), [&](std::uint32_t a, std::uint32_t b) { return x[a] < x[b]; });
    }
  }
  return rows;
}

}  // namespace

// Both slots are marked even when the binding is not a line; a field with no finite value gives a
// nullopt range.
void contributeLineDomains(const LayerDomainInput& in, DomainSlots& slots, LayerPrecompute&) {
  markSlot(slots, in.xSlot, AxisMark::data, in.panelIndex);
  markSlot(slots, in.ySlot, AxisMark::data, in.panelIndex);
  const auto* b = std::get_if<LineBinding>(&in.bound.binding);
  if (!b) return;
  const std::string& lp = in.layerPath;
  const BoundDataset& ds = lineDataset(*b, in.datasets, lp);
  const LineLayerSpec& spec = in.layer.line;
  const std::string xPath = lp + ".mapping.x.field", yPath = lp + ".mapping.y.field";
  // Gaps have no place on an axis: the range is that of the finite values.
  const auto xRange = finiteRangeOf(ds.fields[b->x], ds.rowCount, xPath);
  const auto yRange = finiteRangeOf(ds.fields[b->y], ds.rowCount, yPath);
  slotState(slots, in.xSlot).sources.push_back({ds.fields[b->x], spec.domainPadding, lp, xPath, spec.x.field, true, xRange});
  slotState(slots, in.ySlot).sources.push_back({ds.fields[b->y], spec.domainPadding, lp, yPath, spec.y.field, true, yRange});
}

std::optional<ResolvedLayer> resolveLine(const LayerResolveInput& in, LayerPrecompute&) {
  const auto* b = std::get_if<LineBinding>(&in.bound.binding);
  if (!b) return std::nullopt;
  const std::string lp = layerPathFor(in.panelIndex, in.layerIndex);
  const LineLayerSpec& spec = in.layer.line;
  const Rgba stroke = parseColor(spec.strokeColor, lp + ".style.strokeColor");
  const float width = checkedStrokeWidth(spec.strokeWidth, lp + ".style.strokeWidth");
  std::vector<float> dash = checkedDash(spec.dash, lp + ".style.dash");
  const StepMode mode = parseStepMode(spec.interpolate, lp + ".style.interpolate");
  const bool byX = sortByX(spec.sort, lp + ".config.sort");
  // The shape is parsed only when markers are drawn, so a bad shape name is not reported at size
  // 0.
  const float markerSize = checkedStrokeWidth(spec.markerSize, lp + ".style.markerSize", "marker size");
  const MarkerShape shape = markerSize > 0.0f ? parseMarkerShape(spec.markerShape, lp + ".style.markerShape")
                                              : MarkerShape::circle;

  const BoundDataset& ds = lineDataset(*b, in.datasets, lp);
  const std::uint32_t n = ds.rowCount;
  // Non-finite values are gaps wherever these are read.
  const GappedValues xValues = viewWithGaps(ds.fields[b->x], n, lp + ".mapping.x.field");
  const GappedValues yValues = viewWithGaps(ds.fields[b->y], n, lp + ".mapping.y.field");
  const std::span<const double> x = xValues.values, y = yValues.values;

  SeriesRows series;
  std::vector<Rgba> colors{stroke};
  if (b->series) {
    const DataView& column = ds.fields[*b->series];
    const std::string fieldPath = lp + ".mapping.series.field";
    series = groupSeries(column, n, fieldPath);
    colors = seriesColors(series, column, spec.series.mapping, lp + ".mapping.series.colorMapping-line", fieldPath);
  }

  ResolvedLayer result;
  result.zIndex = in.bound.zIndex;
  result.opacity = in.bound.opacity;
  CommandGroup group;
  double drawnLength = 0.0;
  std::vector<PointF> run;
  // An empty order means one series in row order, and forEachPlaced then walks the rows directly.
  const std::vector<std::vector<std::uint32_t>> order = orderedSeriesRows(series, x, byX);
  // Calls f(position) for the rows of series s in drawing order.
  const RowPlacer place(in);
  const auto forEachPlaced = [&](std::uint32_t s, auto&& f) {
    if (order.empty()) {
      for (std::uint32_t r = 0; r < n; ++r) f(place(x[r], y[r]));
    } else {
      for (const std::uint32_t r : order[s]) f(place(x[r], y[r]));
    }
  };
  if (order.empty()) run.reserve(n);
  for (std::uint32_t s = 0; s < series.count; ++s) {
    const Rgba color = colors[s];
    // Draws the current run, then empties it. A run needs two points and a positive width, so an
    // isolated point between gaps draws no line. The reserve matches appendStepped: a run of 4 in
    // mid mode gives 1 + 3 × 3 = 10 points, within a reserve of 12.
    const auto flush = [&] {
      if (run.size() >= 2 && width > 0.0f) {
        PolylineCommand line{{}, color, width, LineCap::butt, LineJoin::bevel};
        const std::size_t perRow = mode == StepMode::linear ? 1 : mode == StepMode::mid ? 3 : 2;
        line.points.reserve(perRow * run.size());
        appendStepped(run, mode, line.points);
        if (!dash.empty()) drawnLength += polylineLength(line.points);  // only bounds the dash count
        group.commands.emplace_back(std::move(line));
      }
      run.clear();
    };
    forEachPlaced(s, [&](PointF p) {
      // A NaN point ends the current run, and the next finite point starts a new one.
      if (std::isnan(p.x)) {
        flush();
      } else {
        run.push_back(p);
      }
    });
    flush();
    if (markerSize > 0.0f) {
      MarkerBatch markers;
      markers.shape = shape;
      // A second walk over the same order puts a marker at each finite point, even where no line
      // was drawn.
      forEachPlaced(s, [&](PointF p) {
        if (!std::isnan(p.x)) markers.positions.push_back(p);
      });
      markers.fills = {color};
      markers.stroke = color;
      markers.sizes = {markerSize};
      if (!markers.positions.empty()) group.commands.emplace_back(std::move(markers));
    }
  }
  // Uses the total length of all dashed polylines in the layer, because they all share the one
  // pattern stored on the group.
  checkDashCount(dash, drawnLength, lp + ".style.dash");
  group.dash = std::move(dash);
  result.series = std::move(group);
  return result;
}

// Uses the layer's stroke colour, width and dash, checked against the same style paths as the
// drawing.
LegendIcon lineLegendIcon(const LayerSpec& layer, const std::string& layerPath) {
  const LineLayerSpec& spec = layer.line;
  LegendIcon icon;
  icon.kind = LegendIconKind::line;
  icon.stroke = parseColor(spec.strokeColor, layerPath + ".style.strokeColor");
  icon.strokeWidth = checkedStrokeWidth(spec.strokeWidth, layerPath + ".style.strokeWidth");
  icon.dash = checkedDash(spec.dash, layerPath + ".style.dash");
  return icon;
}

}  // namespace Tarquell
