#include "resolve/AxisDomains.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <variant>

#include "resolve/FieldAccess.h"
#include "resolve/ResolveError.h"
#include "spec/TextNormalize.h"

namespace Tarquell {

namespace {

// One data column feeding a slot's domain.
struct DomainSource {
  DataView column;
  float padding = 0.0f;
  std::string layerPath;
  // Set when the column's range is already known (a histogram's precompute has read it).
  bool rangeKnown = false;
  std::optional<std::pair<double, double>> knownRange;
};

struct SlotState {
  AxisMark mark = AxisMark::none;
  std::vector<DomainSource> sources;
  bool hasDerived = false;
  double derivedMax = 0.0;
  float derivedPadding = 0.0f;
};

std::size_t slotIndex(AxisSlot slot) { return static_cast<std::size_t>(slot); }

void checkLinearScale(const AxisSpec& axis, const std::string& axisPath) {
  if (trimLower(axis.scale) != "linear") failResolve("unsupported axis scale '" + axis.scale + "' at '" + axisPath + ".scale'");
}

void checkOrdered(const AxisDomain& d, const std::string& axisPath) {
  if (d.min > d.max) failResolve("axis min must be <= max at '" + axisPath + "'");
}

AxisDomain dataDomain(const AxisSpec& axis, const SlotState& state, const std::string& axisPath) {
  checkLinearScale(axis, axisPath);

  bool haveValues = false;
  double lo = 0.0, hi = 0.0;
  float loPadding = 0.0f, hiPadding = 0.0f;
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
    if (!haveValues) {
      haveValues = true;
      lo = range->first;
      hi = range->second;
      loPadding = source.padding;
      hiPadding = source.padding;
      continue;
    }
    if (range->first < lo) {
      lo = range->first;
      loPadding = source.padding;
    } else if (range->first == lo && source.padding > loPadding) {
      loPadding = source.padding;
    }
    if (range->second > hi) {
      hi = range->second;
      hiPadding = source.padding;
    } else if (range->second == hi && source.padding > hiPadding) {
      hiPadding = source.padding;
    }
  }

  AxisDomain d;
  if (haveValues) {
    double span = hi - lo;
    if (span == 0.0) span = std::max(1.0, std::fabs(lo));
    d.min = axis.min ? static_cast<double>(*axis.min) : lo - static_cast<double>(loPadding) * span;
    d.max = axis.max ? static_cast<double>(*axis.max) : static_cast<double>(hiPadding) * span + hi;
  } else if (axis.min && axis.max) {
    d = {*axis.min, *axis.max};
  } else if (axis.min) {
    d = {*axis.min, static_cast<double>(*axis.min) + 1.0};
  } else if (axis.max) {
    d = {static_cast<double>(*axis.max) - 1.0, *axis.max};
  } else {
    d = {0.0, 1.0};
  }
  checkOrdered(d, axisPath);
  return d;
}

AxisDomain derivedDomain(const AxisSpec& axis, const SlotState& state, const std::string& axisPath) {
  checkLinearScale(axis, axisPath);
  AxisDomain d;
  d.min = axis.min ? static_cast<double>(*axis.min) : 0.0;
  if (axis.max) {
    d.max = *axis.max;
  } else if (state.hasDerived) {
    const double m = state.derivedMax == 0.0 ? 1.0 : std::fabs(state.derivedMax);
    d.max = static_cast<double>(state.derivedPadding) * m + state.derivedMax;
  } else if (axis.min) {
    d.max = static_cast<double>(*axis.min) + 1.0;
  } else {
    d.max = 1.0;
  }
  checkOrdered(d, axisPath);
  return d;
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
      slots[slotIndex(xSlot)].sources.push_back({dataset.fields[scatter->x], padding, layerPath, false, {}});
      slots[slotIndex(ySlot)].sources.push_back({dataset.fields[scatter->y], padding, layerPath, false, {}});
    } else if (histogram) {
      HistogramPrecompute pre = precomputeHistogram(layer, *histogram, datasets, panelIndex, l);
      if (histogram->datasetIndex >= datasets.size()) failResolve("histogram dataset index out of range at '" + layerPath + "'");
      const BoundDataset& dataset = datasets[histogram->datasetIndex];
      if (histogram->data >= dataset.fields.size()) {
        failResolve("histogram data field index out of range at '" + layerPath + "'");
      }
      const float padding = layer.histogramConfig.domainPadding;
      const bool dataOnX = histogram->dataAxis == HistogramDataAxis::x;
      slots[slotIndex(dataOnX ? xSlot : ySlot)].sources.push_back(
          {dataset.fields[histogram->data], padding, layerPath, true, pre.dataRange});
      SlotState& derived = slots[slotIndex(dataOnX ? ySlot : xSlot)];
      derived.hasDerived = true;
      if (pre.maxValue > derived.derivedMax) {
        derived.derivedMax = pre.maxValue;
        derived.derivedPadding = padding;
      } else if (pre.maxValue == derived.derivedMax && padding > derived.derivedPadding) {
        derived.derivedPadding = padding;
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
