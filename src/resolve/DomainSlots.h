#pragma once
// What the layers of a panel contribute to its four axis slots before their domains are set.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bind/DataView.h"
#include "resolve/AxisDomain.h"

namespace Tarquell {

// One data column (or a known range) feeding a slot's domain.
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

// Slot order: xPrimary, xSecondary, yPrimary, ySecondary.
using DomainSlots = std::array<SlotState, 4>;

inline SlotState& slotState(DomainSlots& slots, AxisSlot slot) { return slots[static_cast<std::size_t>(slot)]; }

// Records that a layer maps data (or derived values) onto the slot. Throws std::runtime_error
// "resolvePlotIR: axis '<axis path>' mixes data and derived layer mappings" when the slot
// already holds the other mark.
void markSlot(DomainSlots& slots, AxisSlot slot, AxisMark mark, std::uint32_t panelIndex);

}  // namespace Tarquell
