#include "resolve/AxisDomains.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <variant>

#include "resolve/FieldAccess.h"
#include "resolve/NumericColumn.h"
#include "resolve/ResolveError.h"
#include "resolve/Scales.h"
#include "spec/TextNormalize.h"
#include "template/MessageText.h"

namespace Tarquell {

namespace {

// One data column feeding a slot's domain.
struct DomainSource {
  DataView column;
  float padding = 0.0f;
  std::string layerPath;
  std::string fieldPath;  // "<layer path>.mapping.x.field" and so on
  std::string fieldName;
  // Set when the column's range is already known (a histogram's precompute has read it).
  bool rangeKnown = false;
  std::optional<std::pair<double, double>> knownRange;
};

struct SlotState {
  AxisMark mark = AxisMark::none;
  std::vector<DomainSource> sources;
  DerivedExtent derived;
};

std::size_t slotIndex(AxisSlot slot) { return static_cast<std::size_t>(slot); }

std::string shortNumber(double v) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 6);
  return std::string(buffer, r.ptr);
}

// A log axis has no place for values <= 0: name the first one, in row order.
void checkPositive(const DomainSource& source, double minimum) {
  if (minimum > 0.0) return;
  bool found = false;
  columns::readNumeric(source.column, source.fieldPath, [&](std::size_t row, double v) {
    if (found || v > 0.0) return;
    found = true;
    failResolve("log axis needs values > 0, found " + shortNumber(v) + " in row " + std::to_string(row) +
                " of field " + quotedForMessage(source.fieldName) + " at '" + source.fieldPath + "'");
  });
}

// Merges one source's range into the extent: the outermost ends win, the larger padding on a tie.
void extend(DataExtent& e, std::pair<double, double> range, const DomainSource& source) {
  if (!e.any) {
    e.any = true;
    e.lo = range.first;
    e.hi = range.second;
    e.loPadding = e.hiPadding = source.padding;
    e.loField = e.hiField = source.fieldPath;
    return;
  }
  if (range.first < e.lo) {
    e.lo = range.first;
    e.loPadding = source.padding;
    e.loField = source.fieldPath;
  } else if (range.first == e.lo && source.padding > e.loPadding) {
    e.loPadding = source.padding;
  }
  if (range.second > e.hi) {
    e.hi = range.second;
    e.hiPadding = source.padding;
    e.hiField = source.fieldPath;
  } else if (range.second == e.hi && source.padding > e.hiPadding) {
    e.hiPadding = source.padding;
  }
}

AxisDomain dataDomain(const AxisSpec& axis, const SlotState& state, const std::string& axisPath) {
  const ScaleKind scale = scaleKindOf(axis, axisPath);
  checkScaleSettings(scale, axis, axisPath);

  DataExtent extent;
  ColumnKind kind = ColumnKind::unset;
  for (std::size_t i = 0; i < state.sources.size(); ++i) {
    const DomainSource& source = state.sources[i];
    if (i == 0) {
      kind = source.column.kind;
    } else if (source.column.kind != kind) {
      failResolve("mixed data categories on axis '" + axisPath + "'");
    }
    if (source.column.kind != ColumnKind::number) failResolve("linear axis requires numeric data (at '" + source.layerPath + "')");
    const auto range =
        source.rangeKnown ? source.knownRange : numericFieldRange(source.column, source.layerPath + ".data");
    if (!range) continue;
    if (scale == ScaleKind::log) checkPositive(source, range->first);
    extend(extent, *range, source);
  }
  return scaleDataDomain(scale, axis, extent, axisPath);
}

AxisDomain derivedDomain(const AxisSpec& axis, const SlotState& state, const std::string& axisPath) {
  const ScaleKind scale = scaleKindOf(axis, axisPath);
  checkScaleSettings(scale, axis, axisPath);
  return scaleDerivedDomain(scale, axis, state.derived, axisPath);
}

}  // namespace

AxisSlot axisSlotFor(bool isX, AxisRole role, std::string_view path) {
  switch (role) {
    case AxisRole::primary:
      return isX ? AxisSlot::xPrimary : AxisSlot::yPrimary;
    case AxisRole::secondary:
      return isX ? AxisSlot::xSecondary : AxisSlot::ySecondary;
    default:
      failResolve("axis role cannot be 'null' at '" + std::string(path) + "'");
  }
}

const AxisSpec& axisSpecFor(const PanelSpec& panel, AxisSlot slot) {
  switch (slot) {
    case AxisSlot::xPrimary: return panel.xAxis;
    case AxisSlot::xSecondary: return panel.xSecondary;
    case AxisSlot::yPrimary: return panel.yAxis;
    default: return panel.ySecondary;
  }
}

std::string axisPathFor(std::uint32_t panelIndex, AxisSlot slot) {
  static constexpr const char* names[4] = {"xAxis", "xSecondary", "yAxis", "ySecondary"};
  return "panels[" + std::to_string(panelIndex) + "]." + names[slotIndex(slot)];
}


