#pragma once
// The work units of drawing a rectangle: an upper bound of the pixels it covers inside the
// visible area, taken before any pixel is touched. Text is charged glyph by glyph as it is
// drawn (TextDrawing.h), lines by their stamps or samples (Primitives.h, Antialias.h), markers
// one by one or by their counting (Markers.h).
#include <cstdint>

#include "render/Primitives.h"
#include "scene/CommandList.h"

namespace Tarquell {

// Pixels of `vis` inside the box [x0, x1) x [y0, y1), in any order and however far out.
std::uint64_t boxWork(double x0, double y0, double x1, double y1, const PixelRect& vis);

std::uint64_t rectWork(const RectCommand& rect, const PixelRect& vis);
// A filled path: each edge once per visible row it crosses, and the visible pixels of its box
// twice (coverage, then the blend).
std::uint64_t fillPathWork(const FillPathCommand& path, const PixelRect& vis);

}  // namespace Tarquell
