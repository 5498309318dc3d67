#pragma once
// Dashed lines as the solid pieces they are drawn as; both the raster and the SVG draw
// those pieces, so they agree.
#include <span>
#include <vector>

#include "scene/CommandList.h"

namespace Tarquell {

// Appends the "on" pieces of `line` for a pattern of on/off lengths in pixels (an even
// count, not all 0), measured from the line's first point and carried over its corners.
// An empty pattern appends the line as it is.
void appendDashed(PolylineCommand&& line, std::span<const float> dash, std::vector<DrawCommand>& out);

}  // namespace Tarquell
