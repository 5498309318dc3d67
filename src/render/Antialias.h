#pragma once
// Opt-in smooth edges: rectangles, polylines and markers drawn as their exact shapes
// (scene/ShapeGeometry.h), each pixel blended with the rule at coverage x alpha. Whole
// pixels a shape covers get exactly the colour the whole-pixel rule gives them.
#include <optional>

#include "render/Primitives.h"
#include "scene/CommandList.h"

namespace Tarquell {

// Draws rect, polyline and markers commands and returns true; false for the others,
// which draw as without anti-aliasing.
bool drawAntialiased(Canvas& canvas, const DrawCommand& command, const std::optional<PixelRect>& clip);

}  // namespace Tarquell
