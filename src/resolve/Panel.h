#pragma once
// Everything inside one panel cell: frame, padding, title, axes, data clip and layers.
#include <cstdint>
#include <map>
#include <utility>

#include "bind/BoundIR.h"
#include "resolve/PlotIR.h"
#include "resolve/ResolvedTitle.h"
#include "scene/Geometry.h"
#include "spec/PlotSpec.h"
#include "text/ITextEngine.h"

namespace Tarquell {

// (panel index, layer index) -> the layer's binding; pairs without an entry have no bound layer.
using BoundLayerLookup = std::map<std::pair<std::uint32_t, std::uint32_t>, const BoundLayer*>;

BoundLayerLookup indexBoundLayers(const BoundIR& bound);

ResolvedTitle resolvePanelTitle(const PanelSpec& panel, const RectF& content, std::uint32_t panelIndex,
                                const ITextEngine* engine);

ResolvedPanel resolvePanel(const PanelSpec& panel, std::uint32_t panelIndex, const RectF& cell, const BoundIR& bound,
                           const BoundLayerLookup& lookup, const ITextEngine* engine);

}  // namespace Tarquell
