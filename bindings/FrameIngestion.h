#pragma once
// Plot.with_dataset: every field of one dataset's schema from the columns of a frame.
#include <pybind11/pybind11.h>

#include "PyPlot.h"

namespace Tarquell {

// Registers with_dataset and its alias withDataset.
void registerFrameIngestion(pybind11::class_<PyPlot>& plotClass);

}  // namespace Tarquell
