#include "render/CpuRenderer.h"

#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <vector>

#include "render/Antialias.h"
#include "render/FillPath.h"
#include "render/GlyphCache.h"
#include "render/ImageDrawing.h"
#include "render/Markers.h"
#include "render/PixelBuffers.h"
#include "render/PrimitiveWork.h"
#include "render/Primitives.h"
#include "render/Region.h"
#include "render/TextDrawing.h"

namespace Tarquell {

namespace {

// Rectangles and filled paths are charged before they are drawn; text, lines and markers as they are drawn
// (glyph by glyph, by the stamps or samples a line takes, marker by marker).
std::uint64_t commandWork(const Canvas& canvas, const DrawCommand& command, const std::optional<PixelRect>& clip) {
  if (const auto* rect = std::get_if<RectCommand>(&command)) return rectWork(*rect, visibleArea(canvas, clip));
  if (const auto* path = std::get_if<FillPathCommand>(&command)) return fillPathWork(*path, visibleArea(canvas, clip));
  if (const auto* image = std::get_if<ImageCommand>(&command)) {
    // Every covered pixel looks up its cell, plus the cells themselves.
    const double x0 = image->rect.x, y0 = image->rect.y;
    return boxWork(x0, y0, x0 + static_cast<double>(image->rect.width), y0 + static_cast<double>(image->rect.height),
                   visibleArea(canvas, clip)) +
           image->cells.size();
  }
  return 0;
}

}  // namespace

Canvas renderCommandList(const CommandList& commands, const StbTextEngine& engine, const RenderOptions& options) {
  Canvas canvas;
  if (commands.width == 0 || commands.height == 0) {
    // No canvas and no drawing: writePng reports the empty image.
    return canvas;
  }
  constexpr std::uint32_t kMaxSide = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
  const std::uint64_t bytes = std::uint64_t{commands.width} * commands.height * 4u;
  if (commands.width > kMaxSide || commands.height > kMaxSide || bytes > canvas.pixels.max_size()) {
    throw std::bad_alloc();
  }
  // A budget without a limit is no budget: the default render does nothing more than before.
  WorkBudget* budget = options.budget && options.budget->limit ? options.budget : nullptr;
  // The background, and the output's pass over every pixel.
  chargeWork(budget, std::uint64_t{commands.width} * commands.height * (1 + options.outputWorkPerPixel));
  canvas.width = static_cast<std::int32_t>(commands.width);
  canvas.height = static_cast<std::int32_t>(commands.height);
  const std::uint8_t bg[4] = {commands.background.r, commands.background.g, commands.background.b,
                              commands.background.a};
  // With a byte per row to spare, PNG encoding filters the rows in this very buffer.
  const std::uint64_t room = bytes + commands.height;
  canvas.pixels = takePixelBuffer(static_cast<std::size_t>(room <= canvas.pixels.max_size() ? room : bytes));
  if (bg[0] == bg[1] && bg[1] == bg[2] && bg[2] == bg[3]) {
    canvas.pixels.assign(static_cast<std::size_t>(bytes), bg[0]);  // white or clear: one pass
  } else {
    canvas.pixels.resize(static_cast<std::size_t>(bytes));
    for (std::size_t i = 0; i < canvas.pixels.size(); i += 4) std::memcpy(canvas.pixels.data() + i, bg, 4);
  }

  ClipStack clips;
  GlyphCache glyphs;
  PainterCache painters;
  std::vector<PolylineRef> sameColour;
  Antialiaser smooth(canvas, budget);
  const std::vector<DrawCommand>& list = commands.commands;
  for (std::size_t k = 0; k < list.size(); ++k) {
    const std::optional<PixelRect> clip = currentClip(clips);
    if (budget) budget->charge(commandWork(canvas, list[k], clip));
    if (options.antialias) {
      // Lines that each cover the whole visible area smooth nothing: a run of them in one
      // colour is that many plain fills of it, done at once (grid lines wider than the canvas).
      const auto* line = std::get_if<PolylineCommand>(&list[k]);
      const PixelRect vis = visibleArea(canvas, clip);
      if (line && line->color.a != 0 && polylineCoversArea(*line, vis)) {
        chargeWork(budget, boxWork(vis.x0, vis.y0, vis.x1, vis.y1, vis));
        std::uint64_t times = 1;
        while (k + 1 < list.size()) {
          const auto* next = std::get_if<PolylineCommand>(&list[k + 1]);
          if (next == nullptr || next->color != line->color || !polylineCoversArea(*next, vis)) break;
          chargeWork(budget, 1);
          ++times;
          ++k;
        }
        fillAreaTimes(canvas, line->color, vis, times);
        continue;
      }
      if (smooth.draw(canvas, list[k], clip)) continue;
    }
    if (const auto* line = std::get_if<PolylineCommand>(&list[k])) {
      // A run of polylines of one colour blends each pixel once per stamp whatever their
      // order, so the run is drawn as one: its cost is then bounded by the pixels it
      // spans, not by how many lines cover them (10000 grid lines a canvas wide).
      sameColour.clear();
      sameColour.push_back({&line->points, line->width});
      while (k + 1 < list.size()) {
        const auto* next = std::get_if<PolylineCommand>(&list[k + 1]);
        if (next == nullptr || next->color != line->color) break;
        sameColour.push_back({&next->points, next->width});
        ++k;
      }
      drawPolylines(canvas, sameColour, line->color, clip, budget);
      continue;
    }
    std::visit(
        [&](const auto& c) {
          using T = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<T, RectCommand>) {
            // fillRect then strokeRect, with painters that outlive the command.
            const PixelRect vis = visibleArea(canvas, clip);
            if (vis.valid()) {
              fillRectWith(canvas, c.rect, painters.get(c.fill), vis);
              // No painter for an outline that draws nothing: it could evict the fill's slot.
              if (c.strokeWidth > 0.0f) strokeRectWith(canvas, c.rect, painters.get(c.stroke), c.strokeWidth, vis);
            }
          } else if constexpr (std::is_same_v<T, PolylineCommand>) {
            drawPolyline(canvas, c.points, c.color, c.width, clip, budget);
          } else if constexpr (std::is_same_v<T, TextElement>) {
            drawText(canvas, c, clip, engine, glyphs, budget);
          } else if constexpr (std::is_same_v<T, MarkerBatch>) {
            drawMarkers(canvas, c, clip, budget);
          } else if constexpr (std::is_same_v<T, ImageCommand>) {
            drawImage(canvas, c, clip);
          } else if constexpr (std::is_same_v<T, FillPathCommand>) {
            const PixelRect vis = visibleArea(canvas, clip);
            if (options.antialias) {
              fillPathSmooth(canvas, c, vis);
            } else {
              fillPath(canvas, c, vis);
            }
          } else if constexpr (std::is_same_v<T, PushClipRect>) {
            pushClipRect(clips, canvas, c.rect);
          } else {
            static_assert(std::is_same_v<T, PopClipRect>);
            popClipRect(clips);
          }
        },
        list[k]);
  }
  return canvas;
}

}  // namespace Tarquell
