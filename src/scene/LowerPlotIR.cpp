#include "scene/LowerPlotIR.h"

#include <cmath>
#include <variant>

namespace Tarquell {

namespace {

// Layer opacity clamped to [0, 1]; a NaN opacity counts as 0 so that it cannot reach the
// integer conversion below.
float clampOpacity(float opacity) {
  if (!(opacity > 0.0f)) return 0.0f;
  return opacity < 1.0f ? opacity : 1.0f;
}

Rgba withOpacity(Rgba color, float opacity) {
  const float alpha = std::round(static_cast<float>(color.a) * opacity);
  color.a = static_cast<std::uint8_t>(alpha < 0.0f ? 0.0f : (alpha > 255.0f ? 255.0f : alpha));
  return color;
}

void lowerLayer(const ResolvedLayer& layer, std::vector<DrawCommand>& commands) {
  const float opacity = clampOpacity(layer.opacity);
  if (const auto* scatter = std::get_if<ScatterSeries>(&layer.series)) {
    for (const MarkerBatch& batch : scatter->batches) {
      MarkerBatch copy = batch;
      for (Rgba& fill : copy.fills) fill = withOpacity(fill, opacity);
      copy.stroke = withOpacity(copy.stroke, opacity);
      commands.emplace_back(std::move(copy));
    }
  } else if (const auto* histogram = std::get_if<HistogramSeries>(&layer.series)) {
    for (const RectCommand& bar : histogram->bars) {
      RectCommand copy = bar;
      copy.fill = withOpacity(copy.fill, opacity);
      copy.stroke = withOpacity(copy.stroke, opacity);
      commands.emplace_back(copy);
    }
    for (const PolylineCommand& line : histogram->lines) {
      PolylineCommand copy = line;
      copy.color = withOpacity(copy.color, opacity);
      commands.emplace_back(std::move(copy));
    }
  }
}

void lowerPanel(const ResolvedPanel& panel, std::vector<DrawCommand>& commands) {
  commands.emplace_back(PushClipRect{panel.clipRect});
  commands.emplace_back(panel.frame);
  for (const ResolvedAxis& axis : panel.axes) {
    for (const PolylineCommand& line : axis.gridLines) commands.emplace_back(line);
  }
  for (const ResolvedAxis& axis : panel.axes) {
    if (axis.axisLine) commands.emplace_back(*axis.axisLine);
  }
  for (const ResolvedAxis& axis : panel.axes) {
    for (const PolylineCommand& tick : axis.ticks) commands.emplace_back(tick);
  }
  for (const ResolvedAxis& axis : panel.axes) {
    for (const TextElement& label : axis.tickLabels) commands.emplace_back(label);
  }
  for (const ResolvedAxis& axis : panel.axes) {
    if (axis.title) commands.emplace_back(*axis.title);
  }
  commands.emplace_back(PushClipRect{panel.dataClipRect});
  for (const ResolvedLayer& layer : panel.layers) lowerLayer(layer, commands);
  commands.emplace_back(PopClipRect{});
  if (panel.title) commands.emplace_back(*panel.title);
  commands.emplace_back(PopClipRect{});
}

std::size_t commandCount(const PlotIR& plot) {
  std::size_t n = plot.title ? 1 : 0;
  for (const ResolvedPanel& panel : plot.panels) {
    n += 5 + (panel.title ? 1 : 0);
    for (const ResolvedAxis& axis : panel.axes) {
      n += axis.gridLines.size() + axis.ticks.size() + axis.tickLabels.size() + (axis.title ? 1 : 0) +
           (axis.axisLine ? 1 : 0);
    }
    for (const ResolvedLayer& layer : panel.layers) {
      if (const auto* scatter = std::get_if<ScatterSeries>(&layer.series)) {
        n += scatter->batches.size();
      } else if (const auto* histogram = std::get_if<HistogramSeries>(&layer.series)) {
        n += histogram->bars.size() + histogram->lines.size();
      }
    }
  }
  for (const ResolvedLegend& legend : plot.legends) n += 1 + legend.icons.size() + legend.labels.size();
  return n;
}

}  // namespace

CommandList lowerPlotIR(const PlotIR& plot) {
  CommandList list;
  list.width = plot.width;
  list.height = plot.height;
  list.background = plot.background;
  list.commands.reserve(commandCount(plot));
  for (const ResolvedPanel& panel : plot.panels) lowerPanel(panel, list.commands);
  for (const ResolvedLegend& legend : plot.legends) {
    list.commands.emplace_back(legend.frame);
    for (const MarkerBatch& icon : legend.icons) list.commands.emplace_back(icon);
    for (const TextElement& label : legend.labels) list.commands.emplace_back(label);
  }
  if (plot.title) list.commands.emplace_back(*plot.title);
  return list;
}

}  // namespace Tarquell
