#pragma once
// Writing a whole document to a Python file object with one write() call.
#include <pybind11/pybind11.h>

#include <cstddef>

namespace Tarquell {

// Calls file.write(data) once. Only None or exactly `expected` (bytes for a binary stream,
// characters for a text stream) counts as written: any other count raises OSError, a result
// that is not an int raises TypeError, so a short write is never reported as success.
void writeWholeToFileObject(pybind11::handle file, const pybind11::object& data, std::size_t expected,
                            const char* caller, const char* unit = "bytes");

}  // namespace Tarquell
