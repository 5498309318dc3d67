#pragma once
// The resolved figure: geometry, colours and texts, ready to be lowered into draw commands.
#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "scene/CommandList.h"
#include "scene/DrawRecords.h"
#include "scene/Geometry.h"
#include "scene/TextElement.h"

namespace Tarquell {

struct ScatterSeries {
  std::vector<MarkerBatch> batches;
};

struct HistogramSeries {
  std::vector<RectCommand> bars;
  std::vector<PolylineCommand> lines;
};

// Ready commands (no clip commands), in drawing order; a layer's opacity is applied to them
// when lowered.
struct CommandGroup {
  std::vector<DrawCommand> commands;
  std::vector<float> dash;  // on/off lengths for its polylines (even count); empty: solid
  bool unclipped = false;   // drawn over the whole panel, not only inside the data rectangle
};

struct ResolvedLayer {
  std::int32_t zIndex = 0;
  float opacity = 1.0f;
  std::variant<ScatterSeries, HistogramSeries, CommandGroup> series;
};

struct ResolvedAxis {
  std::vector<PolylineCommand> gridLines;
  std::vector<PolylineCommand> ticks;  // major ticks, then minor ticks
  std::vector<TextElement> tickLabels;
  std::optional<TextElement> title;
  std::optional<PolylineCommand> axisLine;
};

struct ResolvedPanel {
  RectCommand frame;
  RectF clipRect;
  std::optional<TextElement> title;
  std::array<ResolvedAxis, 4> axes;  // xAxis, yAxis, xSecondary, ySecondary
  RectF dataClipRect;
  std::vector<ResolvedLayer> layers;
};

struct ResolvedLegend {
  RectCommand frame;
  std::optional<ImageCommand> strip;    // colour bars: the strip of colours
  std::vector<PolylineCommand> ticks;   // and its ticks
  std::vector<RectCommand> swatches;  // drawn first, then the line samples, then the markers
  std::vector<CommandGroup> lines;
  std::vector<MarkerBatch> icons;
  std::vector<TextElement> labels;
};

struct PlotIR {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Rgba background;
  std::optional<TextElement> title;
  std::vector<ResolvedLegend> legends;
  std::vector<ResolvedPanel> panels;
  ImageHints hints;
};

}  // namespace Tarquell
