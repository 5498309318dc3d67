#pragma once
// CPU rasterisation of a command list into an RGBA canvas.
#include <cstdint>
#include <vector>

#include "scene/CommandList.h"
#include "scene/WorkBudget.h"
#include "text/StbTextEngine.h"

namespace Tarquell {

struct Canvas {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> pixels;  // RGBA, straight alpha, rows top to bottom
};

struct RenderOptions {
  bool antialias = false;  // smooth edges for rects, polylines, markers (render/Antialias.h) and filled paths
  WorkBudget* budget = nullptr;  // charged with the pixels each primitive covers and the glyphs drawn
  // Units per pixel for what the caller does with the canvas afterwards (encoding it), charged
  // with the background, so a canvas too large to write out is refused before any drawing.
  std::uint64_t outputWorkPerPixel = 0;
};

Canvas renderCommandList(const CommandList& commands, const StbTextEngine& engine, const RenderOptions& options = {});

}  // namespace Tarquell