AxisDomains resolveAxisDomains(const PanelSpec& panel, std::uint32_t panelIndex,
                               const std::vector<const BoundLayer*>& layers,
                               const std::vector<BoundDataset>& datasets) {
  std::array<SlotState, 4> slots;
  AxisDomains result;

  for (const BoundLayer* bound : layers) {
    const std::uint32_t l = bound->layerIndex;
    if (l >= panel.layers.size()) failResolve("bound layer index out of range at 'panels[" + std::to_string(panelIndex) + "]'");
    const LayerSpec& layer = panel.layers[l];
    const std::string layerPath = layerPathFor(panelIndex, l);

    const AxisSlot xSlot = axisSlotFor(true, bound->xRole, layerPath + ".axisData.x");
    const AxisSlot ySlot = axisSlotFor(false, bound->yRole, layerPath + ".axisData.y");

    const auto* scatter = std::get_if<ScatterBinding>(&bound->binding);
    const auto* histogram = std::get_if<HistogramBinding>(&bound->binding);

    // The layer's marks, merged in slot order (x slots precede y slots).
    AxisMark xMark = AxisMark::data, yMark = AxisMark::data;
    if (histogram) {
      if (histogram->dataAxis == HistogramDataAxis::x) {
        yMark = AxisMark::derived;
      } else {
        xMark = AxisMark::derived;
      }
    }
    for (const auto& [slot, mark] : {std::pair{xSlot, xMark}, std::pair{ySlot, yMark}}) {
      SlotState& state = slots[slotIndex(slot)];
      if (state.mark == AxisMark::none) {
        state.mark = mark;
      } else if (state.mark != mark) {
        failResolve("axis '" + axisPathFor(panelIndex, slot) + "' mixes data and derived layer mappings");
      }
    }

    if (scatter) {
      if (scatter->datasetIndex >= datasets.size()) failResolve("scatter dataset index out of range at '" + layerPath + "'");
      const BoundDataset& dataset = datasets[scatter->datasetIndex];
      if (scatter->x >= dataset.fields.size() || scatter->y >= dataset.fields.size()) {
        failResolve("scatter field index out of range at '" + layerPath + "'");
      }
      const float padding = layer.scatterConfig.domainPadding;
      const ScatterMapping& mapping = layer.scatterMapping;
      slots[slotIndex(xSlot)].sources.push_back({dataset.fields[scatter->x], padding, layerPath,
                                                 layerPath + ".mapping.x.field", mapping.x.field, false, {}});
      slots[slotIndex(ySlot)].sources.push_back({dataset.fields[scatter->y], padding, layerPath,
                                                 layerPath + ".mapping.y.field", mapping.y.field, false, {}});
    } else if (histogram) {
      HistogramPrecompute pre = precomputeHistogram(
          layer, *histogram, datasets, panelIndex, l,
          &axisSpecFor(panel, histogram->dataAxis == HistogramDataAxis::x ? xSlot : ySlot));
      if (histogram->datasetIndex >= datasets.size()) failResolve("histogram dataset index out of range at '" + layerPath + "'");
      const BoundDataset& dataset = datasets[histogram->datasetIndex];
      if (histogram->data >= dataset.fields.size()) {
        failResolve("histogram data field index out of range at '" + layerPath + "'");
      }
      const float padding = layer.histogramConfig.domainPadding;
      const bool dataOnX = histogram->dataAxis == HistogramDataAxis::x;
      const AxisSlot dataSlot = dataOnX ? xSlot : ySlot;
      // Bins are equal widths in value space; they would be unequal on a log axis.
      if (isLogScale(axisSpecFor(panel, dataSlot))) {
        failResolve("histogram data axis cannot use a log scale at '" + axisPathFor(panelIndex, dataSlot) + ".scale'");
      }
      slots[slotIndex(dataSlot)].sources.push_back({dataset.fields[histogram->data], padding, layerPath,
                                                    layerPath + ".mapping.data.field", layer.histogramMapping.data.field,
                                                    true, pre.dataRange});
      SlotState& derived = slots[slotIndex(dataOnX ? ySlot : xSlot)];
      DerivedExtent& extent = derived.derived;
      extent.any = true;
      for (const HistogramBinSeries& series : pre.bins) {
        for (const double v : series.values) {
          if (v > 0.0 && (extent.minPositive == 0.0 || v < extent.minPositive)) extent.minPositive = v;
        }
      }
      if (pre.maxValue > extent.max) {
        extent.max = pre.maxValue;
        extent.padding = padding;
      } else if (pre.maxValue == extent.max && padding > extent.padding) {
        extent.padding = padding;
      }
      result.histograms.insert_or_assign(l, std::move(pre));
    }
  }

  for (std::size_t s = 0; s < 4; ++s) {
    const AxisSlot slot = static_cast<AxisSlot>(s);
    const AxisSpec& axis = axisSpecFor(panel, slot);
    const std::string axisPath = axisPathFor(panelIndex, slot);
    result.domains[s] = slots[s].mark == AxisMark::derived ? derivedDomain(axis, slots[s], axisPath)
                                                            : dataDomain(axis, slots[s], axisPath);
  }
  return result;
}

}  // namespace Tarquell
