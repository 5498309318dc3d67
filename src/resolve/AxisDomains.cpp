/*
 * Works out the value range of each of a panel's four axis slots from the layers that use them.
 * resolveAxisDomains walks the bound layers in order and maps each one's x and y roles to slots.
 * It then lets the resolver for the layer's kind record data sources or derived values into the
 * shared DomainSlots, keeping any per-layer precomputation by layer index. After all layers, each
 * slot becomes a domain: slots marked derived go through derivedDomain, and all others, including
 * unused ones, go through dataDomain. dataDomain checks field kinds, merges ranges and leaves the
 * rest to the scale code. Every failure is reported through failResolve with the spec path.
 */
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

// Slot values 0 to 3 double as indices into the four-element slot and domain arrays.
std::size_t slotIndex(AxisSlot slot) { return static_cast<std::size_t>(slot); }

std::string shortNumber(double v) {
  char buffer[64];
  // General notation with six significant digits, so 1234567.0 prints as "1.23457e+06".
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 6);
  return std::string(buffer, r.ptr);
}

// A log axis has no place for values <= 0: name the first one, in row order.
void checkPositive(const DomainSource& source, double minimum) {
  // A positive minimum proves every value positive, so the column is scanned only when the minimum
  // is 0 or below.
  if (minimum > 0.0) return;
  bool found = false;
  columns::readNumeric(source.column, source.fieldPath, [&](std::size_t row, double v) {
    // found lets only the first non-positive value in row order reach the message.
    if (found || v > 0.0) return;
    found = true;
    failResolve("log axis needs values > 0, found " + shortNumber(v) + " in row " + std::to_string(row) +
                " of field " + quotedForMessage(source.fieldName) + " at '" + source.fieldPath + "'");
  });
}

// Merges one source's range into the extent: the outermost ends win, the larger padding on a tie.
void extend(DataExtent& e, std::pair<double, double> range, const DomainSource& source) {
  // The first source with a range sets both ends, both paddings and both field paths.
  if (!e.any) {
    e.any = true;
    e.lo = range.first;
    e.hi = range.second;
    e.loPadding = e.hiPadding = source.padding;
    e.loField = e.hiField = source.fieldPath;
    return;
  }
  // Example: extent [2, 10] with padding 0.05 and a source [2, 12] with padding 0.1. lo stays 2
  // but takes padding 0.1 (tie), and hi becomes 12 with padding 0.1 and this source's field. On a
  // tie the field path of the earlier source is kept.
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

// Datetime fields make a time axis; they mix with no other kind of field.
ScaleKind kindForSources(ScaleKind scale, const SlotState& state, const std::string& axisPath) {
  const DomainSource* datetime = nullptr;
  const DomainSource* number = nullptr;
  for (const DomainSource& source : state.sources) {
    // Only the first datetime and first number source are kept, to be named in messages.
    if (source.column.kind == ColumnKind::datetime && !datetime) datetime = &source;
    if (source.column.kind == ColumnKind::number && !number) number = &source;
  }
  if (datetime && number) {
    failResolve("axis '" + axisPath + "' mixes datetime field " + quotedForMessage(datetime->fieldName) + " at '" +
                datetime->fieldPath + "' and number field " + quotedForMessage(number->fieldName) + " at '" +
                number->fieldPath + "'");
  }
  if (datetime) {
    if (scale == ScaleKind::log) {
      failResolve("log axis cannot show datetime field " + quotedForMessage(datetime->fieldName) + " at '" +
                  datetime->fieldPath + "'");
    }
    return ScaleKind::time;
  }
  // A time scale with no number sources passes, as does a slot with no sources at all. Fields of
  // other kinds pass through with the configured scale.
  if (scale == ScaleKind::time && number) {
    failResolve("time axis needs datetime fields, found number field " + quotedForMessage(number->fieldName) + " at '" +
                number->fieldPath + "'");
  }
  return scale;
}

AxisDomain dataDomain(const AxisSpec& axis, const SlotState& state, const std::string& axisPath) {
  // The kind from the "scale" key can be overridden to time by datetime sources before the
  // settings are checked.
  const ScaleKind scale = kindForSources(scaleKindOf(axis, axisPath), state, axisPath);
  checkScaleSettings(scale, axis, axisPath);

  DataExtent extent;
  ColumnKind kind = ColumnKind::unset;
  for (std::size_t i = 0; i < state.sources.size(); ++i) {
    const DomainSource& source = state.sources[i];
    // Every source must share the column kind of the first one.
    if (i == 0) {
      kind = source.column.kind;
    } else if (source.column.kind != kind) {
      failResolve("mixed data categories on axis '" + axisPath + "'");
    }
    // The message says "linear" whatever the scale kind is.
    if (!readsAsNumbers(source.column.kind)) failResolve("linear axis requires numeric data (at '" + source.layerPath + "')");
    const auto range =
        source.rangeKnown ? source.knownRange : numericFieldRange(source.column, source.layerPath + ".data");
    if (!range) continue;
    // Positivity is checked per source against that source's own minimum.
    if (scale == ScaleKind::log) checkPositive(source, range->first);
    extend(extent, *range, source);
  }
  // With no ranged sources extent.any stays false, and scaleDataDomain decides the domain.
  return scaleDataDomain(scale, axis, extent, axisPath);
}

AxisDomain derivedDomain(const AxisSpec& axis, const SlotState& state, const std::string& axisPath) {
  const ScaleKind scale = scaleKindOf(axis, axisPath);
  checkScaleSettings(scale, axis, axisPath);
  // Derived domains come from state.derived only; source field kinds play no part.
  return scaleDerivedDomain(scale, axis, state.derived, axisPath);
}

}  // namespace

void markSlot(DomainSlots& slots, AxisSlot slot, AxisMark mark, std::uint32_t panelIndex) {
  SlotState& state = slotState(slots, slot);
  // The first mark sticks. The same mark again is accepted; a different one fails.
  if (state.mark == AxisMark::none) {
    state.mark = mark;
  } else if (state.mark != mark) {
    failResolve("axis '" + axisPathFor(panelIndex, slot) + "' mixes data and derived layer mappings");
  }
}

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
  DomainSlots slots;
  AxisDomains result;

  for (const BoundLayer* bound : layers) {
    const std::uint32_t l = bound->layerIndex;
    if (l >= panel.layers.size()) failResolve("bound layer index out of range at 'panels[" + std::to_string(panelIndex) + "]'");
    const LayerSpec& layer = panel.layers[l];
    const std::string layerPath = layerPathFor(panelIndex, l);

    const AxisSlot xSlot = axisSlotFor(true, bound->xRole, layerPath + ".axisData.x");
    const AxisSlot ySlot = axisSlotFor(false, bound->yRole, layerPath + ".axisData.y");

    // The binding's alternative is the layer's kind.
    const LayerResolver& resolver = layerResolver(static_cast<LayerKind>(bound->binding.index()));
    LayerPrecompute prepared;
    resolver.contributeDomains(LayerDomainInput{panel, panelIndex, l, layer, *bound, datasets, xSlot, ySlot, layerPath},
                               slots, prepared);
    // Only layers whose resolver filled in a precomputation are stored; a repeated layer index
    // replaces the earlier entry.
    if (!std::holds_alternative<std::monostate>(prepared)) result.prepared.insert_or_assign(l, std::move(prepared));
  }

  // All four slots get a domain, even those no layer uses.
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
