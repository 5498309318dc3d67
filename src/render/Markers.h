#pragma once
#include <optional>

#include "render/Primitives.h"
#include "scene/DrawRecords.h"

namespace Tarquell {

// Draws the markers of a batch in position order. Throws std::runtime_error
// "CpuRenderer::drawMarkers: ..." when fills or sizes are empty or of the wrong length.
void drawMarkers(Canvas& canvas, const MarkerBatch& batch, const std::optional<PixelRect>& clip);

}  // namespace Tarquell
