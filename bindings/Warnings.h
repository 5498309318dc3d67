#pragma once
// The warning category of the module and the raising of collected warnings.
#include <pybind11/pybind11.h>

#include <string>
#include <vector>

namespace Tarquell {

// Adds _tarquell.TarquellWarning, a subclass of UserWarning.
void registerWarningCategory(pybind11::module_& module);

// Raises each message as a TarquellWarning attributed to the caller's line. A filter that
// turns warnings into errors makes this throw that error.
void emitWarnings(const std::vector<std::string>& messages);

}  // namespace Tarquell
