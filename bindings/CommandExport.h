#pragma once
#include <pybind11/pybind11.h>

#include "scene/CommandList.h"

namespace Tarquell {

// The figure as plain Python data: {"width", "height", "background", "commands": [...]}.
pybind11::dict exportCommandList(const CommandList& list);

}  // namespace Tarquell
