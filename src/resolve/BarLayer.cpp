// The bar layer: one bar per row, placed along a band axis by category (or along a number or
// time axis at its value, `width` wide) and reaching from 0 to its value on the other axis;
// series side by side, stacked, or over each other.
#include <algorithm>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "resolve/AxisDomains.h"
#include "resolve/BandScale.h"
#include "resolve/BarArrange.h"
#include "resolve/LayerResolvers.h"
#include "resolve/LineShape.h"
#include "resolve/NumericColumn.h"
#include "resolve/Primitives.h"
#include "resolve/ResolveError.h"
#include "resolve/ScatterLayer.h"
#include "resolve/Scales.h"
#include "resolve/SeriesRows.h"
#include "spec/TextNormalize.h"

namespace Tarquell {

namespace {

constexpr double kNanosPerSecond = 1e9;
// Without a width, bars on a number axis fill this much of the closest distance between two positions.
constexpr double kDefaultWidthShare = 0.8;

BarArrange arrangeOf(const BarLayerSpec& spec, const std::string& lp) {
  const std::string a = trimLower(spec.arrange);
  if (a == "group") return BarArrange::group;
  if (a == "stack") return BarArrange::stack;
  if (a == "overlay") return BarArrange::overlay;
  failResolve("unsupported bar arrange '" + spec.arrange + "' at '" + lp + ".config.arrange'");
}

// Which field places the bars and which gives their values: the band axis' field places them;
// without a band axis the bars stand on x.
struct BarFields {
  bool horizontal = false;  // positions along y, values along x
  std::uint32_t position = 0, value = 0;
  std::string positionPath, valuePath;
};

BarFields barFields(const BarBinding& b, bool xBand, bool yBand, const std::string& lp) {
  if (xBand && yBand) {
    failResolve("bar values need a number axis, but both axes of the layer are band axes at '" + lp + "'");
  }
  BarFields f;
  f.horizontal = yBand;
  f.position = f.horizontal ? b.y : b.x;
  f.value = f.horizontal ? b.x : b.y;
  f.positionPath = lp + (f.horizontal ? ".mapping.y.field" : ".mapping.x.field");
  f.valuePath = lp + (f.horizontal ? ".mapping.x.field" : ".mapping.y.field");
  return f;
}

const BoundDataset& barDataset(const BarBinding& b, const std::vector<BoundDataset>& datasets, const std::string& lp) {
  if (b.datasetIndex >= datasets.size()) failResolve("bar dataset index out of range at '" + lp + "'");
  const BoundDataset& ds = datasets[b.datasetIndex];
  const std::size_t n = ds.fields.size();
  if (b.x >= n || b.y >= n || (b.series && *b.series >= n)) failResolve("bar field index out of range at '" + lp + "'");
  return ds;
}

// Numbers or instants with NaN for every value that is not finite (such rows draw no bar).
std::vector<double> readPositions(const DataView& column, std::uint32_t rows, const std::string& path) {
  if (column.kind == ColumnKind::number) return readWithGaps(column, rows, path);
  if (column.kind != ColumnKind::datetime) failResolve("field must be numeric at '" + path + "'");
  if (column.count != rows) failResolve("field size mismatch at '" + path + "'");
  std::vector<double> out(rows, NAN);
  const bool known = columns::visitNumeric(column, [&](auto span) {
    if (span.size() != 0 && span.data() == nullptr) columns::throwNullNumericBuffer(path);
    for (std::size_t i = 0; i < span.size(); ++i) out[i] = static_cast<double>(span[i]);
  });
  if (!known) columns::throwUnsupportedNumericType(path);
  return out;
}

// The rows of a bar layer, arranged. Positions on a band axis are categories (slots index the
// axis' categories, or the layer's own in order of appearance before the axis exists); on a
// number axis slots index the sorted distinct positions.
struct BarRows {
  std::vector<ArrangedBar> bars;
  SeriesRows series;
  std::vector<double> positions;  // number axis: the distinct positions, ascending
  double width = 0.0;             // number axis: bar width in the position field's units
};

BarRows barRows(const LayerSpec& layer, const BarBinding& b, const BoundDataset& ds, const BarFields& f,
                const BandAxis* band, bool bandPositions, const std::string& lp) {
  const BarLayerSpec& spec = layer.bar;
  const BarArrange arrange = arrangeOf(spec, lp);
  const std::uint32_t n = ds.rowCount;
  const DataView& positionColumn = ds.fields[f.position];
  BarRows out;
  std::vector<double> values = readWithGaps(ds.fields[f.value], n, f.valuePath);
  if (b.series) out.series = groupSeries(ds.fields[*b.series], n, lp + ".mapping.series.field");

  std::vector<std::uint32_t> slot;
  if (bandPositions && band == nullptr && arrange != BarArrange::stack) {
    // Before the axis exists only stacks need to know which rows share a band: side by side or
    // overlaid, every bar reaches from 0 to its own value.
    slot.assign(n, 0);
    if (positionColumn.kind == ColumnKind::number) {
      const std::vector<double> at = readWithGaps(positionColumn, n, f.positionPath);
      for (std::uint32_t r = 0; r < n; ++r) {
        if (std::isnan(at[r])) slot[r] = kNoCategory;
      }
    }
  } else if (bandPositions) {
    if (band != nullptr) {
      slot = categoryOfRows(positionColumn, band->domain, f.positionPath, band->axisPath);
    } else {
      const BandDomain own =
          collectCategories({{&positionColumn, f.positionPath}}, CategoryOrder::appearance, nullptr, lp);
      slot = categoryOfRows(positionColumn, own, f.positionPath, lp);
    }
  } else {
    if (positionColumn.kind == ColumnKind::string) {
      failResolve("text field at '" + f.positionPath + "' needs a band axis (scale \"band\")");
    }
    const std::vector<double> at = readPositions(positionColumn, n, f.positionPath);
    for (const double v : at) {
      if (!std::isnan(v)) out.positions.push_back(v);
    }
    std::sort(out.positions.begin(), out.positions.end());
    out.positions.erase(std::unique(out.positions.begin(), out.positions.end()), out.positions.end());
    slot.assign(n, kNoCategory);
    for (std::uint32_t r = 0; r < n; ++r) {
      if (std::isnan(at[r])) continue;
      slot[r] = static_cast<std::uint32_t>(std::lower_bound(out.positions.begin(), out.positions.end(), at[r]) -
                                           out.positions.begin());
    }
    if (spec.width) {
      const double w = *spec.width;
      if (!(w > 0.0) || !std::isfinite(w)) failResolve("bar width must be a number > 0 at '" + lp + ".config.width'");
      // Instants count in nanoseconds; widths over dates are written in seconds.
      out.width = positionColumn.kind == ColumnKind::datetime ? w * kNanosPerSecond : w;
    } else {
      double gap = INFINITY;
      for (std::size_t i = 1; i < out.positions.size(); ++i) gap = std::min(gap, out.positions[i] - out.positions[i - 1]);
      out.width = kDefaultWidthShare * (std::isfinite(gap) ? gap : 1.0);
    }
  }
  out.bars = arrangeBars(slot, out.series.seriesOfRow, values, out.series.count, arrange);
  return out;
}

bool isBandAxis(const AxisSpec& axis, const std::string& axisPath) {
  return scaleKindOf(axis, axisPath) == ScaleKind::band;
}

}  // namespace

void contributeBarDomains(const LayerDomainInput& in, DomainSlots& slots, LayerPrecompute&) {
  markSlot(slots, in.xSlot, AxisMark::data, in.panelIndex);
  markSlot(slots, in.ySlot, AxisMark::data, in.panelIndex);
  const auto* b = std::get_if<BarBinding>(&in.bound.binding);
  if (!b) return;
  const std::string& lp = in.layerPath;
  const BoundDataset& ds = barDataset(*b, in.datasets, lp);
  const std::string xPath = axisPathFor(in.panelIndex, in.xSlot), yPath = axisPathFor(in.panelIndex, in.ySlot);
  const bool xBand = isBandAxis(axisSpecFor(in.panel, in.xSlot), xPath);
  const bool yBand = isBandAxis(axisSpecFor(in.panel, in.ySlot), yPath);
  const BarFields f = barFields(*b, xBand, yBand, lp);
  const AxisSlot positionSlot = f.horizontal ? in.ySlot : in.xSlot;
  const AxisSlot valueSlot = f.horizontal ? in.xSlot : in.ySlot;
  const std::string valueAxisPath = f.horizontal ? xPath : yPath;
  // Bars stand on 0, which a log axis cannot show.
  if (isLogScale(axisSpecFor(in.panel, valueSlot))) {
    failResolve("bar values cannot use a log axis at '" + valueAxisPath + ".scale'");
  }
  const bool bandPositions = xBand || yBand;
  const BarRows rows = barRows(in.layer, *b, ds, f, nullptr, bandPositions, lp);
  const BarLayerSpec& spec = in.layer.bar;
  const std::string& positionName = f.horizontal ? spec.y.field : spec.x.field;
  const std::string& valueName = f.horizontal ? spec.x.field : spec.y.field;

  DomainSource position{ds.fields[f.position], spec.domainPadding, lp, f.positionPath, positionName};
  if (bandPositions) {
    position.bandReady = true;
  } else {
    position.rangeKnown = true;
    if (!rows.positions.empty()) {
      position.knownRange = std::pair{rows.positions.front() - rows.width * 0.5, rows.positions.back() + rows.width * 0.5};
    }
  }
  slotState(slots, positionSlot).sources.push_back(std::move(position));

  double lo = 0.0, hi = 0.0;
  barValueRange(rows.bars, lo, hi);
  DomainSource value{ds.fields[f.value], spec.domainPadding, lp, f.valuePath, valueName, true};
  if (!rows.bars.empty()) value.knownRange = std::pair{lo, hi};
  value.baselineZero = true;
  slotState(slots, valueSlot).sources.push_back(std::move(value));
}

std::optional<ResolvedLayer> resolveBar(const LayerResolveInput& in, LayerPrecompute&) {
  const auto* b = std::get_if<BarBinding>(&in.bound.binding);
  if (!b) return std::nullopt;
  const std::string lp = layerPathFor(in.panelIndex, in.layerIndex);
  const BarLayerSpec& spec = in.layer.bar;
  const BoundDataset& ds = barDataset(*b, in.datasets, lp);
  const bool xBand = in.xDomain.kind == ScaleKind::band, yBand = in.yDomain.kind == ScaleKind::band;
  const BarFields f = barFields(*b, xBand, yBand, lp);
  const AxisDomain& positionDomain = f.horizontal ? in.yDomain : in.xDomain;
  const AxisDomain& valueDomain = f.horizontal ? in.xDomain : in.yDomain;
  const BandAxis* band = positionDomain.band.get();
  const BarRows rows = barRows(in.layer, *b, ds, f, band, xBand || yBand, lp);

  Rgba fill = parseColor(spec.fillColor, lp + ".style.fillColor");
  if (!(spec.fillOpacity >= 0.0f && spec.fillOpacity <= 1.0f)) {
    failResolve("fill opacity must be a number from 0 to 1 at '" + lp + ".style.fillOpacity'");
  }
  const Rgba stroke = parseColor(spec.strokeColor, lp + ".style.strokeColor");
  const float strokeWidth = checkedStrokeWidth(spec.strokeWidth, lp + ".style.strokeWidth");
  std::vector<Rgba> colors{fill};
  if (b->series) {
    colors = seriesColors(rows.series, ds.fields[*b->series], spec.series.mapping,
                          lp + ".mapping.series.colorMapping-bar", lp + ".mapping.series.field");
  }
  for (Rgba& c : colors) c.a = static_cast<std::uint8_t>(std::lround(c.a * spec.fillOpacity));

  const RectF& d = in.dataRect;
  // Along the positions and along the values, in pixels.
  const auto along = [&](double v) {
    return f.horizontal ? mapToPixel(v, positionDomain, d.y, d.height, !in.yAxis.invert)
                        : mapToPixel(v, positionDomain, d.x, d.width, in.xAxis.invert);
  };
  const auto up = [&](double v) {
    return f.horizontal ? mapToPixel(v, valueDomain, d.x, d.width, in.xAxis.invert)
                        : mapToPixel(v, valueDomain, d.y, d.height, !in.yAxis.invert);
  };

  CommandGroup group;
  group.commands.reserve(rows.bars.size());
  for (const ArrangedBar& bar : rows.bars) {
    double a0, a1;
    if (band != nullptr) {
      // Series side by side read in the axis' own direction: top down on a vertical band axis.
      const double start = band->low(bar.slot), w = band->layout.bandwidth;
      a0 = start + (band->reversed ? 1.0 - bar.to : bar.from) * w;
      a1 = start + (band->reversed ? 1.0 - bar.from : bar.to) * w;
    } else {
      const double start = rows.positions[bar.slot] - rows.width * 0.5;
      a0 = start + bar.from * rows.width;
      a1 = start + bar.to * rows.width;
    }
    const float p0 = along(a0), p1 = along(a1), v0 = up(bar.base), v1 = up(bar.top);
    const float lo = std::min(p0, p1), hi = std::max(p0, p1), vlo = std::min(v0, v1), vhi = std::max(v0, v1);
    RectCommand rect;
    rect.rect = f.horizontal ? RectF{vlo, lo, vhi - vlo, hi - lo} : RectF{lo, vlo, hi - lo, vhi - vlo};
    rect.fill = colors[std::min<std::size_t>(bar.series, colors.size() - 1)];
    rect.stroke = stroke;
    rect.strokeWidth = strokeWidth;
    group.commands.emplace_back(rect);
  }
  ResolvedLayer out;
  out.zIndex = in.bound.zIndex;
  out.opacity = in.bound.opacity;
  out.series = std::move(group);
  return out;
}

LegendIcon barLegendIcon(const LayerSpec& layer, const std::string& layerPath) {
  const BarLayerSpec& spec = layer.bar;
  return swatchLegendIcon(spec.fillColor, spec.fillOpacity, spec.strokeColor, spec.strokeWidth, layerPath);
}

}  // namespace Tarquell
