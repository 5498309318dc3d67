#pragma once
#include <pybind11/pybind11.h>

#include "PyPlot.h"

namespace Tarquell {

// Plot.write_svg / writeSvg and Plot.to_svg / toSvg.
void registerSvgCalls(pybind11::class_<PyPlot>& plotClass);

}  // namespace Tarquell
