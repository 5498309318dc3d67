#pragma once
#include <pybind11/pybind11.h>

#include <string>

#include "PyPlot.h"

namespace Tarquell {

// Replaces the Plot's text engine; a failure leaves the Plot without one.
void setDefaultFont(PyPlot& plot, const std::string& fontPath);
pybind11::dict getCommands(PyPlot& plot);
void writePngFile(PyPlot& plot, const std::string& outputPath, double scale = 1.0, bool antialias = false);

}  // namespace Tarquell
