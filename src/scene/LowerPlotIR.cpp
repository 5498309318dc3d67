/*
 * Turns a resolved figure into one flat CommandList whose order is the drawing order. Each panel
 * gets a panel clip, its frame, its axis parts grouped by kind, its layers inside a nested data
 * clip, and its title. Legends follow all panels, and the figure title comes last. Each layer's
 * opacity is folded into the alpha of its colours as it is lowered. The const overload copies the
 * plot and lowers the copy, so records are always moved out of a plot the caller no longer needs.
 */
#include "scene/LowerPlotIR.h"

#include <cmath>
#include <utility>
#include <variant>

#include "scene/Dashes.h"

namespace Tarquell {

namespace {

// Layer opacity clamped to [0, 1]; a NaN opacity counts as 0 so that it cannot reach the
// integer conversion below.
float clampOpacity(float opacity) {
  if (!(opacity > 0.0f)) return 0.0f;
  return opacity < 1.0f ? opacity : 1.0f;
}

// Alpha becomes round(a * opacity), kept within 0..255 before the narrowing cast. For example, a =
// 200 at 0.5 gives 100, and a = 255 at 0.3 gives round(76.5) = 77, since std::round takes halves
// away from zero.
Rgba withOpacity(Rgba color, float opacity) {
  const float alpha = std::round(static_cast<float>(color.a) * opacity);
  color.a = static_cast<std::uint8_t>(alpha < 0.0f ? 0.0f : (alpha > 255.0f ? 255.0f : alpha));
  return color;
}

// Scales every colour of a layer's command by the layer opacity.
void applyOpacity(DrawCommand& command, float opacity) {
  // Alternatives without a colour, such as the clip commands, match no branch and are left as they
  // are.
  if (auto* rect = std::get_if<RectCommand>(&command)) {
    rect->fill = withOpacity(rect->fill, opacity);
    rect->stroke = withOpacity(rect->stroke, opacity);
  } else if (auto* line = std::get_if<PolylineCommand>(&command)) {
    line->color = withOpacity(line->color, opacity);
  } else if (auto* text = std::get_if<TextElement>(&command)) {
    text->color = withOpacity(text->color, opacity);
  } else if (auto* markers = std::get_if<MarkerBatch>(&command)) {
    for (Rgba& fill : markers->fills) fill = withOpacity(fill, opacity);
    markers->stroke = withOpacity(markers->stroke, opacity);
  } else if (auto* image = std::get_if<ImageCommand>(&command)) {
    for (Rgba& cell : image->cells) cell = withOpacity(cell, opacity);
  } else if (auto* path = std::get_if<FillPathCommand>(&command)) {
    path->fill = withOpacity(path->fill, opacity);
  }
}

// The records are moved, not copied: a scatter's positions can be hundreds of MiB.
void lowerLayer(ResolvedLayer& layer, const RectF& dataClip, std::vector<DrawCommand>& commands) {
  const float opacity = clampOpacity(layer.opacity);
  // Each scatter batch has its fills and stroke faded, then is moved into the list, so the layer's
  // batches are moved-from afterwards.
  if (auto* scatter = std::get_if<ScatterSeries>(&layer.series)) {
    for (MarkerBatch& batch : scatter->batches) {
      for (Rgba& fill : batch.fills) fill = withOpacity(fill, opacity);
      batch.stroke = withOpacity(batch.stroke, opacity);
      commands.emplace_back(std::move(batch));
    }
  } else if (auto* histogram = std::get_if<HistogramSeries>(&layer.series)) {
    // All bars are appended before the histogram's lines, so the lines are drawn over the bars.
    for (RectCommand& bar : histogram->bars) {
      bar.fill = withOpacity(bar.fill, opacity);
      bar.stroke = withOpacity(bar.stroke, opacity);
      commands.emplace_back(bar);
    }
    for (PolylineCommand& line : histogram->lines) {
      line.color = withOpacity(line.color, opacity);
      commands.emplace_back(std::move(line));
    }
  } else if (auto* drawn = std::get_if<CommandGroup>(&layer.series)) {
    // Outside the data clip, the panel's clip still holds.
    if (drawn->unclipped) commands.emplace_back(PopClipRect{});
    // Opacity is applied before the dash test, so every dashed piece carries the faded colour.
    for (DrawCommand& command : drawn->commands) {
      applyOpacity(command, opacity);
      auto* line = std::get_if<PolylineCommand>(&command);
      // Only polylines of a group with a non-empty dash pattern go through appendDashed; every
      // other command, and every polyline of an undashed group, is appended unchanged.
      if (line && !drawn->dash.empty()) {
        appendDashed(std::move(*line), drawn->dash, commands);
      } else {
        commands.push_back(std::move(command));
      }
    }
    // Pushing the data clip back leaves the clip stack as it was before the layer, so the next
    // layer and the pop after the layer loop still find the data clip on top.
    if (drawn->unclipped) commands.emplace_back(PushClipRect{dataClip});
  }
}

// Grid lines of every axis come first, then every axis line, every tick, every label and every
// title, so no axis's grid lines cover another axis's line or ticks. Every push has a matching pop
// within the panel, and the panel title is drawn after the data clip is popped, so it is cut only
// by the panel clip.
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
  // Layers are lowered in the order of panel.layers; lowerLayer does no reordering of its own.
  for (ResolvedLayer& layer : panel.layers) lowerLayer(layer, panel.dataClipRect, commands);
  commands.emplace_back(PopClipRect{});
  if (panel.title) commands.emplace_back(std::move(*panel.title));
  commands.emplace_back(PopClipRect{});
}

// Counts what the lowering appends, so one reserve covers the list. Take a titled plot with one
// untitled panel, one axis with 3 grid lines, 3 ticks, 3 labels, an axis line and a title, and one
// scatter layer of 2 batches. That gives 1 + 5 + 11 + 2 = 19.
std::size_t commandCount(const PlotIR& plot) {
  std::size_t n = plot.title ? 1 : 0;
  for (const ResolvedPanel& panel : plot.panels) {
    // The 5 covers what lowerPanel always appends: the panel clip push, the frame, the data clip
    // push and the two pops.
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
      } else if (const auto* drawn = std::get_if<CommandGroup>(&layer.series)) {
        n += drawn->commands.size();
      }
    }
  }
  // The 1 is the legend frame, which the lowering always appends.
  for (const ResolvedLegend& legend : plot.legends) {
    n += 1 + (legend.strip ? 1 : 0) + legend.ticks.size() + legend.swatches.size() + legend.lines.size() +
         legend.icons.size() + legend.labels.size();
  }
  return n;
}

}  // namespace

