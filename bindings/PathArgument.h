#pragma once
// Paths as Python's own open() takes them.
#include <pybind11/pybind11.h>

#include <string>
#include <string_view>

namespace Tarquell {

// True for str, bytes and os.PathLike objects.
bool isPathArgument(pybind11::handle value);

// The file-system bytes of a str (encoded as os.fsencode does), bytes or os.PathLike. A NUL
// would make the system use a shorter name than the one given, so it is a ValueError
// "<caller>() path must not contain a NUL character"; other types raise os.fspath's TypeError.
std::string pathArgument(pybind11::handle value, std::string_view caller);

}  // namespace Tarquell
