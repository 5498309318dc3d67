#pragma once
// Plot.with_data: attaching one column from a NumPy array or a Python sequence.
#include <pybind11/pybind11.h>

#include <string>

#include "PyPlot.h"

namespace Tarquell {

// Converts `data` once into storage owned or held by `plot`, then stores a view over it
// under `datasetField` ("dataset.field").
void attachColumn(PyPlot& plot, const std::string& datasetField, pybind11::handle data);

}  // namespace Tarquell
