#include <pybind11/pybind11.h>

namespace py = pybind11;

PYBIND11_MODULE(_tarquell, m, py::multiple_interpreters::not_supported()) {
  m.doc() = "Python bindings for Tarquell";
}
