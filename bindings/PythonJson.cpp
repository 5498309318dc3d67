/*
 * Converts a Python value into a rapidjson value by recursive descent, allocating strings and
 * containers from the caller's allocator. Converter carries one path string that each array and
 * object extends before a child and cuts back after it, so every error message names the failing
 * element. Depth is checked only when entering a container. pythonToJsonText converts into a
 * scratch document and writes compact text. jsonInteger and isMapping are shared with
 * PropertyCalls.
 */
#include "PythonJson.h"

#include <cmath>
#include <cstdint>

#include "template/JsonLimits.h"
#include "template/MessageText.h"

namespace py = pybind11;

namespace Tarquell {
namespace {

class Converter {
 public:
  Converter(JsonAllocator& allocator, const PythonJsonPlace& place) : allocator_(allocator), place_(place) {}

  // Bool is tested before int because bool is an int subclass. NumPy scalars are tested before
  // containers.
  rapidjson::Value convert(py::handle value, std::string& path, std::size_t depth) {
    PyObject* o = value.ptr();
    if (o == Py_None) return rapidjson::Value();
    if (PyBool_Check(o)) return rapidjson::Value(o == Py_True);
    if (PyLong_Check(o)) return integer(o);
    if (PyFloat_Check(o)) return number(PyFloat_AS_DOUBLE(o), path);
    if (PyUnicode_Check(o)) return text(o);
    if (isNumpyScalar(o)) return numpyScalar(value, path, depth);
    if (PyList_Check(o) || PyTuple_Check(o)) return array(value, path, depth);
    if (isMapping(value)) return object(value, path, depth);
    throw py::type_error(where(path) + " has type '" + std::string(Py_TYPE(o)->tp_name) +
                         "', which JSON cannot represent");
  }

 private:
  std::string where(const std::string& path) const {
    return std::string(place_.caller) + "() " + std::string(place_.what) + " at " +
           (path.empty() ? std::string("the root") : quotedForMessage(path));
  }

  void enter(std::size_t depth, const std::string& path) const {
    // The root container enters at depth 0, and each child container at one more. Scalars never
    // call enter, so only containers count toward kMaxJsonDepth.
    if (depth >= kMaxJsonDepth) {
      throw std::runtime_error(std::string(place_.caller) + ": " + std::string(place_.whole) + " is nested deeper than " +
                               std::to_string(kMaxJsonDepth) + " levels at " + quotedForMessage(path));
    }
  }

