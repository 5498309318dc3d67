#pragma once
// Module functions that describe the template format.
#include <pybind11/pybind11.h>

namespace Tarquell {

void registerSchemaCalls(pybind11::module_& m);

}  // namespace Tarquell
