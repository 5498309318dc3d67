#pragma once
// A command list drawn at another resolution: the canvas round(width * s) x round(height * s)
// with every coordinate, size, line and stroke width and font size multiplied by s.
#include <string_view>

#include "scene/CommandList.h"

namespace Tarquell {

// Throws std::invalid_argument, worded for `caller` (a Python method name), when the scale
// is not finite and > 0, the scaled canvas exceeds the figure pixel limit or is empty, or text
// would grow past the largest font size; all are
// checked before anything is allocated. Scale 1 returns an identical copy.
CommandList scaleCommands(const CommandList& commands, double scale, std::string_view caller);

}  // namespace Tarquell
