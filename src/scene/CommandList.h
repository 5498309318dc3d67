#pragma once
// The flat, ordered list of drawing operations built from a resolved figure.
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "scene/DrawRecords.h"
#include "scene/Geometry.h"
#include "scene/TextElement.h"

namespace Tarquell {

struct PushClipRect {
  RectF rect;
};
struct PopClipRect {};

// The variant index is the command kind number: 0 rect, 1 polyline, 2 text, 3 markers,
// 4 push_clip_rect, 5 pop_clip_rect, 6 fill_path, 7 image.
using DrawCommand = std::variant<RectCommand, PolylineCommand, TextElement, MarkerBatch, PushClipRect, PopClipRect,
                                 FillPathCommand, ImageCommand>;

enum class CommandKind : std::uint8_t {
  rect = 0, polyline = 1, text = 2, markers = 3, pushClipRect = 4, popClipRect = 5, fillPath = 6, image = 7
};

inline CommandKind commandKind(const DrawCommand& c) { return static_cast<CommandKind>(c.index()); }

// What the figure asks of image outputs when a call does not say otherwise.
struct ImageHints {
  bool antialias = false;
  std::optional<std::uint32_t> dpi;  // set only when the template gives figure.dpi
};

struct CommandList {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Rgba background;
  std::vector<DrawCommand> commands;
  ImageHints hints;
};

}  // namespace Tarquell
