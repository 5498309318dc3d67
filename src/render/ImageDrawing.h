#pragma once
// The image command: a grid of colours, nearest-neighbour, each pixel blended once.
#include <optional>

#include "render/Primitives.h"
#include "scene/DrawRecords.h"

namespace Tarquell {

void drawImage(Canvas& canvas, const ImageCommand& image, const std::optional<PixelRect>& clip);

}  // namespace Tarquell
