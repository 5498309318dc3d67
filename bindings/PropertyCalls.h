#pragma once
// Plot.set and Plot.set_json_raw.
#include <pybind11/pybind11.h>

#include <string>

#include "PyPlot.h"

namespace Tarquell {

// Converts a bool, int (signed or unsigned 64-bit; OverflowError beyond), float or str and writes it at `property`.
void setPropertyValue(PyPlot& plot, const std::string& property, pybind11::handle value);

// Parses `json` as one JSON value of any type and writes it at `property`.
void setPropertyJson(PyPlot& plot, const std::string& property, const std::string& json);

}  // namespace Tarquell
