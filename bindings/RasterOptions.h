#pragma once
// The resolution scale and smoothing of the raster outputs.
#include "render/CpuRenderer.h"
#include "scene/CommandList.h"

namespace Tarquell {

// The canvas of a command list at `scale` (checked, worded for `caller`), smoothed or not.
Canvas renderWithOptions(const CommandList& list, const StbTextEngine& engine, double scale, bool antialias,
                         const char* caller);

}  // namespace Tarquell
