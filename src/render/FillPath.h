#pragma once
// Filling closed rings: whole pixels by the pixel-centre rule, or each pixel blended at the
// exact area of it that the rings cover.
#include <optional>

#include "render/Primitives.h"
#include "scene/DrawRecords.h"

namespace Tarquell {

// Whole pixels: a pixel is inside when its centre is, by the command's fill rule; a centre on
// a left or top edge is inside, on a right or bottom edge outside, so rings that share an edge
// never paint a pixel twice.
void fillPath(Canvas& canvas, const FillPathCommand& path, const PixelRect& visible);

// Smooth edges: each pixel blended at alpha x the area it covers. The area is exact where the
// winding number changes by one across an edge (rings that do not overlap within a pixel);
// inside overlaps the fill rule is applied to the summed signed area. Pixels covered whole get
// exactly the colour fillPath gives them.
void fillPathSmooth(Canvas& canvas, const FillPathCommand& path, const PixelRect& visible);

}  // namespace Tarquell
