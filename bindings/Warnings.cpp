/*
 * Creates the module's TarquellWarning category and raises collected render messages through it.
 * registerWarningCategory must run first, because emitWarnings hands this process-wide category
 * pointer to PyErr_WarnEx for every message.
 */
#include "Warnings.h"

namespace py = pybind11;

namespace Tarquell {
namespace {

PyObject* category = nullptr;  // owned by the module for the life of the process

}  // namespace

void registerWarningCategory(py::module_& module) {
  category = PyErr_NewExceptionWithDoc(
      "_tarquell.TarquellWarning",
      "A mistake that does not stop a render: an unknown template key, a column nothing uses, a layer left without "
      "data, text no font can draw.",
      PyExc_UserWarning, nullptr);
  if (category == nullptr) throw py::error_already_set();
  module.add_object("TarquellWarning", py::handle(category));
}

void emitWarnings(const std::vector<std::string>& messages) {
  for (const std::string& message : messages) {
    // The replace handler turns bytes that are not UTF-8 into U+FFFD instead of failing, so any
    // collected message can still be raised.
    py::str text = py::reinterpret_steal<py::str>(
        PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "replace"));
    if (!text) throw py::error_already_set();
    if (PyErr_WarnEx(category, PyUnicode_AsUTF8(text.ptr()), 1) != 0) throw py::error_already_set();
  }
}

}  // namespace Tarquell
