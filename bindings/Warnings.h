#pragma once
#include <pybind11/pybind11.h>

#include <string>

namespace Tarquell {

// Creates _tarquell.TarquellWarning (a UserWarning), the category of the library's warnings.
void registerWarnings(pybind11::module_& m);

// Issues a TarquellWarning attributed to the caller's line; raises when warnings are errors.
void warnUser(const std::string& message);

}  // namespace Tarquell
