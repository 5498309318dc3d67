#pragma once
// What the resolution stage asks of each layer type: its contribution to the axis domains,
// its drawing, and its legend icon. The panel and the domain pass dispatch once per layer
// through the table behind layerResolverFor.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bind/BoundIR.h"
#include "resolve/AxisDomain.h"
#include "resolve/DomainSlots.h"
#include "resolve/HistogramLayer.h"
#include "resolve/LegendIcon.h"
#include "resolve/PlotIR.h"
#include "spec/PlotSpec.h"
#include "template/LayerTypes.h"
#include "text/ITextEngine.h"

namespace Tarquell {

// What a layer type computes once for both its domain contribution and its drawing.
using LayerPrecompute = std::variant<std::monostate, HistogramPrecompute>;

struct LayerDomainInput {
  const PanelSpec& panel;
  std::uint32_t panelIndex;
  std::uint32_t layerIndex;
  const LayerSpec& layer;
  const BoundLayer& bound;
  const std::vector<BoundDataset>& datasets;
  AxisSlot xSlot;
  AxisSlot ySlot;
  const std::string& layerPath;
};

struct LayerResolveInput {
  const LayerSpec& layer;
  const BoundLayer& bound;
  std::uint32_t panelIndex;
  std::uint32_t layerIndex;
  const std::vector<BoundDataset>& datasets;
  AxisDomain xDomain;
  AxisDomain yDomain;
  const RectF& dataRect;
  const AxisSpec& xAxis;
  const AxisSpec& yAxis;
  const ITextEngine* engine;  // measures the texts a layer draws; may be null
};

struct LayerResolver {
  // Marks the layer's x and y slots (x first) and adds its sources; may fill `prepared` for
  // the drawing.
  void (*contributeDomains)(const LayerDomainInput& in, DomainSlots& slots, LayerPrecompute& prepared);
  // nullopt when the layer's binding is not of this type; `prepared` is what the domain pass
  // left, or empty.
  std::optional<ResolvedLayer> (*resolve)(const LayerResolveInput& in, LayerPrecompute& prepared);
  LegendIcon (*legendIcon)(const LayerSpec& layer, const std::string& layerPath);
};

const LayerResolver& layerResolver(LayerKind kind);
// The resolver of the type named exactly `type`, or nullptr.
const LayerResolver* layerResolverFor(std::string_view type);

// The legend icon of a layer of any type; throws for an unsupported type.
LegendIcon legendIconOf(const LayerSpec& layer, const std::string& layerPath);

void contributeScatterDomains(const LayerDomainInput& in, DomainSlots& slots, LayerPrecompute& prepared);
std::optional<ResolvedLayer> resolveScatter(const LayerResolveInput& in, LayerPrecompute& prepared);
LegendIcon scatterLegendIcon(const LayerSpec& layer, const std::string& layerPath);

void contributeHistogramDomains(const LayerDomainInput& in, DomainSlots& slots, LayerPrecompute& prepared);
std::optional<ResolvedLayer> resolveHistogram(const LayerResolveInput& in, LayerPrecompute& prepared);
LegendIcon histogramLegendIcon(const LayerSpec& layer, const std::string& layerPath);

void contributeLineDomains(const LayerDomainInput& in, DomainSlots& slots, LayerPrecompute& prepared);
std::optional<ResolvedLayer> resolveLine(const LayerResolveInput& in, LayerPrecompute& prepared);
LegendIcon lineLegendIcon(const LayerSpec& layer, const std::string& layerPath);

void contributeAreaDomains(const LayerDomainInput& in, DomainSlots& slots, LayerPrecompute& prepared);
std::optional<ResolvedLayer> resolveArea(const LayerResolveInput& in, LayerPrecompute& prepared);
LegendIcon areaLegendIcon(const LayerSpec& layer, const std::string& layerPath);

void contributeRuleDomains(const LayerDomainInput& in, DomainSlots& slots, LayerPrecompute& prepared);
std::optional<ResolvedLayer> resolveRule(const LayerResolveInput& in, LayerPrecompute& prepared);
LegendIcon ruleLegendIcon(const LayerSpec& layer, const std::string& layerPath);

void contributeTextDomains(const LayerDomainInput& in, DomainSlots& slots, LayerPrecompute& prepared);
std::optional<ResolvedLayer> resolveText(const LayerResolveInput& in, LayerPrecompute& prepared);
LegendIcon textLegendIcon(const LayerSpec& layer, const std::string& layerPath);
void contributeHeatmapDomains(const LayerDomainInput& in, DomainSlots& slots, LayerPrecompute& prepared);
std::optional<ResolvedLayer> resolveHeatmap(const LayerResolveInput& in, LayerPrecompute& prepared);
LegendIcon heatmapLegendIcon(const LayerSpec& layer, const std::string& layerPath);

}  // namespace Tarquell
