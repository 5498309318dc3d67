/*
 * Ties each layer kind to its domain, resolve and legend-icon functions through one table indexed
 * by LayerKind. Lookup by type string goes through findLayerType, and an unknown type gives null.
 * legendIconOf turns that null into a resolve error at the layer's type key.
 */
#include "resolve/LayerResolvers.h"

#include "resolve/ResolveError.h"

namespace Tarquell {

namespace {

// Indexed by LayerKind; BoundLayer::binding holds its alternatives in the same order.
constexpr LayerResolver kResolvers[kLayerKindCount] = {
    {contributeScatterDomains, resolveScatter, scatterLegendIcon},
    {contributeHistogramDomains, resolveHistogram, histogramLegendIcon},
    {contributeLineDomains, resolveLine, lineLegendIcon},
    {contributeAreaDomains, resolveArea, areaLegendIcon},
    {contributeRuleDomains, resolveRule, ruleLegendIcon},
    {contributeTextDomains, resolveText, textLegendIcon},
    {contributeHeatmapDomains, resolveHeatmap, heatmapLegendIcon},
};
// A binding variant whose alternative count differs from kLayerKindCount fails to compile.
static_assert(std::variant_size_v<decltype(BoundLayer::binding)> == kLayerKindCount);

}  // namespace

// The kind is used as an index with no range check.
const LayerResolver& layerResolver(LayerKind kind) { return kResolvers[static_cast<std::size_t>(kind)]; }

const LayerResolver* layerResolverFor(std::string_view type) {
  const LayerTypeRow* row = findLayerType(type);
  return row == nullptr ? nullptr : &kResolvers[static_cast<std::size_t>(row->kind)];
}

LegendIcon legendIconOf(const LayerSpec& layer, const std::string& layerPath) {
  const LayerResolver* resolver = layerResolverFor(layer.type);
  if (resolver == nullptr) failResolve("unsupported layer type '" + layer.type + "' at '" + layerPath + ".type'");
  return resolver->legendIcon(layer, layerPath);
}

}  // namespace Tarquell
