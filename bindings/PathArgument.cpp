/*
 * Turns Python path arguments into the file-system bytes that open() would use, and tells a path
 * apart from a writable file object.
 */
#include "PathArgument.h"

namespace py = pybind11;

namespace Tarquell {

bool isPathArgument(py::handle value) {
  PyObject* o = value.ptr();
  return PyUnicode_Check(o) || PyBytes_Check(o) || py::hasattr(value, "__fspath__");
}

std::string pathArgument(py::handle value, std::string_view caller) {
  // PyOS_FSPath returns str and bytes unchanged, calls __fspath__ otherwise, and raises TypeError
  // for other types. A str is then encoded with the file-system encoding, so both forms end as
  // bytes.
  py::object path = py::reinterpret_steal<py::object>(PyOS_FSPath(value.ptr()));
  if (!path) throw py::error_already_set();
  if (PyUnicode_Check(path.ptr())) {
    path = py::reinterpret_steal<py::object>(PyUnicode_EncodeFSDefault(path.ptr()));
    if (!path) throw py::error_already_set();
  }
  char* data = nullptr;
  Py_ssize_t size = 0;
  if (PyBytes_AsStringAndSize(path.ptr(), &data, &size) != 0) throw py::error_already_set();
  std::string bytes(data, static_cast<std::size_t>(size));
  if (bytes.find('\0') != std::string::npos) {
    throw py::value_error(std::string(caller) + "() path must not contain a NUL character");
  }
  return bytes;
}

std::optional<std::string> outputPathArgument(py::handle target, std::string_view caller,
                                              std::string_view fileKind) {
  // The path test comes first, so an object that is both path-like and has write() is taken as a
  // path.
  if (isPathArgument(target)) return pathArgument(target, caller);
  if (!py::hasattr(target, "write")) {
    throw py::type_error(std::string(caller) + "() output must be a path (str, bytes or os.PathLike) or a " +
                         std::string(fileKind) + ", not " + Py_TYPE(target.ptr())->tp_name);
  }
  return std::nullopt;
}

}  // namespace Tarquell
