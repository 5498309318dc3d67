#include "Warnings.h"

namespace py = pybind11;

namespace Tarquell {

namespace {
PyObject* warningCategory = nullptr;  // owned by the module, which lives as long as the process
}

void registerWarnings(py::module_& m) {
  warningCategory = PyErr_NewExceptionWithDoc("_tarquell.TarquellWarning",
                                              "Warnings of the library, such as output written in a format "
                                              "its file name does not suggest.",
                                              PyExc_UserWarning, nullptr);
  if (warningCategory == nullptr) throw py::error_already_set();
  m.add_object("TarquellWarning", py::handle(warningCategory));
}

void warnUser(const std::string& message) {
  if (PyErr_WarnEx(warningCategory ? warningCategory : PyExc_UserWarning, message.c_str(), 1) != 0)
    throw py::error_already_set();
}

}  // namespace Tarquell
