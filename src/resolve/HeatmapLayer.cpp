// The heatmap layer: a 2-D histogram of two numeric fields, each cell coloured by its count or
// by the sum or mean of a value field, drawn as one image (or rectangles for small grids).
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "resolve/AxisDomains.h"
#include "resolve/Binning2D.h"
#include "resolve/ColorMaps.h"
#include "resolve/FieldAccess.h"
#include "resolve/HeatmapCells.h"
#include "resolve/LayerResolvers.h"
#include "resolve/Primitives.h"
#include "resolve/ResolveError.h"
#include "resolve/ScatterLayer.h"
#include "resolve/Scales.h"
#include "resolve/TemplatePaths.h"
#include "spec/Limits.h"
#include "spec/TextNormalize.h"

namespace Tarquell {

namespace {

// Matching ignores surrounding spaces and case, so ' Mean ' selects mean. The error message quotes
// the spec text unchanged.
BinAggregate aggregateOf(const LayerSpec& layer, const std::string& layerPath) {
  const std::string a = trimLower(layer.heatmapConfig.aggregate);
  if (a == "count") return BinAggregate::count;
  if (a == "sum") return BinAggregate::sum;
  if (a == "mean") return BinAggregate::mean;
  failResolve("unsupported heatmap aggregate '" + layer.heatmapConfig.aggregate + "' at '" + layerPath +
              ".config.aggregate'");
}

// Each field index taken from the binding is bounds-checked here before the dataset's column is
// used.
const DataView& column(const BoundDataset& dataset, std::uint32_t index, const std::string& layerPath) {
  if (index >= dataset.fields.size()) failResolve("heatmap field index out of range at '" + layerPath + "'");
  return dataset.fields[index];
}

// The bin range of a column: its finite range, a single value widened as histograms widen it.
// The axis takes this range too, so the outer bins end on the axis ends.
std::optional<std::pair<double, double>> binRange(const DataView& view, const std::string& fieldPath) {
  auto range = numericFieldRange(view, fieldPath);
  // Example: a column holding only 3 gets d = 1.5 and the range [1.5, 4.5]. A column holding only
  // 0.2 gets d = 0.5 and the range [-0.3, 0.7], so the bins get a nonzero width.
  if (range && range->first == range->second) {
    const double d = std::max(1.0, std::fabs(range->first)) * 0.5;
    range = std::make_pair(range->first - d, range->second + d);
  }
  return range;
}

}  // namespace

ColorScale colorScaleOf(const ColorScaleSpec& spec, const std::vector<double>& values, const std::string& path) {
  ColorScale scale;
  scale.scheme = spec.scheme;
  scale.kind = spec.scale;
  scale.reverse = spec.reverse;
  scale.midpoint = spec.midpoint;
  // A two-value domain is used exactly as given, and values are not looked at. Any other non-empty
  // size fails.
  if (spec.domain.size() == 2) {
    if (!std::isfinite(spec.domain[0]) || !std::isfinite(spec.domain[1])) {
      failResolve("color domain must be finite at '" + path + ".domain'");
    }
    scale.lo = spec.domain[0];
    scale.hi = spec.domain[1];
    return scale;
  }
  if (!spec.domain.empty()) failResolve("color domain must be [] or [low, high] at '" + path + ".domain'");
  bool any = false;
  for (const double v : values) {
    // A log scale colours positive values only; its domain comes from them.
    if (!std::isfinite(v) || (spec.scale == ColorScaleKind::log && !(v > 0.0))) continue;
    // Example: values {-2, 0, 5, 9} give lo -2 and hi 9 on a linear scale, but lo 5 and hi 9 on a
    // log scale.
    scale.lo = any ? std::min(scale.lo, v) : v;
    scale.hi = any ? std::max(scale.hi, v) : v;
    any = true;
  }
  // With no usable values the domain collapses to a single point: 1 on a log scale, so it stays
  // positive, and 0 otherwise.
  if (!any) scale.lo = scale.hi = spec.scale == ColorScaleKind::log ? 1.0 : 0.0;
  return scale;
}

void contributeHeatmapDomains(const LayerDomainInput& in, DomainSlots& slots, LayerPrecompute&) {
  // Both slots are marked as data axes for this panel even when the binding is not a heatmap.
  markSlot(slots, in.xSlot, AxisMark::data, in.panelIndex);
  markSlot(slots, in.ySlot, AxisMark::data, in.panelIndex);
  const auto* heatmap = std::get_if<HeatmapBinding>(&in.bound.binding);
  if (!heatmap) return;
  const std::string& layerPath = in.layerPath;
  if (heatmap->datasetIndex >= in.datasets.size()) failResolve("heatmap dataset index out of range at '" + layerPath + "'");
  const BoundDataset& dataset = in.datasets[heatmap->datasetIndex];
  // Bins are equal widths in value space; they would be unequal on a log axis.
  for (const AxisSlot slot : {in.xSlot, in.ySlot}) {
    if (isLogScale(axisSpecFor(in.panel, slot))) {
      failResolve("heatmap axis cannot use a log scale at '" + axisPathFor(in.panelIndex, slot) + ".scale'");
    }
  }
  const HeatmapMapping& mapping = in.layer.heatmapMapping;
  const DataView& x = column(dataset, heatmap->x, layerPath);
  const DataView& y = column(dataset, heatmap->y, layerPath);
  const std::string xPath = layerPath + ".mapping.x.field", yPath = layerPath + ".mapping.y.field";
  slotState(slots, in.xSlot).sources.push_back({x, 0.0f, layerPath, xPath, mapping.x.field, true, binRange(x, xPath)});
  slotState(slots, in.ySlot).sources.push_back({y, 0.0f, layerPath, yPath, mapping.y.field, true, binRange(y, yPath)});
}

namespace {

// The binned cells of a heatmap layer and the colour scale over them; nothing without rows.
struct HeatmapGrid {
  BinAxis xs, ys;
  Bins2D bins;
  ColorScale scale;
};

std::optional<HeatmapGrid> heatmapGrid(const LayerSpec& layer, const HeatmapBinding& heatmap,
                                       const std::vector<BoundDataset>& datasets, const std::string& layerPath) {
  // These checks run before any column is read: first the aggregate name, then both bin counts,
  // then whether sum or mean has a value field.
  const BinAggregate aggregate = aggregateOf(layer, layerPath);
  const HeatmapConfig& config = layer.heatmapConfig;
  if (config.binCountX == 0) failResolve("heatmap binCountX must be > 0 at '" + layerPath + ".config.binCountX'");
  if (config.binCountY == 0) failResolve("heatmap binCountY must be > 0 at '" + layerPath + ".config.binCountY'");
  if (aggregate != BinAggregate::count && !heatmap.value) {
    failResolve("heatmap aggregate '" + config.aggregate + "' needs a value field at '" + layerPath +
                ".mapping.value.field'");
  }
  if (heatmap.datasetIndex >= datasets.size()) failResolve("heatmap dataset index out of range at '" + layerPath + "'");
  const BoundDataset& dataset = datasets[heatmap.datasetIndex];
  const std::string xPath = layerPath + ".mapping.x.field", yPath = layerPath + ".mapping.y.field";
  const auto xRange = binRange(column(dataset, heatmap.x, layerPath), xPath);
  const auto yRange = binRange(column(dataset, heatmap.y, layerPath), yPath);
  // If either column has no numeric range, there is no grid; callers then draw nothing or fall
  // back to the style's scale.
  if (!xRange || !yRange) return std::nullopt;
  HeatmapGrid grid;
  grid.xs = BinAxis{xRange->first, xRange->second, config.binCountX};
  grid.ys = BinAxis{yRange->first, yRange->second, config.binCountY};
  // The cell limit first: the columns are read only for a grid that may be drawn.
  if (std::uint64_t{config.binCountX} * config.binCountY > kMaxHeatmapCells) {
    failResolve("heatmap cells exceed the limit of " + std::to_string(kMaxHeatmapCells) + " at '" + layerPath +
                ".config'");
  }
  const std::vector<double> x = readNumericField(column(dataset, heatmap.x, layerPath), xPath);
  const std::vector<double> y = readNumericField(column(dataset, heatmap.y, layerPath), yPath);
  std::vector<double> value;
  // The value column is read only for sum and mean. Count bins with an empty value vector, which
  // also skips the size check against it.
  if (heatmap.value && aggregate != BinAggregate::count) {
    value = readNumericField(column(dataset, *heatmap.value, layerPath), layerPath + ".mapping.value.field");
  }
  if (x.size() != y.size() || (!value.empty() && value.size() != x.size())) {
    failResolve("heatmap field size mismatch at '" + layerPath + "'");
  }
  grid.bins = binPoints2D(x, y, value, grid.xs, grid.ys, aggregate, layerPath + ".config");
  // The colour scale is fitted to the binned cell values, not to the raw column values.
  grid.scale = colorScaleOf(layer.heatmapStyle.color, grid.bins.values, layerPath + ".style");
  return grid;
}

}  // namespace

std::optional<ResolvedLayer> resolveHeatmap(const LayerResolveInput& in, LayerPrecompute&) {
  const auto* heatmap = std::get_if<HeatmapBinding>(&in.bound.binding);
  if (!heatmap) return std::nullopt;
  const LayerSpec& layer = in.layer;
  const std::string layerPath = layerPathFor(in.panelIndex, in.layerIndex);
  ResolvedLayer out;
  out.zIndex = layer.zIndex;
  out.opacity = layer.opacity;
  CommandGroup group;
  const std::optional<HeatmapGrid> grid = heatmapGrid(layer, *heatmap, in.datasets, layerPath);
  if (grid) {
    std::optional<Rgba> missing;
    // A blank missingColor leaves missing unset, so cells without a colour stay clear.
    if (!trimLower(layer.heatmapStyle.missingColor).empty()) {
      missing = parseColor(layer.heatmapStyle.missingColor, layerPath + ".style.missingColor");
    }
    const BinAxis& xs = grid->xs;
    const BinAxis& ys = grid->ys;
    // The bin edges, not the data extremes, fix the pixel rectangle. The y mapping uses the
    // negated invert flag, so on a normal y axis ys.hi maps to a smaller pixel y than ys.lo.
    const float px0 = mapToPixel(xs.lo, in.xDomain, in.dataRect.x, in.dataRect.width, in.xAxis.invert);
    const float px1 = mapToPixel(xs.hi, in.xDomain, in.dataRect.x, in.dataRect.width, in.xAxis.invert);
    const float py0 = mapToPixel(ys.lo, in.yDomain, in.dataRect.y, in.dataRect.height, !in.yAxis.invert);
    const float py1 = mapToPixel(ys.hi, in.yDomain, in.dataRect.y, in.dataRect.height, !in.yAxis.invert);
    // min and fabs keep the rectangle's size positive whichever way an axis runs. The flip flags
    // tell gridColors where the first bin goes: px1 < px0 means x runs leftwards, and py1 > py0
    // means y runs downwards.
    const RectF rect{std::min(px0, px1), std::min(py0, py1), std::fabs(px1 - px0), std::fabs(py1 - py0)};
    const Bins2D& bins = grid->bins;
    GridDrawing drawing = drawGrid(
        gridColors(bins.values, bins.columns, bins.rows, grid->scale, missing, px1 < px0, py1 > py0), bins.columns,
        bins.rows, rect);
    // Small grids give only rectangles and larger ones only an image; both go into the same
    // command group.
    if (drawing.image) group.commands.emplace_back(std::move(*drawing.image));
    for (RectCommand& r : drawing.rects) group.commands.emplace_back(r);
  }
  // A layer without a grid still returns its z-index and opacity, with an empty command group.
  out.series = std::move(group);
  return out;
}

ColorScale colorBarScale(const LegendSpec& legend, std::size_t legendIndex, const PlotSpec& spec, const BoundIR& bound) {
  const ColorBarSpec& bar = legend.colorBar;
  const std::string barPath = "figure.legends[" + std::to_string(legendIndex) + "].colorBar";
  // A colour bar that names no layer uses its own scale with no values, so its domain is its
  // explicit domain or a single point.
  if (bar.layer.empty()) return colorScaleOf(bar.color, {}, barPath);
  for (const BoundLayer& b : bound.layers) {
    // Bound layers whose panel or layer index falls outside the spec are skipped instead of
    // failing.
    if (b.panelIndex >= spec.panels.size() || b.layerIndex >= spec.panels[b.panelIndex].layers.size()) continue;
    const LayerSpec& layer = spec.panels[b.panelIndex].layers[b.layerIndex];
    const auto* heatmap = std::get_if<HeatmapBinding>(&b.binding);
    if (!heatmap || layer.id != bar.layer) continue;
    // The first heatmap layer with that id is binned again here, so the bar shows the same domain
    // as that layer's drawn cells.
    const std::optional<HeatmapGrid> grid =
        heatmapGrid(layer, *heatmap, bound.datasets, layerPathFor(b.panelIndex, b.layerIndex));
    // A matching layer without data falls back to its style's colour scale with no values.
    return grid ? grid->scale : colorScaleOf(layer.heatmapStyle.color, {}, barPath);
  }
  failResolve("colour bar layer '" + bar.layer + "' is no heatmap layer with data at '" + barPath + ".layer'");
}

LegendIcon heatmapLegendIcon(const LayerSpec& layer, const std::string&) {
  LegendIcon icon;
  icon.kind = LegendIconKind::swatch;
  // The swatch takes the colour at the middle of the scheme's ramp and uses it for both fill and
  // outline.
  icon.fill = rampColor(layer.heatmapStyle.color.scheme, 0.5);
  icon.stroke = icon.fill;
  return icon;
}

}  // namespace Tarquell
