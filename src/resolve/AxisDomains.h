#pragma once
// Which layers use which of a panel's four axis slots, and the value range of each slot.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bind/BoundIR.h"
#include "resolve/AxisDomain.h"
#include "resolve/LayerResolvers.h"
#include "resolve/TemplatePaths.h"
#include "spec/PlotSpec.h"

namespace Tarquell {

struct AxisDomains {
  std::array<AxisDomain, 4> domains;  // slot order: xPrimary, xSecondary, yPrimary, ySecondary
  // Keyed by the layer's index in the panel: what a layer type computed for its domain
  // contribution and keeps for its drawing (a histogram's bins).
  std::map<std::uint32_t, LayerPrecompute> prepared;
};

// Throws std::runtime_error "resolvePlotIR: axis role cannot be 'null' at '<path>'" for role none.
AxisSlot axisSlotFor(bool isX, AxisRole role, std::string_view path);

const AxisSpec& axisSpecFor(const PanelSpec& panel, AxisSlot slot);
// "panels[<p>].xAxis", "panels[<p>].xSecondary", "panels[<p>].yAxis" or "panels[<p>].ySecondary".
std::string axisPathFor(std::uint32_t panelIndex, AxisSlot slot);

// `layers` are the panel's bound layers in drawing order.
AxisDomains resolveAxisDomains(const PanelSpec& panel, std::uint32_t panelIndex,
                               const std::vector<const BoundLayer*>& layers,
                               const std::vector<BoundDataset>& datasets);

}  // namespace Tarquell
