#pragma once
// pickle, copy.copy and copy.deepcopy of a Plot.
#include <pybind11/pybind11.h>

#include "PyPlot.h"

namespace Tarquell {

// Registers __getstate__/__setstate__, __copy__ and __deepcopy__.
void registerPlotPickle(pybind11::class_<PyPlot>& plotClass);

}  // namespace Tarquell
