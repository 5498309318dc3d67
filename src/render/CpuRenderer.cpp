#include "render/CpuRenderer.h"

#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

#include "render/GlyphCache.h"
#include "render/Markers.h"
#include "render/Primitives.h"
#include "render/TextDrawing.h"

namespace Tarquell {

Canvas renderCommandList(const CommandList& commands, const StbTextEngine& engine) {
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
  canvas.width = static_cast<std::int32_t>(commands.width);
  canvas.height = static_cast<std::int32_t>(commands.height);
  canvas.pixels.resize(static_cast<std::size_t>(bytes));
  const std::uint8_t bg[4] = {commands.background.r, commands.background.g, commands.background.b,
                              commands.background.a};
  for (std::size_t i = 0; i < canvas.pixels.size(); i += 4) std::memcpy(canvas.pixels.data() + i, bg, 4);

  ClipStack clips;
  GlyphCache glyphs;
  for (const DrawCommand& command : commands.commands) {
    const std::optional<PixelRect> clip = currentClip(clips);
    std::visit(
        [&](const auto& c) {
          using T = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<T, RectCommand>) {
            fillRect(canvas, c.rect, c.fill, clip);
            strokeRect(canvas, c.rect, c.stroke, c.strokeWidth, clip);
          } else if constexpr (std::is_same_v<T, PolylineCommand>) {
            drawPolyline(canvas, c.points, c.color, c.width, clip);
          } else if constexpr (std::is_same_v<T, TextElement>) {
            drawText(canvas, c, clip, engine, glyphs);
          } else if constexpr (std::is_same_v<T, MarkerBatch>) {
            drawMarkers(canvas, c, clip);
          } else if constexpr (std::is_same_v<T, PushClipRect>) {
            pushClipRect(clips, canvas, c.rect);
          } else {
            static_assert(std::is_same_v<T, PopClipRect>);
            popClipRect(clips);
          }
        },
        command);
  }
  return canvas;
}

}  // namespace Tarquell
