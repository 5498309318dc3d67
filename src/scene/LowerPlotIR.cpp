#include "scene/LowerPlotIR.h"

#include <cmath>
#include <utility>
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

// The records are moved, not copied: a scatter's positions can be hundreds of MiB.
void lowerLayer(ResolvedLayer& layer, std::vector<DrawCommand>& commands) {
  const float opacity = clampOpacity(layer.opacity);
  if (auto* scatter = std::get_if<ScatterSeries>(&layer.series)) {
    for (MarkerBatch& batch : scatter->batches) {
      for (Rgba& fill : batch.fills) fill = withOpacity(fill, opacity);
      batch.stroke = withOpacity(batch.stroke, opacity);
      commands.emplace_back(std::move(batch));
    }
  } else if (auto* histogram = std::get_if<HistogramSeries>(&layer.series)) {
    for (RectCommand& bar : histogram->bars) {
      bar.fill = withOpacity(bar.fill, opacity);
      bar.stroke = withOpacity(bar.stroke, opacity);
      commands.emplace_back(bar);
    }
    for (PolylineCommand& line : histogram->lines) {
      line.color = withOpacity(line.color, opacity);
      commands.emplace_back(std::move(line));
    }
  }
}

void lowerPanel(ResolvedPanel& panel, std::vector<DrawCommand>& commands) {
  commands.emplace_back(PushClipRect{panel.clipRect});
  commands.emplace_back(std::move(panel.frame));
  for (ResolvedAxis& axis : panel.axes) {
    for (PolylineCommand& line : axis.gridLines) commands.emplace_back(std::move(line));
  }
  for (ResolvedAxis& axis : panel.axes) {
    if (axis.axisLine) commands.emplace_back(std::move(*axis.axisLine));
  }
  for (ResolvedAxis& axis : panel.axes) {
    for (PolylineCommand& tick : axis.ticks) commands.emplace_back(std::move(tick));
  }
  for (ResolvedAxis& axis : panel.axes) {
    for (TextElement& label : axis.tickLabels) commands.emplace_back(std::move(label));
  }
  for (ResolvedAxis& axis : panel.axes) {
    if (axis.title) commands.emplace_back(std::move(*axis.title));
  }
  commands.emplace_back(PushClipRect{panel.dataClipRect});
  for (ResolvedLayer& layer : panel.layers) lowerLayer(layer, commands);
  commands.emplace_back(PopClipRect{});
  if (panel.title) commands.emplace_back(std::move(*panel.title));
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

CommandList lowerPlotIR(const PlotIR& plot) { return lowerPlotIR(PlotIR(plot)); }

CommandList lowerPlotIR(PlotIR&& plot) {
  CommandList list;
  list.width = plot.width;
  list.height = plot.height;
  list.background = plot.background;
  list.hints = plot.hints;
  list.commands.reserve(commandCount(plot));
  for (ResolvedPanel& panel : plot.panels) lowerPanel(panel, list.commands);
  for (ResolvedLegend& legend : plot.legends) {
    list.commands.emplace_back(std::move(legend.frame));
    for (MarkerBatch& icon : legend.icons) list.commands.emplace_back(std::move(icon));
    for (TextElement& label : legend.labels) list.commands.emplace_back(std::move(label));
  }
  if (plot.title) list.commands.emplace_back(std::move(*plot.title));
  return list;
}

}  // namespace Tarquell
