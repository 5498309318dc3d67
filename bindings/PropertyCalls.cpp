/*
 * Converts a Python value passed to Plot.set into a JSON value and writes it into the Plot's
 * document at a property path. Lists, tuples and mappings are turned into JSON text and written
 * the way set_json_raw writes them. Every other value is first unwrapped from a NumPy scalar by
 * plainScalar, then classified by toJsonValue and handed to setProperty.
 */
#include "PropertyCalls.h"

#include <cstdint>

#include "PythonJson.h"
#include "template/PropertyPath.h"

namespace py = pybind11;

namespace Tarquell {
namespace {

rapidjson::Value toJsonInteger(PyObject* o, const std::string& property) {
  // 2**63 is too big for int64 but still fits uint64. 2**64 fits neither, so here it raises
  // OverflowError naming the property, where inside a list it would become a double.
  if (std::optional<rapidjson::Value> exact = jsonInteger(o)) return std::move(*exact);
  PyErr_Format(PyExc_OverflowError, "set() integer for '%s' is outside the 64-bit range", property.c_str());
  throw py::error_already_set();
}

rapidjson::Value toJsonValue(py::handle value, const std::string& property, JsonAllocator& allocator) {
  PyObject* o = value.ptr();
  if (o == Py_None) throw py::type_error("set() does not accept None; use set_json_raw(property, \"null\")");
  // Bool is tested before int because Python's bool is a subclass of int, so True would otherwise
  // become the integer 1.
  if (PyBool_Check(o)) return rapidjson::Value(o == Py_True);
  if (PyLong_Check(o)) return toJsonInteger(o, property);
  if (PyFloat_Check(o)) return rapidjson::Value(PyFloat_AS_DOUBLE(o));  // stays a double even when integral
  if (PyUnicode_Check(o)) {
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(o, &size);
    if (text == nullptr) throw py::error_already_set();
    return rapidjson::Value(text, static_cast<rapidjson::SizeType>(size), allocator);
  }
  throw py::type_error("set() value must be bool, int, float, or str");
}

// NumPy's bool, integer and floating scalars stand for the Python values they hold.
py::object plainScalar(py::handle value) {
  // PyImport_GetModule returns a new reference, or null with no error while NumPy is not imported;
  // reinterpret_steal below takes ownership of that reference.
  PyObject* module = PyImport_GetModule(py::str("numpy").ptr());  // not imported: not a NumPy scalar
  if (module == nullptr) {
    if (PyErr_Occurred()) throw py::error_already_set();
    return py::reinterpret_borrow<py::object>(value);
  }
  const py::object numpy = py::reinterpret_steal<py::object>(module);
  if (!py::isinstance(value, numpy.attr("generic"))) return py::reinterpret_borrow<py::object>(value);
  const char kind = value.attr("dtype").attr("kind").cast<std::string>().front();
  // Kinds b, i, u and f become a Python bool, int or float through item(). Any other NumPy scalar
  // comes back unchanged, so toJsonValue rejects it with its TypeError.
  if (kind == 'b' || kind == 'i' || kind == 'u' || kind == 'f') return value.attr("item")();
  return py::reinterpret_borrow<py::object>(value);
}

}  // namespace

void setPropertyValue(PyPlot& plot, const std::string& property, py::handle value) {
  // Lists, tuples and dicts are set as set_json_raw sets their JSON text.
  if (PyList_Check(value.ptr()) || PyTuple_Check(value.ptr()) || isMapping(value)) {
    const std::string json = pythonToJsonText(value, PythonJsonPlace{"set", "value", property, "value"});
    setJsonRaw(plot.document, property, json);
    return;
  }
  // The value is classified before the property is looked at.
  rapidjson::Value json = toJsonValue(plainScalar(value), property, plot.document.GetAllocator());
  setProperty(plot.document, property, std::move(json));
}

void setPropertyJson(PyPlot& plot, const std::string& property, const std::string& json) {
  setJsonRaw(plot.document, property, json);
}

}  // namespace Tarquell
