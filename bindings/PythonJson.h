#pragma once
// Python values built in code as JSON values: templates given as dicts, and set() with lists
// and dicts.
#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <string_view>

#include "template/JsonText.h"

namespace Tarquell {

// Where a value sits, for messages: "<caller>() <what> at '<path>' ...".
struct PythonJsonPlace {
  std::string_view caller;  // "plot", "set"
  std::string_view what;    // "template value", "value"
  std::string path;         // the template path of the value; empty for a template's root
  std::string_view whole;   // the whole value, for the nesting message: "JSON template '<dict>'"
};

// Converts dicts and other mappings (str keys, in their order), lists and tuples, str, bool,
// int, float and None, and NumPy's integer, floating and bool scalars as the Python types they
// stand for. Anything else, a non-str key, NaN or infinity raises TypeError or ValueError naming
// the value's template path; nesting past the JSON depth limit raises RuntimeError.
rapidjson::Value pythonToJson(pybind11::handle value, JsonAllocator& allocator, const PythonJsonPlace& place);

// A Python int as a JSON integer (signed or unsigned 64-bit); nullopt, with no Python error set,
// when it lies outside both.
std::optional<rapidjson::Value> jsonInteger(PyObject* o);

// Whether `value` is a mapping (a dict or any collections.abc.Mapping).
bool isMapping(pybind11::handle value);

// The same value as compact JSON text.
std::string pythonToJsonText(pybind11::handle value, const PythonJsonPlace& place);

}  // namespace Tarquell
