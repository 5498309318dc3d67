/*
 * Lays out one panel. The frame and clip come from the cell, the content sits inside the padding,
 * the title goes on top, and the axis area lies below the title. Bound layers are looked up by
 * (panel, layer) index in a map that indexBoundLayers builds, then sorted by zIndex. The sorted
 * layers feed resolveAxisDomains, and those domains must exist before resolveDataRect sizes the
 * data area. The four axes are built on that area. Each visible layer then goes to the resolver
 * for its type, together with its axes' domains and any precompute the domain pass stored for it.
 */
#include "resolve/Panel.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "resolve/AxisDomains.h"
#include "resolve/AxisLayout.h"
#include "resolve/LayerResolvers.h"
#include "resolve/Primitives.h"
#include "resolve/ResolveError.h"
#include "spec/TextNormalize.h"

namespace Tarquell {

namespace {

// Half the drawn line width; a hidden axis or a hidden axis line counts as 0.
float axisLineHalfWidth(const AxisSpec& axis) {
  return (axis.visible && axis.axisLineVisible) ? axis.lineWidth * 0.5f : 0.0f;
}

}  // namespace

BoundLayerLookup indexBoundLayers(const BoundIR& bound) {
  BoundLayerLookup lookup;
  // The lookup holds pointers into bound.layers, so it stays valid only while that BoundIR and its
  // layers vector are unchanged.
  for (const BoundLayer& layer : bound.layers) lookup.emplace(std::pair{layer.panelIndex, layer.layerIndex}, &layer);
  return lookup;
}

ResolvedTitle resolvePanelTitle(const PanelSpec& panel, const RectF& content, std::uint32_t panelIndex,
                                const ITextEngine* engine) {
  const TextStyle& style = panel.title;
  if (!style.visible) return {};
  const std::string path = "panels[" + std::to_string(panelIndex) + "].title";

  // Without an explicit width a wrapping title wraps at the content width.
  TextStyle measured = style;
  if (!measured.box.width && measured.wrapMode != TextWrapMode::none) {
    measured.box.width = content.width;
    measured.widthMode = TextBoxSizeMode::max;
  }
  TextBox box = measureTextBox(measured, engine, path);
  const float height = box.height;
  // The placed box is narrowed to the content width unless a width was given; the height stays as
  // measured.
  if (!style.box.width && box.width > content.width) box.width = content.width;

  // A free x centres the box in the content: content x 10, width 200 and box width 80 give 60 + 10
  // = 70. A free y sits at the content top.
  const float x = style.box.x ? *style.box.x : (content.width - box.width) * 0.5f + content.x;
  const float y = style.box.y ? *style.box.y : content.y;
  ResolvedTitle title;
  title.element = makeTextElement(style, box, x, y, path + ".color", path + ".hAlign", path + ".vAlign");
  title.height = height;
  return title;
}

ResolvedPanel resolvePanel(const PanelSpec& panel, std::uint32_t panelIndex, const RectF& cell, const BoundIR& bound,
                           const BoundLayerLookup& lookup, const ITextEngine* engine) {
  const std::string panelPath = "panels[" + std::to_string(panelIndex) + "]";
  ResolvedPanel out;

  out.frame.rect = cell;
  out.frame.fill = parseColor(panel.background, panelPath + ".background");
  out.frame.stroke = parseColor(panel.borderColor, panelPath + ".borderColor");
  out.frame.strokeWidth = panel.borderWidth;
  // The panel clip covers the whole cell, padding included.
  out.clipRect = cell;

  const Padding& pad = panel.padding;
  if (pad.left < 0.0f || pad.right < 0.0f || pad.top < 0.0f || pad.bottom < 0.0f) {
    failResolve("panel padding must be non-negative at '" + panelPath + "'");
  }
  // The cell shrinks by the padding on each side: a width of 300 with left 10 and right 20 leaves
  // 270, starting 10 in.
  const RectF content{pad.left + cell.x, pad.top + cell.y, (cell.width - pad.left) - pad.right,
                      (cell.height - pad.top) - pad.bottom};
  // The negated comparisons also reject NaN sizes.
  if (!(content.width > 0.0f) || !(content.height > 0.0f)) {
    failResolve("panel padding leaves no content space at '" + panelPath + "'");
  }

  ResolvedTitle title = resolvePanelTitle(panel, content, panelIndex, engine);
  const float titleHeight = title.height;
  out.title = std::move(title.element);

  const RectF axisArea{content.x, titleHeight + content.y, content.width, content.height - titleHeight};
  if (!(axisArea.width > 0.0f) || !(axisArea.height > 0.0f)) {
    failResolve("panel title and padding leave no axis/data space at '" + panelPath + "'");
  }

  // Drawing order: ascending zIndex, ties by layer index.
  std::vector<const BoundLayer*> ordered;
  // Layers with no bound entry are left out entirely.
  for (std::uint32_t l = 0; l < panel.layers.size(); ++l) {
    const auto it = lookup.find({panelIndex, l});
    if (it != lookup.end()) ordered.push_back(it->second);
  }
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const BoundLayer* a, const BoundLayer* b) { return a->zIndex < b->zIndex; });

  // Domains are resolved over every bound layer, including hidden ones.
  AxisDomains domains = resolveAxisDomains(panel, panelIndex, ordered, bound.datasets);
  const auto domainOf = [&](AxisSlot slot) { return domains.domains[static_cast<std::size_t>(slot)]; };

  const RectF d = resolveDataRect(panel, panelIndex, domains.domains, axisArea, titleHeight, engine);

  // The first flag is true for the two x axes; the second is true for the secondary axes.
  out.axes[0] = buildAxis(panel.xAxis, true, false, d, domainOf(AxisSlot::xPrimary), engine,
                          axisPathFor(panelIndex, AxisSlot::xPrimary));
  out.axes[1] = buildAxis(panel.yAxis, false, false, d, domainOf(AxisSlot::yPrimary), engine,
                          axisPathFor(panelIndex, AxisSlot::yPrimary));
  out.axes[2] = buildAxis(panel.xSecondary, true, true, d, domainOf(AxisSlot::xSecondary), engine,
                          axisPathFor(panelIndex, AxisSlot::xSecondary));
  out.axes[3] = buildAxis(panel.ySecondary, false, true, d, domainOf(AxisSlot::ySecondary), engine,
                          axisPathFor(panelIndex, AxisSlot::ySecondary));

  // The layers are clipped at the inner edge of each drawn axis line.
  const float hx = axisLineHalfWidth(panel.xAxis);
  const float hxs = axisLineHalfWidth(panel.xSecondary);
  const float hy = axisLineHalfWidth(panel.yAxis);
  const float hys = axisLineHalfWidth(panel.ySecondary);
  out.dataClipRect = {hy + d.x, hxs + d.y, d.width - (hys + hy), d.height - (hx + hxs)};
  if (out.dataClipRect.width < 0.0f || out.dataClipRect.height < 0.0f) {
    failResolve("axis line widths leave negative data clip size at '" + panelPath + "'");
  }

  out.layers.reserve(ordered.size());
  for (const BoundLayer* boundLayer : ordered) {
    const std::uint32_t l = boundLayer->layerIndex;
    if (l >= panel.layers.size()) failResolve("bound layer index out of range at '" + panelPath + "'");
    const LayerSpec& layer = panel.layers[l];
    // A hidden layer still shaped the domains; here it is only left undrawn.
    if (!layer.visible) continue;
    const std::string layerPath = layerPathFor(panelIndex, l);

    const AxisSlot xSlot = axisSlotFor(true, boundLayer->xRole, layerPath + ".axisData.x");
    const AxisSlot ySlot = axisSlotFor(false, boundLayer->yRole, layerPath + ".axisData.y");
    const AxisSpec& xAxis = axisSpecFor(panel, xSlot);
    const AxisSpec& yAxis = axisSpecFor(panel, ySlot);

    // The type is matched after trimming and lowercasing.
    const LayerResolver* resolver = layerResolverFor(trimLower(layer.type));
    if (resolver == nullptr) failResolve("unsupported layer type '" + layer.type + "' at '" + layerPath + ".type'");
    LayerPrecompute none;
    const auto prepared = domains.prepared.find(l);
    // pre refers either into domains.prepared or to the empty local, so a resolver always receives
    // a usable object.
    LayerPrecompute& pre = prepared == domains.prepared.end() ? none : prepared->second;
    const LayerResolveInput input{layer,           *boundLayer,     panelIndex, l,     bound.datasets,
                                  domainOf(xSlot), domainOf(ySlot), d,          xAxis, yAxis,
                                  engine};
    std::optional<ResolvedLayer> resolved = resolver->resolve(input, pre);
    // A resolver may return nothing, so out.layers can be shorter than ordered.
    if (resolved) out.layers.push_back(std::move(*resolved));
  }
  return out;
}

}  // namespace Tarquell
