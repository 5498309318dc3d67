#include "PropertyCalls.h"

#include <cstdint>

#include "template/PropertyPath.h"

namespace py = pybind11;

namespace Tarquell {
namespace {

rapidjson::Value toJsonValue(py::handle value, JsonAllocator& allocator) {
  PyObject* o = value.ptr();
  if (o == Py_None) throw py::type_error("set() does not accept None; use set_json_raw(property, \"null\")");
  if (PyBool_Check(o)) return rapidjson::Value(o == Py_True);
  // Outside the signed 32-bit range the library's cast error (RuntimeError) is raised.
  if (PyLong_Check(o)) return rapidjson::Value(value.cast<std::int32_t>());
  if (PyFloat_Check(o)) return rapidjson::Value(PyFloat_AS_DOUBLE(o));  // stays a double even when integral
  if (PyUnicode_Check(o)) {
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(o, &size);
    if (text == nullptr) throw py::error_already_set();
    return rapidjson::Value(text, static_cast<rapidjson::SizeType>(size), allocator);
  }
  throw py::type_error("set() value must be bool, int, float, or str");
}

}  // namespace

void setPropertyValue(PyPlot& plot, const std::string& property, py::handle value) {
  // The value is classified before the property is looked at.
  rapidjson::Value json = toJsonValue(value, plot.document.GetAllocator());
  setProperty(plot.document, property, std::move(json));
}

void setPropertyJson(PyPlot& plot, const std::string& property, const std::string& json) {
  setJsonRaw(plot.document, property, json);
}

}  // namespace Tarquell
