/*
 * Calls a Python file object's write() once and turns its return value into success or a Python
 * error.
 */
#include "FileObjectWrite.h"

#include <string>

namespace py = pybind11;

namespace Tarquell {

void writeWholeToFileObject(py::handle file, const py::object& data, std::size_t expected, const char* caller,
                            const char* unit) {
  py::object written = file.attr("write")(data);
  if (written.is_none()) return;
  if (!PyLong_Check(written.ptr())) {
    throw py::type_error(std::string(caller) + "() file object's write() returned " +
                         std::string(Py_TYPE(written.ptr())->tp_name) + ", not the number of bytes written");
  }
  // A count too large for long long is reported through overflow rather than as an error, so the
  // message uses its Python text, as in "wrote 100000000000000000000 of 42 bytes".
  int overflow = 0;
  const long long count = PyLong_AsLongLongAndOverflow(written.ptr(), &overflow);
  if (count == -1 && PyErr_Occurred()) throw py::error_already_set();
  if (overflow != 0 || count != static_cast<long long>(expected)) {
    const std::string reported = overflow != 0 ? py::str(written).cast<std::string>() : std::to_string(count);
    PyErr_Format(PyExc_OSError, "%s() file object wrote %s of %zu %s", caller, reported.c_str(), expected, unit);
    throw py::error_already_set();
  }
}

}  // namespace Tarquell
