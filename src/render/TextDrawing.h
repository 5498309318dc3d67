#pragma once
#include <optional>

#include "render/GlyphCache.h"
#include "render/Primitives.h"
#include "scene/TextElement.h"
#include "text/StbTextEngine.h"

namespace Tarquell {

// Lays the text out again with the engine and blends its glyph bitmaps into the canvas,
// aligned in its box, rotated for vertical orientations, clipped to the box on request.
void drawText(Canvas& canvas, const TextElement& text, const std::optional<PixelRect>& clip,
              const StbTextEngine& engine, GlyphCache& glyphs);

}  // namespace Tarquell
