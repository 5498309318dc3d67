/*
 * Resolves rule layers: straight lines across the data rectangle at given x or y values, and
 * filled spans between x and x2 or between y and y2, with values taken from a bound field or from
 * listed constants. contributeRuleDomains runs first and, only when the layer asks for it, widens
 * the axis domains so that the rules are in view. resolveRule runs once the domains are fixed,
 * maps each value to a pixel and emits one CommandGroup of rectangles followed by lines.
 * ruleLegendIcon chooses a swatch for span layers and a line for line layers, using the same x2/y2
 * test as the drawing code.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include "resolve/AxisDomains.h"
#include "resolve/AxisTicks.h"
#include "resolve/LayerResolvers.h"
#include "resolve/LineShape.h"
#include "resolve/Primitives.h"
#include "resolve/ResolveError.h"
#include "resolve/Scales.h"
#include "resolve/ScatterLayer.h"

namespace Tarquell {

namespace {

// The values of one rule channel: its field's rows when bound, else its listed constants.
std::vector<double> ruleValues(const RuleValues& channel, std::optional<std::uint32_t> field, const RuleBinding& b,
                               const std::vector<BoundDataset>& datasets, const std::string& channelPath) {
  // A bound field takes precedence over constants; both the dataset index and the field index are
  // checked before the column is read.
  if (field) {
    if (!b.datasetIndex || *b.datasetIndex >= datasets.size()) failResolve("rule dataset index out of range at '" + channelPath + "'");
    const BoundDataset& ds = datasets[*b.datasetIndex];
    if (*field >= ds.fields.size()) failResolve("rule field index out of range at '" + channelPath + "'");
    return readWithGaps(ds.fields[*field], ds.rowCount, channelPath + ".field");
  }
  // The spec names a field but the binding has none, so this channel gives no values.
  if (!channel.field.empty()) return {};  // a field without a column draws nothing
  std::vector<double> out(channel.values);
  for (double& v : out) {
    // Infinite constants become NaN so that every later step treats them like missing values:
    // addRuleValues skips them and place returns NaN, which drops the line or span.
    if (!std::isfinite(v)) v = NAN;
  }
  return out;
}

struct RuleChannels {
  std::vector<double> x, y, x2, y2;
  bool hasX2 = false, hasY2 = false;
};

RuleChannels readRuleChannels(const LayerSpec& layer, const RuleBinding& b, const std::vector<BoundDataset>& datasets,
                              const std::string& lp) {
  const RuleLayerSpec& spec = layer.rule;
  RuleChannels c;
  c.x = ruleValues(spec.x, b.x, b, datasets, lp + ".mapping.x");
  c.y = ruleValues(spec.y, b.y, b, datasets, lp + ".mapping.y");
  c.x2 = ruleValues(spec.x2, b.x2, b, datasets, lp + ".mapping.x2");
  c.y2 = ruleValues(spec.y2, b.y2, b, datasets, lp + ".mapping.y2");
  // Whether a second end exists is read from the spec, not from the values that were read. So a
  // named x2 field with no column still suppresses the x lines, and with x2 empty no spans are
  // drawn for x either.
  c.hasX2 = !spec.x2.field.empty() || !spec.x2.values.empty();
  c.hasY2 = !spec.y2.field.empty() || !spec.y2.values.empty();
  return c;
}

// Adds the values to the slot: as data, or, on an axis of derived values (a histogram's
// counts), as a value the axis must reach.
void addRuleValues(DomainSlots& slots, AxisSlot slot, const AxisSpec& axis, std::uint32_t panelIndex,
                   const std::vector<double>& a, const std::vector<double>& b, const std::string& lp,
                   const std::string& fieldPath) {
  // On a log axis, values that are zero or negative cannot be placed and do not count toward the
  // range.
  const bool log = isLogScale(axis);
  double lo = INFINITY, hi = -INFINITY;
  // Both channels are pooled into one range: x = [1, 5] with x2 = [3, NaN] gives lo 1 and hi 5.
  for (const auto* values : {&a, &b}) {
    for (const double v : *values) {
      if (std::isnan(v) || (log && !(v > 0.0))) continue;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  // With no usable value at all, the slot is left untouched and not marked.
  if (!(lo <= hi)) return;
  SlotState& state = slotState(slots, slot);
  // On an axis of derived values only the maximum is raised; lo is ignored because the axis keeps
  // its own lower end.
  if (state.mark == AxisMark::derived) {
    state.derived.any = true;
    state.derived.max = std::max(state.derived.max, hi);
    return;
  }
  // Otherwise the slot counts as a data axis, and the rule adds one source with no column but an
  // explicit (lo, hi) range.
  markSlot(slots, slot, AxisMark::data, panelIndex);
  DataView constants;
  constants.kind = ColumnKind::number;
  state.sources.push_back({constants, 0.0f, lp, fieldPath, "", true, std::pair{lo, hi}});
}

float place(double v, const AxisDomain& domain, float origin, float length, bool flip) {
  // NaN signals "do not draw": a missing value, or one at or below zero on a log axis. The span
  // and line helpers below skip any shape that has a NaN corner.
  if (std::isnan(v) || ((domain.kind == ScaleKind::log) && !(v > 0.0))) return NAN;
  return mapToPixel(v, domain, origin, length, flip);
}

}  // namespace

// Only layers whose spec sets domain affect the axes; other rule layers are clipped to whatever
// the rest of the panel gives.
void contributeRuleDomains(const LayerDomainInput& in, DomainSlots& slots, LayerPrecompute&) {
  const auto* b = std::get_if<RuleBinding>(&in.bound.binding);
  if (!b || !in.layer.rule.domain) return;
  const RuleChannels c = readRuleChannels(in.layer, *b, in.datasets, in.layerPath);
  addRuleValues(slots, in.xSlot, axisSpecFor(in.panel, in.xSlot), in.panelIndex, c.x, c.x2, in.layerPath,
                in.layerPath + ".mapping.x");
  addRuleValues(slots, in.ySlot, axisSpecFor(in.panel, in.ySlot), in.panelIndex, c.y, c.y2, in.layerPath,
                in.layerPath + ".mapping.y");
}

std::optional<ResolvedLayer> resolveRule(const LayerResolveInput& in, LayerPrecompute&) {
  const auto* b = std::get_if<RuleBinding>(&in.bound.binding);
  if (!b) return std::nullopt;
  const std::string lp = layerPathFor(in.panelIndex, in.layerIndex);
  const RuleLayerSpec& spec = in.layer.rule;
  // Both colours, the width and the dash are validated even when the layer ends up drawing only
  // spans or only lines.
  const Rgba stroke = parseColor(spec.strokeColor, lp + ".style.strokeColor");
  const Rgba fill = parseColor(spec.fillColor, lp + ".style.fillColor");
  const float width = checkedStrokeWidth(spec.strokeWidth, lp + ".style.strokeWidth");
  std::vector<float> dash = checkedDash(spec.dash, lp + ".style.dash");
  const RuleChannels c = readRuleChannels(in.layer, *b, in.datasets, lp);

  const RectF& d = in.dataRect;
  const auto px = [&](double v) { return place(v, in.xDomain, d.x, d.width, in.xAxis.invert); };
  // The y axis is flipped unless inverted, so that larger values lie nearer d.y, the top of the
  // data rectangle.
  const auto py = [&](double v) { return place(v, in.yDomain, d.y, d.height, !in.yAxis.invert); };

  CommandGroup group;
  // Sorting each pair of ends with min and fabs keeps the width and height non-negative whichever
  // end is larger; spans are fill only, with a transparent stroke of width 0.
  const auto span = [&](float a0, float a1, float b0, float b1) {
    if (std::isnan(a0) || std::isnan(a1) || std::isnan(b0) || std::isnan(b1)) return;
    group.commands.emplace_back(RectCommand{{std::min(a0, a1), std::min(b0, b1), std::fabs(a1 - a0), std::fabs(b1 - b0)},
                                            fill, Rgba{0, 0, 0, 0}, 0.0f});
  };
  const float top = d.y, bottom = d.y + d.height, left = d.x, right = d.x + d.width;
  if (c.hasX2 && c.hasY2) {
    // One rectangle per row, stopping at the shortest channel: channel sizes 3, 3, 2 and 3 give 2
    // rectangles.
    const std::size_t k = std::min({c.x.size(), c.x2.size(), c.y.size(), c.y2.size()});
    for (std::size_t i = 0; i < k; ++i) span(px(c.x[i]), px(c.x2[i]), py(c.y[i]), py(c.y2[i]));
  } else {
    // With only x2, each span is a vertical band over the full data height; with only y2, a
    // horizontal band over the full width.
    if (c.hasX2) {
      for (std::size_t i = 0; i < std::min(c.x.size(), c.x2.size()); ++i) span(px(c.x[i]), px(c.x2[i]), top, bottom);
    }
    if (c.hasY2) {
      for (std::size_t i = 0; i < std::min(c.y.size(), c.y2.size()); ++i) span(left, right, py(c.y[i]), py(c.y2[i]));
    }
  }
  // Accumulates the total stroked length so the dash can be checked against it after every line
  // has been added.
  double length = 0.0;
  // A zero stroke width draws no lines at all; spans are unaffected.
  if (width > 0.0f) {
    const auto line = [&](PointF a, PointF e) {
      if (std::isnan(a.x) || std::isnan(a.y) || std::isnan(e.x) || std::isnan(e.y)) return;
      length += std::hypot(static_cast<double>(e.x) - a.x, static_cast<double>(e.y) - a.y);
      group.commands.emplace_back(PolylineCommand{{a, e}, stroke, width, LineCap::butt, LineJoin::bevel});
    };
    // x values draw vertical lines only when no x2 exists; otherwise they serve as span starts.
    // The same holds for y.
    if (!c.hasX2) {
      for (const double v : c.x) line({px(v), top}, {px(v), bottom});
    }
    if (!c.hasY2) {
      for (const double v : c.y) line({left, py(v)}, {right, py(v)});
    }
  }
  // Checked only after both loops, because length must include every line; the dash is checked
  // even when length stays 0.
  checkDashCount(dash, length, lp + ".style.dash");
  group.dash = std::move(dash);
  ResolvedLayer result;
  result.zIndex = in.bound.zIndex;
  result.opacity = in.bound.opacity;
  result.series = std::move(group);
  return result;
}

LegendIcon ruleLegendIcon(const LayerSpec& layer, const std::string& layerPath) {
  const RuleLayerSpec& spec = layer.rule;
  LegendIcon icon;
  // A rule layer of spans shows its fill; one of lines its line.
  const bool spans = !spec.x2.field.empty() || !spec.x2.values.empty() || !spec.y2.field.empty() || !spec.y2.values.empty();
  icon.kind = spans ? LegendIconKind::swatch : LegendIconKind::line;
  icon.fill = parseColor(spec.fillColor, layerPath + ".style.fillColor");
  // A span icon has no outline; its stroke colour, width and dash are not read or validated.
  icon.stroke = spans ? Rgba{0, 0, 0, 0} : parseColor(spec.strokeColor, layerPath + ".style.strokeColor");
  icon.strokeWidth = spans ? 0.0f : checkedStrokeWidth(spec.strokeWidth, layerPath + ".style.strokeWidth");
  if (!spans) icon.dash = checkedDash(spec.dash, layerPath + ".style.dash");
  return icon;
}

}  // namespace Tarquell
