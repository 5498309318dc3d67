#pragma once
// Texts of a command list with characters that no registered font can draw (they would show
// as the missing-glyph box).
#include <string>
#include <vector>

#include "scene/CommandList.h"
#include "text/ITextEngine.h"

namespace Tarquell {

// One message per distinct text, in command order:
// "text 'Done ✓' has characters missing from every registered font: '✓' (U+2713)".
std::vector<std::string> findMissingGlyphs(const CommandList& list, const ITextEngine& engine);

}  // namespace Tarquell
