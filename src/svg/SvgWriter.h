#pragma once
// A vector backend beside the rasteriser: the same command list as an SVG document, with
// the shapes the pixel rules approximate and text as the font's own glyph outlines.
#include <string>

#include "scene/CommandList.h"
#include "text/StbTextEngine.h"

namespace Tarquell {

// Text layout and font errors pass through, as in renderCommandList.
std::string renderSvg(const CommandList& commands, const StbTextEngine& engine);

}  // namespace Tarquell