  // Integers beyond 64 bits become doubles, as they do when a JSON file is parsed.
  rapidjson::Value integer(PyObject* o) {
    if (std::optional<rapidjson::Value> exact = jsonInteger(o)) return std::move(*exact);
    // An int beyond both 64-bit ranges becomes the nearest double; 2**70 gives
    // 1.1805916207174113e21. An int too large even for a double leaves a Python OverflowError,
    // rethrown here.
    const double approximate = PyLong_AsDouble(o);
    if (approximate == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    return rapidjson::Value(approximate);
  }

  rapidjson::Value number(double value, const std::string& path) const {
    if (!std::isfinite(value)) {
      throw py::value_error(where(path) + " is " + py::repr(py::float_(value)).cast<std::string>() +
                            ", which JSON cannot represent");
    }
    return rapidjson::Value(value);
  }

  rapidjson::Value text(PyObject* o) {
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(o, &size);
    if (data == nullptr) throw py::error_already_set();
    return rapidjson::Value(data, static_cast<rapidjson::SizeType>(size), allocator_);
  }

  bool isNumpyScalar(PyObject* o) {
    if (!numpyLoaded_) {
      // Looked up once per conversion and only if NumPy is already imported. When it is not,
      // generic_ stays empty and no value counts as a NumPy scalar.
      numpyLoaded_ = true;
      PyObject* module = PyImport_GetModule(py::str("numpy").ptr());  // never imported for this
      if (module == nullptr) {
        if (PyErr_Occurred()) throw py::error_already_set();
      } else {
        generic_ = py::reinterpret_steal<py::object>(module).attr("generic");
      }
    }
    return generic_ && PyObject_IsInstance(o, generic_.ptr()) == 1;
  }

  // A NumPy bool, integer or floating scalar as its Python value; other scalars are refused.
  rapidjson::Value numpyScalar(py::handle value, std::string& path, std::size_t depth) {
    const char kind = value.attr("dtype").attr("kind").cast<std::string>().front();
    // item() yields a plain Python value, converted at the same path and depth, so a NumPy NaN is
    // refused like a float NaN.
    if (kind == 'b' || kind == 'i' || kind == 'u' || kind == 'f') return convert(value.attr("item")(), path, depth);
    throw py::type_error(where(path) + " has type '" + std::string(Py_TYPE(value.ptr())->tp_name) +
                         "', which JSON cannot represent");
  }

  rapidjson::Value array(py::handle value, std::string& path, std::size_t depth) {
    enter(depth, path);
    const py::sequence items = py::reinterpret_borrow<py::sequence>(value);
    rapidjson::Value out(rapidjson::kArrayType);
    const std::size_t base = path.size();
    for (std::size_t i = 0; i < static_cast<std::size_t>(items.size()); ++i) {
      // Paths grow in place; index 2 under key "a" gives "a[2]", and resize(base) restores "a"
      // before the next item.
      path += "[" + std::to_string(i) + "]";
      out.PushBack(convert(items[i], path, depth + 1), allocator_);
      path.resize(base);
    }
    return out;
  }

  rapidjson::Value object(py::handle value, std::string& path, std::size_t depth) {
    enter(depth, path);
    rapidjson::Value out(rapidjson::kObjectType);
    const std::size_t base = path.size();
    for (py::handle item : value.attr("items")()) {
      const py::tuple pair = py::reinterpret_borrow<py::tuple>(item);
      const py::handle key = pair[0];
      if (!PyUnicode_Check(key.ptr())) {
        throw py::type_error(where(path) + " has a key of type '" + std::string(Py_TYPE(key.ptr())->tp_name) +
                             "'; JSON keys are str");
      }
      rapidjson::Value name = text(key.ptr());
      // Members join with "." except at the root; key "x" inside "a[2]" gives "a[2].x".
      if (!path.empty()) path += ".";
      path += std::string(name.GetString(), name.GetStringLength());
      rapidjson::Value member = convert(pair[1], path, depth + 1);
      path.resize(base);
      out.AddMember(name, member, allocator_);
    }
    return out;
  }

  JsonAllocator& allocator_;
  const PythonJsonPlace& place_;
  bool numpyLoaded_ = false;
  py::object generic_;
};

}  // namespace

std::optional<rapidjson::Value> jsonInteger(PyObject* o) {
  int overflow = 0;
  const long long value = PyLong_AsLongLongAndOverflow(o, &overflow);
  if (overflow == 0) {
    if (value == -1 && PyErr_Occurred()) throw py::error_already_set();
    return rapidjson::Value(static_cast<std::int64_t>(value));
  }
  // A positive overflow may still fit uint64; a negative one never does. A failed unsigned read
  // clears its error so nullopt leaves none set.
  if (overflow > 0) {
    const unsigned long long big = PyLong_AsUnsignedLongLong(o);
    if (!(big == static_cast<unsigned long long>(-1) && PyErr_Occurred())) return rapidjson::Value(static_cast<std::uint64_t>(big));
    PyErr_Clear();
  }
  return std::nullopt;
}

bool isMapping(py::handle value) {
  if (PyDict_Check(value.ptr())) return true;
  // Dict is accepted without an import. Sequences are excluded, because lists and tuples also pass
  // PyMapping_Check.
  if (!PyMapping_Check(value.ptr()) || PySequence_Check(value.ptr())) return false;
  return py::isinstance(value, py::module_::import("collections.abc").attr("Mapping"));
}

rapidjson::Value pythonToJson(py::handle value, JsonAllocator& allocator, const PythonJsonPlace& place) {
  std::string path = place.path;
  return Converter(allocator, place).convert(value, path, 0);
}

std::string pythonToJsonText(py::handle value, const PythonJsonPlace& place) {
  TemplateDocument scratch;
  const rapidjson::Value json = pythonToJson(value, scratch.GetAllocator(), place);
  return writeJson(json, false, place.caller);
}

}  // namespace Tarquell
