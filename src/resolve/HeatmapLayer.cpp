// The heatmap layer: a 2-D histogram of two numeric fields, each cell coloured by its count or
// by the sum or mean of a value field, or on two band axes a grid of one cell per pair of
// categories; drawn as one image (or rectangles for small grids).
#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "resolve/AxisDomains.h"
#include "resolve/BandScale.h"
#include "resolve/Binning2D.h"
#include "resolve/ColorMaps.h"
#include "resolve/FieldAccess.h"
#include "resolve/HeatmapCells.h"
#include "resolve/LineShape.h"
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

BinAggregate aggregateOf(const LayerSpec& layer, const std::string& layerPath) {
  const std::string a = trimLower(layer.heatmapConfig.aggregate);
  if (a == "count") return BinAggregate::count;
  if (a == "sum") return BinAggregate::sum;
  if (a == "mean") return BinAggregate::mean;
  failResolve("unsupported heatmap aggregate '" + layer.heatmapConfig.aggregate + "' at '" + layerPath +
              ".config.aggregate'");
}

const DataView& column(const BoundDataset& dataset, std::uint32_t index, const std::string& layerPath) {
  if (index >= dataset.fields.size()) failResolve("heatmap field index out of range at '" + layerPath + "'");
  return dataset.fields[index];
}

// The bin range of a column: its finite range, a single value widened as histograms widen it.
// The axis takes this range too, so the outer bins end on the axis ends.
std::optional<std::pair<double, double>> binRange(const DataView& view, const std::string& fieldPath) {
  auto range = numericFieldRange(view, fieldPath);
  if (range && range->first == range->second) {
    const double d = std::max(1.0, std::fabs(range->first)) * 0.5;
    range = std::make_pair(range->first - d, range->second + d);
  }
  return range;
}

bool onBandAxis(const PanelSpec& panel, AxisSlot slot, std::uint32_t panelIndex) {
  return scaleKindOf(axisSpecFor(panel, slot), axisPathFor(panelIndex, slot)) == ScaleKind::band;
}

// Both axes band (a grid of categories) or neither (2-D bins).
bool isCategoryGrid(bool xBand, bool yBand, const std::string& layerPath) {
  if (xBand != yBand) failResolve("a heatmap needs two band axes or two number axes at '" + layerPath + "'");
  return xBand;
}

}  // namespace

ColorScale colorScaleOf(const ColorScaleSpec& spec, const std::vector<double>& values, const std::string& path) {
  ColorScale scale;
  scale.scheme = spec.scheme;
  scale.kind = spec.scale;
  scale.reverse = spec.reverse;
  scale.midpoint = spec.midpoint;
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
    scale.lo = any ? std::min(scale.lo, v) : v;
    scale.hi = any ? std::max(scale.hi, v) : v;
    any = true;
  }
  if (!any) scale.lo = scale.hi = spec.scale == ColorScaleKind::log ? 1.0 : 0.0;
  return scale;
}

