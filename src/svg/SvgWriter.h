#pragma once
// A vector backend beside the rasteriser: the same command list as an SVG document, with
// the shapes the pixel rules approximate and text as the font's own glyph outlines.
#include <string>

#include "scene/CommandList.h"
#include "scene/WorkBudget.h"
#include "text/StbTextEngine.h"

namespace Tarquell {

// Text layout and font errors pass through, as in renderCommandList. Ids of the document
// (glyph paths, clips) carry a prefix made from its content, so that documents placed in one
// page do not clash and the same figure still gives the same bytes.
std::string renderSvg(const CommandList& commands, const StbTextEngine& engine, WorkBudget* budget = nullptr);

}  // namespace Tarquell
