#pragma once
// The resolution scale and smoothing of the raster outputs.
#include <optional>

#include "render/CpuRenderer.h"
#include "scene/CommandList.h"
#include "scene/WorkBudget.h"

namespace Tarquell {

struct RasterOptions {
  double scale = 1.0;      // canvas and everything on it multiplied; 1 draws the list as it is
  // Exact-area edges for rects, lines and markers; unset: the template's figure.antialias.
  std::optional<bool> antialias;
};

// The canvas of a command list with the options; a bad scale is a ValueError worded for
// `caller`, raised before any canvas is allocated. The pixels drawn are charged to `budget`.
Canvas renderWithOptions(const CommandList& list, const StbTextEngine& engine, const RasterOptions& options,
                         const char* caller, WorkBudget* budget = nullptr);

}  // namespace Tarquell