void contributeHeatmapDomains(const LayerDomainInput& in, DomainSlots& slots, LayerPrecompute&) {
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
  if (isCategoryGrid(onBandAxis(in.panel, in.xSlot, in.panelIndex), onBandAxis(in.panel, in.ySlot, in.panelIndex),
                     layerPath)) {
    DomainSource xs{x, 0.0f, layerPath, xPath, mapping.x.field};
    DomainSource ys{y, 0.0f, layerPath, yPath, mapping.y.field};
    xs.bandReady = ys.bandReady = true;
    slotState(slots, in.xSlot).sources.push_back(std::move(xs));
    slotState(slots, in.ySlot).sources.push_back(std::move(ys));
    return;
  }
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

// The categories of a grid axis' field: the axis' own, or before the axes exist (a colour bar)
// the field's in order of appearance, which give the same cells in another order.
std::vector<std::uint32_t> gridSlots(const DataView& view, const BandAxis* band, const std::string& fieldPath,
                                     std::uint32_t& count) {
  if (band != nullptr) {
    count = static_cast<std::uint32_t>(band->domain.keys.size());
    return categoryOfRows(view, band->domain, fieldPath, band->axisPath);
  }
  const BandDomain own = collectCategories({{&view, fieldPath}}, CategoryOrder::appearance, nullptr, fieldPath);
  count = static_cast<std::uint32_t>(own.keys.size());
  return categoryOfRows(view, own, fieldPath, fieldPath);
}

// One cell per pair of categories holding its row's value (several rows: their mean, or their
// sum with "sum"); without a value field the count of its rows. Cells without rows are NaN.
HeatmapGrid categoryGrid(const LayerSpec& layer, const HeatmapBinding& heatmap, const BoundDataset& dataset,
                         const BandAxis* xBand, const BandAxis* yBand, const std::string& layerPath) {
  const BinAggregate aggregate = aggregateOf(layer, layerPath);
  const std::string xPath = layerPath + ".mapping.x.field", yPath = layerPath + ".mapping.y.field";
  HeatmapGrid grid;
  Bins2D& bins = grid.bins;
  const std::vector<std::uint32_t> xs = gridSlots(column(dataset, heatmap.x, layerPath), xBand, xPath, bins.columns);
  const std::vector<std::uint32_t> ys = gridSlots(column(dataset, heatmap.y, layerPath), yBand, yPath, bins.rows);
  if (std::uint64_t{bins.columns} * bins.rows > kMaxHeatmapCells) {
    failResolve("heatmap cells exceed the limit of " + std::to_string(kMaxHeatmapCells) + " at '" + layerPath +
                "' (" + std::to_string(bins.columns) + " x " + std::to_string(bins.rows) + " categories)");
  }
  std::vector<double> value;
  if (heatmap.value) {
    value = readWithGaps(column(dataset, *heatmap.value, layerPath), dataset.rowCount, layerPath + ".mapping.value.field");
  } else if (aggregate != BinAggregate::count) {
    failResolve("heatmap aggregate '" + layer.heatmapConfig.aggregate + "' needs a value field at '" + layerPath +
                ".mapping.value.field'");
  }
  const std::size_t cells = std::size_t{bins.columns} * bins.rows;
  bins.counts.assign(cells, 0);
  std::vector<double> sum(cells, 0.0);
  const std::size_t n = std::min(xs.size(), ys.size());
  for (std::size_t r = 0; r < n; ++r) {
    if (xs[r] == kNoCategory || ys[r] == kNoCategory) continue;
    if (!value.empty() && std::isnan(value[r])) continue;
    const std::size_t cell = std::size_t{ys[r]} * bins.columns + xs[r];
    ++bins.counts[cell];
    if (!value.empty()) sum[cell] += value[r];
  }
  bins.values.assign(cells, NAN);
  for (std::size_t c = 0; c < cells; ++c) {
    if (bins.counts[c] == 0) continue;
    if (value.empty()) bins.values[c] = static_cast<double>(bins.counts[c]);
    else if (aggregate == BinAggregate::sum) bins.values[c] = sum[c];
    else bins.values[c] = sum[c] / static_cast<double>(bins.counts[c]);
  }
  grid.scale = colorScaleOf(layer.heatmapStyle.color, bins.values, layerPath + ".style");
  return grid;
}

std::optional<HeatmapGrid> heatmapGrid(const LayerSpec& layer, const HeatmapBinding& heatmap,
                                       const std::vector<BoundDataset>& datasets, const std::string& layerPath,
                                       bool categories, const BandAxis* xBand, const BandAxis* yBand) {
  if (categories) {
    if (heatmap.datasetIndex >= datasets.size()) failResolve("heatmap dataset index out of range at '" + layerPath + "'");
    return categoryGrid(layer, heatmap, datasets[heatmap.datasetIndex], xBand, yBand, layerPath);
  }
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
  if (heatmap.value && aggregate != BinAggregate::count) {
    value = readNumericField(column(dataset, *heatmap.value, layerPath), layerPath + ".mapping.value.field");
  }
  if (x.size() != y.size() || (!value.empty() && value.size() != x.size())) {
    failResolve("heatmap field size mismatch at '" + layerPath + "'");
  }
  grid.bins = binPoints2D(x, y, value, grid.xs, grid.ys, aggregate, layerPath + ".config");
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
  const BandAxis* xBand = in.xDomain.band.get();
  const BandAxis* yBand = in.yDomain.band.get();
  const bool categories = isCategoryGrid(xBand != nullptr, yBand != nullptr, layerPath);
  const std::optional<HeatmapGrid> grid = heatmapGrid(layer, *heatmap, in.datasets, layerPath, categories, xBand, yBand);
  std::optional<Rgba> missing;
  if (!trimLower(layer.heatmapStyle.missingColor).empty()) {
    missing = parseColor(layer.heatmapStyle.missingColor, layerPath + ".style.missingColor");
  }
  if (grid && grid->bins.columns > 0 && grid->bins.rows > 0) {
    const Bins2D& bins = grid->bins;
    // The data values at the grid's first and last edges along x and y.
    double x0 = grid->xs.lo, x1 = grid->xs.hi, y0 = grid->ys.lo, y1 = grid->ys.hi;
    if (categories) {
      // Each cell fills the whole step around its band's centre, so neighbouring cells touch.
      const auto ends = [](const BandAxis& band, std::uint32_t count) {
        const double half = band.layout.step * 0.5 * (band.reversed ? -1.0 : 1.0);
        return std::pair{band.centre(0) - half, band.centre(count - 1) + half};
      };
      std::tie(x0, x1) = ends(*xBand, bins.columns);
      std::tie(y0, y1) = ends(*yBand, bins.rows);
    }
    const float px0 = mapToPixel(x0, in.xDomain, in.dataRect.x, in.dataRect.width, in.xAxis.invert);
    const float px1 = mapToPixel(x1, in.xDomain, in.dataRect.x, in.dataRect.width, in.xAxis.invert);
    const float py0 = mapToPixel(y0, in.yDomain, in.dataRect.y, in.dataRect.height, !in.yAxis.invert);
    const float py1 = mapToPixel(y1, in.yDomain, in.dataRect.y, in.dataRect.height, !in.yAxis.invert);
    const RectF rect{std::min(px0, px1), std::min(py0, py1), std::fabs(px1 - px0), std::fabs(py1 - py0)};
    GridDrawing drawing = drawGrid(
        gridColors(bins.values, bins.columns, bins.rows, grid->scale, missing, px1 < px0, py1 > py0), bins.columns,
        bins.rows, rect);
    if (drawing.image) group.commands.emplace_back(std::move(*drawing.image));
    for (RectCommand& r : drawing.rects) group.commands.emplace_back(r);
  }
  out.series = std::move(group);
  return out;
}

ColorScale colorBarScale(const LegendSpec& legend, std::size_t legendIndex, const PlotSpec& spec, const BoundIR& bound) {
  const ColorBarSpec& bar = legend.colorBar;
  const std::string barPath = "figure.legends[" + std::to_string(legendIndex) + "].colorBar";
  if (bar.layer.empty()) return colorScaleOf(bar.color, {}, barPath);
  for (const BoundLayer& b : bound.layers) {
    if (b.panelIndex >= spec.panels.size() || b.layerIndex >= spec.panels[b.panelIndex].layers.size()) continue;
    const LayerSpec& layer = spec.panels[b.panelIndex].layers[b.layerIndex];
    const auto* heatmap = std::get_if<HeatmapBinding>(&b.binding);
    if (!heatmap || layer.id != bar.layer) continue;
    const std::string layerPath = layerPathFor(b.panelIndex, b.layerIndex);
    const PanelSpec& panel = spec.panels[b.panelIndex];
    const bool categories =
        isCategoryGrid(onBandAxis(panel, axisSlotFor(true, b.xRole, layerPath + ".axisData.x"), b.panelIndex),
                       onBandAxis(panel, axisSlotFor(false, b.yRole, layerPath + ".axisData.y"), b.panelIndex), layerPath);
    const std::optional<HeatmapGrid> grid =
        heatmapGrid(layer, *heatmap, bound.datasets, layerPath, categories, nullptr, nullptr);
    return grid ? grid->scale : colorScaleOf(layer.heatmapStyle.color, {}, barPath);
  }
  failResolve("colour bar layer '" + bar.layer + "' is no heatmap layer with data at '" + barPath + ".layer'");
}

LegendIcon heatmapLegendIcon(const LayerSpec& layer, const std::string&) {
  LegendIcon icon;
  icon.kind = LegendIconKind::swatch;
  icon.fill = rampColor(layer.heatmapStyle.color.scheme, 0.5);
  icon.stroke = icon.fill;
  return icon;
}

}  // namespace Tarquell
