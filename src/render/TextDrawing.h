#pragma once
#include <optional>

#include "render/GlyphCache.h"
#include "render/Primitives.h"
#include "scene/TextElement.h"
#include "scene/WorkBudget.h"
#include "text/StbTextEngine.h"

namespace Tarquell {

// Lays the text out again with the engine and blends its glyph bitmaps into the canvas,
// aligned in its box, rotated for vertical orientations, clipped to the box on request.
// With a budget, each character laid out, each glyph drawn, each pixel of a glyph bitmap made
// and each pixel blended is charged before it is done; glyph pixels count several units, as
// making and blending them costs several times a pixel of a plain fill.
inline constexpr std::uint64_t kGlyphPixelMadeWork = 4;
inline constexpr std::uint64_t kGlyphPixelBlendWork = 8;
void drawText(Canvas& canvas, const TextElement& text, const std::optional<PixelRect>& clip,
              const StbTextEngine& engine, GlyphCache& glyphs, WorkBudget* budget = nullptr);

}  // namespace Tarquell
