#pragma once
#include <pybind11/pybind11.h>

#include <string>

#include "PyPlot.h"

namespace Tarquell {

// Replaces the Plot's text engine; a failure leaves the Plot without one.
void setDefaultFont(PyPlot& plot, const std::string& fontPath);

// The renders. Each holds the Plot's lock and runs the pipeline and the PNG encoder without the
// GIL; the warnings it finds are raised before it returns.
pybind11::dict getCommands(PyPlot& plot);
// `target`: a path (str, bytes, os.PathLike) or a binary file object with write().
void writePngTo(PyPlot& plot, pybind11::handle target);
pybind11::bytes toPng(PyPlot& plot);
// Jupyter's inline image: None while the Plot has no default font.
pybind11::object reprPng(PyPlot& plot);

}  // namespace Tarquell