// The copy is a temporary, so the rvalue overload may move out of it while the caller's plot stays
// untouched.
CommandList lowerPlotIR(const PlotIR& plot) { return lowerPlotIR(PlotIR(plot)); }

CommandList lowerPlotIR(PlotIR&& plot) {
  CommandList list;
  list.width = plot.width;
  list.height = plot.height;
  list.background = plot.background;
  list.hints = plot.hints;
  // Counted before the panels are lowered, while every record is still in place in plot.
  list.commands.reserve(commandCount(plot));
  for (ResolvedPanel& panel : plot.panels) lowerPanel(panel, list.commands);
  for (ResolvedLegend& legend : plot.legends) {
    list.commands.emplace_back(std::move(legend.frame));
    if (legend.strip) list.commands.emplace_back(std::move(*legend.strip));
    for (PolylineCommand& tick : legend.ticks) list.commands.emplace_back(std::move(tick));
    for (RectCommand& swatch : legend.swatches) list.commands.emplace_back(swatch);
    for (CommandGroup& line : legend.lines) {
      for (DrawCommand& command : line.commands) {
        // Unlike layer groups, every legend polyline goes to appendDashed, with the group's dash
        // pattern even when it is empty.
        if (auto* polyline = std::get_if<PolylineCommand>(&command)) {
          appendDashed(std::move(*polyline), line.dash, list.commands);
        } else {
          list.commands.push_back(std::move(command));
        }
      }
    }
    for (MarkerBatch& icon : legend.icons) list.commands.emplace_back(std::move(icon));
    for (TextElement& label : legend.labels) list.commands.emplace_back(std::move(label));
  }
  // The figure title is appended after all panels and legends, so it is drawn on top of them.
  if (plot.title) list.commands.emplace_back(std::move(*plot.title));
  return list;
}

}  // namespace Tarquell
