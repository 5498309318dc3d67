#pragma once
// Paths as Python's own open() takes them.
#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <string_view>

namespace Tarquell {

// True for str, bytes and os.PathLike objects.
bool isPathArgument(pybind11::handle value);

// The file-system bytes of a str (encoded as os.fsencode does), bytes or os.PathLike. A NUL
// would make the system use a shorter name than the one given, so it is a ValueError
// "<caller>() path must not contain a NUL character"; other types raise os.fspath's TypeError.
std::string pathArgument(pybind11::handle value, std::string_view caller);

// An output target: the path when `target` is one, nothing for an object with write(), and a
// TypeError "<caller>() output must be a path (str, bytes or os.PathLike) or a <fileKind>, not
// <type>" for anything else. Checked before anything is rendered or written.
std::optional<std::string> outputPathArgument(pybind11::handle target, std::string_view caller,
                                              std::string_view fileKind);

}  // namespace Tarquell
