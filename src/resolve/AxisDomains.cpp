#include "resolve/AxisDomains.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <variant>

#include "resolve/AxisTicks.h"
#include "resolve/DecimalPowers.h"
#include "resolve/FieldAccess.h"
#include "resolve/NiceTicks.h"
#include "resolve/NumericColumn.h"
#include "resolve/ResolveError.h"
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
  bool hasDerived = false;
  double derivedMax = 0.0;
  float derivedPadding = 0.0f;
  double derivedMinPositive = 0.0;  // smallest bin value above 0, 0 when none; for log axes
};

std::size_t slotIndex(AxisSlot slot) { return static_cast<std::size_t>(slot); }

// True for a log axis; also checks that its fixed ends have logarithms.
bool checkScale(const AxisSpec& axis, const std::string& axisPath) {
  const std::string scale = trimLower(axis.scale);
  if (scale == "linear") return false;
  if (scale != "log") failResolve("unsupported axis scale '" + axis.scale + "' at '" + axisPath + ".scale'");
  if (axis.min && !(*axis.min > 0.0f)) failResolve("log axis min must be > 0 at '" + axisPath + ".min'");
  if (axis.max && !(*axis.max > 0.0f)) failResolve("log axis max must be > 0 at '" + axisPath + ".max'");
  return true;
}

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

// Log-space ends from data ends and padding, as the linear rule does in value space.
AxisDomain logDomain(const AxisSpec& axis, std::optional<std::pair<double, double>> range, float loPadding,
                     float hiPadding) {
  AxisDomain d;
  d.log = true;
  if (range) {
    const double lo = log10Exact(range->first), hi = log10Exact(range->second);
    double span = hi - lo;
    if (span == 0.0) span = std::max(1.0, std::fabs(lo));
    d.logMin = lo - static_cast<double>(loPadding) * span;
    d.logMax = static_cast<double>(hiPadding) * span + hi;
  } else {
    d.logMin = 0.0;
    d.logMax = 1.0;
  }
  if (axis.min) d.logMin = log10Exact(*axis.min);
  if (axis.max) d.logMax = log10Exact(*axis.max);
  if (!range && axis.min && !axis.max) d.logMax = d.logMin + 1.0;
  if (!range && axis.max && !axis.min) d.logMin = d.logMax - 1.0;
  d.min = axis.min ? static_cast<double>(*axis.min) : pow10Exact(d.logMin);
  d.max = axis.max ? static_cast<double>(*axis.max) : pow10Exact(d.logMax);
  return d;
}

// With niceDomain a free end moves out to the enclosing round step. Round ticks alone never
// widen the domain: they are placed inside it.
void widenToNiceSteps(AxisDomain& d, const AxisSpec& axis, bool fixedMin, bool fixedMax) {
  if (!axis.niceDomain || d.log) return;
  if (const auto scale = niceScale(d.min, d.max, axis.tickCount, fixedMin, fixedMax)) {
    d.min = scale->min;
    d.max = scale->max;
  }
}

void checkOrdered(const AxisDomain& d, const std::string& axisPath) {
  if (d.min > d.max) failResolve("axis min must be <= max at '" + axisPath + "'");
}

AxisDomain dataDomain(const AxisSpec& axis, const SlotState& state, const std::string& axisPath) {
  const bool log = checkScale(axis, axisPath);

  bool haveValues = false;
  double lo = 0.0, hi = 0.0;
  float loPadding = 0.0f, hiPadding = 0.0f;
  std::size_t loSource = 0, hiSource = 0;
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
    if (log) checkPositive(source, range->first);
    if (!haveValues) {
      haveValues = true;
      lo = range->first;
      hi = range->second;
      loPadding = source.padding;
      hiPadding = source.padding;
      loSource = hiSource = i;
      continue;
    }
    if (range->first < lo) {
      lo = range->first;
      loPadding = source.padding;
      loSource = i;
    } else if (range->first == lo && source.padding > loPadding) {
      loPadding = source.padding;
    }
    if (range->second > hi) {
      hi = range->second;
      hiPadding = source.padding;
      hiSource = i;
    } else if (range->second == hi && source.padding > hiPadding) {
      hiPadding = source.padding;
    }
  }

  if (log) {
    AxisDomain d = logDomain(axis, haveValues ? std::optional(std::pair{lo, hi}) : std::nullopt, loPadding, hiPadding);
    if (d.logMin > d.logMax) failResolve("axis min must be <= max at '" + axisPath + "'");
    return d;
  }

  AxisDomain d;
  if (haveValues) {
    // A nice domain starts from the data's own extent: the round steps are its margin.
    if (axis.niceDomain) loPadding = hiPadding = 0.0f;
    double span = hi - lo;
    if (span == 0.0) {
      span = std::max(1.0, std::fabs(lo));
      if (axis.niceDomain) loPadding = hiPadding = 0.5f;
    }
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
  // Finite data can still span more than a double holds (-1e308 to 1e308); no position or tick
  // value could be computed on such an axis.
  if (haveValues && !std::isfinite(d.max - d.min)) {
    failResolve("axis range overflows a double at '" + axisPath + "' (data of '" + state.sources[loSource].fieldPath +
                "' and '" + state.sources[hiSource].fieldPath + "')");
  }
  widenToNiceSteps(d, axis, axis.min.has_value(), axis.max.has_value());
  return d;
}

AxisDomain derivedDomain(const AxisSpec& axis, const SlotState& state, const std::string& axisPath) {
  if (checkScale(axis, axisPath)) {
    // Bars rise from the smallest positive bin value; empty bins have no place on a log axis.
    std::optional<std::pair<double, double>> range;
    if (state.hasDerived && state.derivedMinPositive > 0.0) range = std::pair{state.derivedMinPositive, state.derivedMax};
    AxisDomain d = logDomain(axis, range, state.derivedPadding, state.derivedPadding);
    if (d.logMin > d.logMax) failResolve("axis min must be <= max at '" + axisPath + "'");
    return d;
  }
  AxisDomain d;
  d.min = axis.min ? static_cast<double>(*axis.min) : 0.0;
  if (axis.max) {
    d.max = *axis.max;
  } else if (state.hasDerived && axis.niceDomain) {
    d.max = state.derivedMax == 0.0 ? 1.0 : state.derivedMax;
  } else if (state.hasDerived) {
    const double m = state.derivedMax == 0.0 ? 1.0 : std::fabs(state.derivedMax);
    d.max = static_cast<double>(state.derivedPadding) * m + state.derivedMax;
  } else if (axis.min) {
    d.max = static_cast<double>(*axis.min) + 1.0;
  } else {
    d.max = 1.0;
  }
  checkOrdered(d, axisPath);
  // Counts start at 0: only the maximum moves out to a round step.
  widenToNiceSteps(d, axis, true, axis.max.has_value());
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
      derived.hasDerived = true;
      const AxisSlot derivedSlot = dataOnX ? ySlot : xSlot;
      for (const HistogramBinSeries& series : pre.bins) {
        if (!isLogScale(axisSpecFor(panel, derivedSlot))) break;
        for (const double v : series.values) {
          if (v > 0.0 && (derived.derivedMinPositive == 0.0 || v < derived.derivedMinPositive)) {
            derived.derivedMinPositive = v;
          }
        }
      }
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
