#include "DataIngestion.h"

#include <pybind11/numpy.h>

#include <string>
#include <vector>

namespace py = pybind11;

namespace Tarquell {
namespace {

bool isNumpyArray(PyObject* o) {
  // Only an already imported NumPy can have made an array; this keeps list-only callers
  // from paying for importing it.
  PyObject* numpy = PyImport_GetModule(py::str("numpy").ptr());
  if (numpy == nullptr) {
    if (PyErr_Occurred()) throw py::error_already_set();
    return false;
  }
  Py_DECREF(numpy);
  return py::isinstance<py::array>(o);
}

void attachArray(PyPlot& plot, const std::string& datasetField, py::handle data) {
  // C_CONTIGUOUS | FORCECAST | ENSUREARRAY: a C-contiguous float64 ndarray comes back as
  // itself, anything else as a converted array.
  auto converted = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(data);
  if (!converted) throw py::type_error("with_data() NumPy arrays must contain numeric data");
  const py::buffer_info buffer = converted.request();
  if (buffer.ndim != 1) throw py::value_error("with_data() NumPy arrays must be 1D");
  plot.heldArrays.push_back(converted);  // keeps the buffer alive for the life of the Plot
  withData(plot.datasets, datasetField, static_cast<const double*>(buffer.ptr),
           static_cast<std::size_t>(buffer.shape[0]));
}

// Borrowed items of an exact list or tuple: no Python code runs while they are read.
struct FastItems {
  PyObject** items;
  py::handle at(Py_ssize_t i) const { return items[i]; }
};

// Any other sequence: its own item access, which may run Python code and raise.
struct GenericItems {
  PyObject* sequence;
  py::object at(Py_ssize_t i) const {
    PyObject* item = PySequence_GetItem(sequence, i);
    if (item == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(item);
  }
};

void appendNumber(std::vector<double>& column, py::handle item) {
  PyObject* o = item.ptr();
  if (PyFloat_Check(o)) {
    column.push_back(PyFloat_AS_DOUBLE(o));
  } else if (PyLong_Check(o) && !PyBool_Check(o)) {
    const double value = PyLong_AsDouble(o);
    if (value == -1.0 && PyErr_Occurred()) {
      PyErr_Clear();
      throw py::cast_error("Unable to cast Python instance of type " +
                           py::repr(py::type::handle_of(item)).cast<std::string>() + " to C++ type 'double'");
    }
    column.push_back(value);
  } else {
    throw py::type_error("numeric data sequences cannot contain non-numeric values");
  }
}

void appendString(std::vector<std::string>& column, py::handle item) {
  if (!PyUnicode_Check(item.ptr())) throw py::type_error("string data sequences cannot contain non-string values");
  Py_ssize_t length = 0;
  const char* text = PyUnicode_AsUTF8AndSize(item.ptr(), &length);
  if (text == nullptr) throw py::error_already_set();
  column.emplace_back(text, static_cast<std::size_t>(length));
}

// Converts every element, the already fetched first one included, so that a sequence's
// item access runs once per index.
template <class T, class Items, class Append>
std::vector<T> convertAll(const Items& items, Py_ssize_t size, py::handle first, Append append) {
  std::vector<T> column;
  column.reserve(static_cast<std::size_t>(size));
  append(column, first);
  for (Py_ssize_t i = 1; i < size; ++i) append(column, items.at(i));
  return column;
}

template <class Items>
void attachSequence(PyPlot& plot, const std::string& datasetField, const Items& items, Py_ssize_t size) {
  if (size == 0) {
    const std::vector<double>& column = plot.numericColumns.emplace_back();
    withData(plot.datasets, datasetField, column.data(), 0);
    return;
  }
  // The first element decides the column's kind.
  const auto firstItem = items.at(0);
  PyObject* first = firstItem.ptr();
  if (PyUnicode_Check(first)) {
    // Moving the vector into the deque keeps its buffer where the view points.
    const std::vector<std::string>& column = plot.stringColumns.emplace_back(
        convertAll<std::string>(items, size, firstItem, [](auto& c, py::handle h) { appendString(c, h); }));
    withData(plot.datasets, datasetField, column.data(), column.size());
  } else if (PyBool_Check(first)) {
    throw py::type_error("with_data() boolean sequences are not supported yet");
  } else if (PyLong_Check(first) || PyFloat_Check(first)) {
    const std::vector<double>& column = plot.numericColumns.emplace_back(
        convertAll<double>(items, size, firstItem, [](auto& c, py::handle h) { appendNumber(c, h); }));
    withData(plot.datasets, datasetField, column.data(), column.size());
  } else {
    throw py::type_error("with_data() sequence items must be numbers or strings");
  }
}

}  // namespace

void attachColumn(PyPlot& plot, const std::string& datasetField, py::handle data) {
  PyObject* o = data.ptr();
  if (isNumpyArray(o)) {
    attachArray(plot, datasetField, data);
    return;
  }
  if (!PySequence_Check(o) || PyUnicode_Check(o)) {
    throw py::type_error("with_data() expects a 1D sequence or NumPy array");
  }
  const Py_ssize_t size = PySequence_Size(o);
  if (size < 0) throw py::error_already_set();
  if (PyList_CheckExact(o) || PyTuple_CheckExact(o)) {
    attachSequence(plot, datasetField, FastItems{PySequence_Fast_ITEMS(o)}, size);
  } else {
    attachSequence(plot, datasetField, GenericItems{o}, size);
  }
}

}  // namespace Tarquell
