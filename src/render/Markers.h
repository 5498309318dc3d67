#pragma once
#include <optional>

#include "render/Primitives.h"
#include "scene/DrawRecords.h"
#include "scene/WorkBudget.h"

namespace Tarquell {

// Draws the markers of a batch in position order. Throws std::runtime_error
// "CpuRenderer::drawMarkers: ..." when fills or sizes are empty or of the wrong length. With a
// budget, each marker is charged 1 and the visible pixels of its box as it is drawn; markers
// drawn as one repeated fill are charged that fill once.
void drawMarkers(Canvas& canvas, const MarkerBatch& batch, const std::optional<PixelRect>& clip,
                 WorkBudget* budget = nullptr);

}  // namespace Tarquell
