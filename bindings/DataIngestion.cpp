#include "DataIngestion.h"

#include <pybind11/numpy.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ArrowColumn.h"
#include "DatetimeColumn.h"
#include "template/MessageText.h"

namespace py = pybind11;

namespace Tarquell {
namespace {

// A module that is not imported yet cannot have made the object at hand, so looking it up
// instead of importing it keeps callers of other kinds from paying for the import.
py::object importedModule(const char* name) {
  PyObject* module = PyImport_GetModule(py::str(name).ptr());
  if (module == nullptr) {
    if (PyErr_Occurred()) throw py::error_already_set();
    return py::object();
  }
  return py::reinterpret_steal<py::object>(module);
}

bool isNumpyArray(PyObject* o) { return importedModule("numpy") && py::isinstance<py::array>(o); }

std::string prefixed(const ColumnContext& context, const char* text) {
  return std::string(context.caller) + "() " + text;
}

char dtypeKind(const py::array& array) { return array.dtype().kind(); }

void refuseDurations(char kind, const ColumnContext& context) {
  if (kind == 'm') throwDurationsRefused(context);
}

bool isMaskedArray(py::handle data) {
  const py::object ma = importedModule("numpy.ma");
  return ma && py::isinstance(data, ma.attr("MaskedArray"));
}

// Masked elements are never drawn: the first one is reported as a missing value.
void refuseMasked(py::handle data, const ColumnContext& context) {
  if (!isMaskedArray(data)) return;
  const py::object ma = importedModule("numpy.ma");
  const py::array hits = py::module_::import("numpy").attr("flatnonzero")(ma.attr("getmaskarray")(data));
  if (hits.size() > 0) throwMissingValue(context, hits.attr("item")(0).cast<std::uint64_t>());
}

// The column's own copy of a held array's numbers, the array released.
void takeOwnCopy(HeldColumn& column) {
  if (!column.array) return;
  const auto array = py::reinterpret_borrow<py::array>(column.array);
  column.numbers.resize(static_cast<std::size_t>(array.size()));
  if (!column.numbers.empty()) std::memcpy(column.numbers.data(), array.data(), column.numbers.size() * sizeof(double));
  column.array = py::object();
}

HeldColumn holdFloat64(py::handle data, const ColumnContext& context) {
  // C_CONTIGUOUS | FORCECAST | ENSUREARRAY: a C-contiguous float64 ndarray comes back as
  // itself, anything else as a converted array.
  auto converted = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(data);
  if (!converted) throw py::type_error(prefixed(context, "NumPy arrays must contain numeric data"));
  if (converted.ndim() != 1) throw py::value_error(prefixed(context, "NumPy arrays must be 1D"));
  HeldColumn column;
  const bool aligned = (converted.flags() & py::detail::npy_api::NPY_ARRAY_ALIGNED_) != 0;
  column.array = std::move(converted);
  // Doubles are read in place only where they are aligned; a misaligned array is copied once.
  if (!aligned) takeOwnCopy(column);
  return column;
}

HeldColumn fromLibraryArray(const py::array& array, const ColumnContext& context);

// An object array whose first item is a text holds texts (or is refused item by item).
bool holdsTexts(const py::array& array) {
  return array.ndim() == 1 && array.size() > 0 && py::isinstance<py::str>(array.attr("item")(0));
}

HeldColumn fromNumpyArray(py::handle data, const ColumnContext& context) {
  const auto array = py::reinterpret_borrow<py::array>(data);
  const char kind = dtypeKind(array);
  refuseDurations(kind, context);
  if (kind == 'M') {
    refuseMasked(data, context);
    return fromDatetimeArray(array, context);
  }
  // Texts (the categories of a band axis) as str arrays or object arrays of str; str arrays that
  // NumPy can cast to numbers stay numbers, as they always were.
  if (kind == 'U' || (kind == 'O' && holdsTexts(array))) {
    if (context.keepMissing && isMaskedArray(data)) {
      // Masked texts become None, kept marked as missing like the nulls of other libraries.
      // (filled() would put the array's fill value there, not None.)
      const py::object ma = importedModule("numpy.ma");
      const py::object texts = ma.attr("getdata")(data).attr("astype")("object");
      const py::array objects = py::module_::import("numpy").attr("where")(ma.attr("getmaskarray")(data), py::none(), texts);
      return fromLibraryArray(objects, context);
    }
    refuseMasked(data, context);
    if (kind == 'U') {
      try {
        return holdFloat64(data, context);
      } catch (const py::type_error&) {
      }
    }
    return fromLibraryArray(array, context);
  }
  const bool numeric = kind == 'b' || kind == 'i' || kind == 'u' || kind == 'f';
  if (context.keepMissing && numeric && isMaskedArray(data)) {
    // Masked elements become NaN in a copy, left out at render like any other NaN.
    const py::object ma = importedModule("numpy.ma");
    const py::object asFloat = ma.attr("asarray")(data).attr("astype")("float64");
    return holdFloat64(ma.attr("filled")(asFloat, py::float_(std::nan(""))), context);
  }
  HeldColumn column = holdFloat64(data, context);
  refuseMasked(data, context);
  return column;
}

// NumPy's scalar number types, looked up once per column and only when an item needs them.
class NumpyScalars {
 public:
  bool isNumber(PyObject* o) {
    load();
    return numpy_ && (PyObject_IsInstance(o, integer_.ptr()) == 1 || PyObject_IsInstance(o, floating_.ptr()) == 1) &&
           PyObject_IsInstance(o, timedelta_.ptr()) != 1;  // timedelta64 derives from signedinteger
  }
  bool isBool(PyObject* o) {
    load();
    return numpy_ && PyObject_IsInstance(o, bool_.ptr()) == 1;
  }

 private:
  void load() {
    if (loaded_) return;
    loaded_ = true;
    numpy_ = importedModule("numpy");
    if (!numpy_) return;
    integer_ = numpy_.attr("integer");
    floating_ = numpy_.attr("floating");
    timedelta_ = numpy_.attr("timedelta64");
    bool_ = numpy_.attr("bool_");
  }
  bool loaded_ = false;
  py::object numpy_, integer_, floating_, timedelta_, bool_;
};

// How items are read. Lists and tuples keep their strict rules; the object arrays that other
// libraries hand out also mark missing values (None, NaN, their NA singletons) and hold bools.
struct ItemRules {
  const ColumnContext& context;
  bool fromLibrary = false;
  NumpyScalars numpy;
};

bool isMissingMarker(PyObject* o) {
  if (o == Py_None) return true;
  if (PyFloat_Check(o)) return std::isnan(PyFloat_AS_DOUBLE(o));
  // pandas' NA and NaT singletons, recognised by type name: the module never imports pandas.
  const char* name = Py_TYPE(o)->tp_name;
  const char* dot = std::strrchr(name, '.');
  const std::string_view last = dot == nullptr ? name : dot + 1;
  return last == "NAType" || last == "NaTType";
}

void checkPresent(ItemRules& rules, PyObject* o, Py_ssize_t row) {
  if (rules.fromLibrary && isMissingMarker(o)) throwMissingValue(rules.context, static_cast<std::uint64_t>(row));
}

// Borrowed items of an exact list or tuple, or of an object array: no Python code runs while
// they are read.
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

void appendNumber(ItemRules& rules, std::vector<double>& column, py::handle item, Py_ssize_t row) {
  PyObject* o = item.ptr();
  if (rules.fromLibrary && rules.context.keepMissing && isMissingMarker(o)) {
    column.push_back(std::nan(""));
    return;
  }
  checkPresent(rules, o, row);
  if (PyFloat_Check(o)) {
    column.push_back(PyFloat_AS_DOUBLE(o));
  } else if (PyBool_Check(o) || (rules.fromLibrary && rules.numpy.isBool(o))) {
    if (!rules.fromLibrary) throw py::type_error("numeric data sequences cannot contain non-numeric values");
    column.push_back(PyObject_IsTrue(o) == 1 ? 1.0 : 0.0);
  } else if (PyLong_Check(o)) {
    const double value = PyLong_AsDouble(o);
    if (value == -1.0 && PyErr_Occurred()) {
      PyErr_Clear();
      throw py::cast_error("Unable to cast Python instance of type " +
                           py::repr(py::type::handle_of(item)).cast<std::string>() + " to C++ type 'double'");
    }
    column.push_back(value);
  } else if (rules.numpy.isNumber(o)) {
    const double value = PyFloat_AsDouble(o);
    if (value == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    column.push_back(value);
  } else {
    throw py::type_error("numeric data sequences cannot contain non-numeric values");
  }
}

void appendString(ItemRules& rules, std::vector<std::string>& column, py::handle item, Py_ssize_t row,
                  HeldColumn& held) {
  if (rules.fromLibrary && rules.context.keepMissing && isMissingMarker(item.ptr())) {
    column.emplace_back();
    markMissing(held, static_cast<std::size_t>(row));
    return;
  }
  checkPresent(rules, item.ptr(), row);
  if (!PyUnicode_Check(item.ptr())) throw py::type_error("string data sequences cannot contain non-string values");
  Py_ssize_t length = 0;
  const char* text = PyUnicode_AsUTF8AndSize(item.ptr(), &length);
  if (text == nullptr) throw py::error_already_set();
  countColumnText(rules.context, held.textBytes, static_cast<std::uint64_t>(length));
  column.emplace_back(text, static_cast<std::size_t>(length));
}

// Converts every element, the already fetched first one included, so that a sequence's
// item access runs once per index.
template <class T, class Items, class Append>
std::vector<T> convertAll(const Items& items, Py_ssize_t size, py::handle first, Append append) {
  std::vector<T> column;
  column.reserve(static_cast<std::size_t>(size));
  append(column, first, 0);
  for (Py_ssize_t i = 1; i < size; ++i) append(column, items.at(i), i);
  return column;
}

template <class Items>
HeldColumn convertSequence(ItemRules& rules, const Items& items, Py_ssize_t size) {
  HeldColumn column;
  if (size == 0) return column;  // an empty numeric column
  // The first element decides the column's kind; kept missing values decide nothing, and a
  // column of nothing else is numeric.
  Py_ssize_t deciding = 0;
  if (rules.fromLibrary && rules.context.keepMissing) {
    while (deciding < size && isMissingMarker(items.at(deciding).ptr())) ++deciding;
    if (deciding == size) {
      column.numbers.assign(static_cast<std::size_t>(size), std::nan(""));
      return column;
    }
  }
  const auto firstItem = items.at(0);
  const auto decidingItem = items.at(deciding);
  PyObject* first = decidingItem.ptr();
  if (deciding == 0) checkPresent(rules, first, 0);
  if (isDateItem(first)) {
    column.kind = ColumnKind::datetime;
    column.instants.reserve(static_cast<std::size_t>(size));
    for (Py_ssize_t i = 0; i < size; ++i) {
      const auto item = items.at(i);
      checkPresent(rules, item.ptr(), i);
      appendDateItem(column.instants, item, static_cast<std::uint64_t>(i), rules.context);
    }
  } else if (PyUnicode_Check(first)) {
    column.kind = ColumnKind::string;
    column.strings = convertAll<std::string>(
        items, size, firstItem, [&](auto& c, py::handle h, Py_ssize_t row) { appendString(rules, c, h, row, column); });
  } else if (PyBool_Check(first) && !rules.fromLibrary) {
    throw py::type_error(prefixed(rules.context, "boolean sequences are not supported yet"));
  } else if (PyLong_Check(first) || PyFloat_Check(first) || rules.numpy.isNumber(first) ||
             (rules.fromLibrary && rules.numpy.isBool(first))) {
    column.numbers = convertAll<double>(
        items, size, firstItem, [&](auto& c, py::handle h, Py_ssize_t row) { appendNumber(rules, c, h, row); });
  } else {
    throw py::type_error(prefixed(rules.context, "sequence items must be numbers or strings"));
  }
  return column;
}

HeldColumn fromObjectItems(PyObject** items, Py_ssize_t size, const ColumnContext& context) {
  ItemRules rules{context, true, {}};
  return convertSequence(rules, FastItems{items}, size);
}

// An ndarray that another library's object gave through __array__ or a typed buffer.
HeldColumn fromLibraryArray(const py::array& array, const ColumnContext& context) {
  const char kind = dtypeKind(array);
  refuseDurations(kind, context);
  if (array.ndim() != 1) throwNotOneColumn(context, std::to_string(array.ndim()) + " dimensions");
  switch (kind) {
    case 'M': return fromDatetimeArray(array, context);
    case 'b':
    case 'i':
    case 'u':
    case 'f': return holdFloat64(array, context);
    case 'U': {
      const py::list items = array.attr("tolist")();
      return fromObjectItems(PySequence_Fast_ITEMS(items.ptr()), static_cast<Py_ssize_t>(items.size()), context);
    }
    case 'O': {
      const py::array contiguous = py::module_::import("numpy").attr("ascontiguousarray")(array);
      return fromObjectItems(static_cast<PyObject**>(const_cast<void*>(contiguous.data())),
                             static_cast<Py_ssize_t>(contiguous.size()), context);
    }
    default: throwUnsupportedType(context, py::str(array.dtype()).cast<std::string>());
  }
}

py::array asNumpyArray(py::handle data) {
  return py::module_::import("numpy").attr("asarray")(data);
}

// A `dtype` that is NumPy's own means NumPy-backed data (a pandas Series or Index of a NumPy
// dtype): __array__ then gives them without a copy, faster than any other route.
bool hasNumpyDtype(py::handle data) {
  if (!importedModule("numpy") || !py::hasattr(data, "dtype")) return false;
  return py::isinstance(data.attr("dtype"), py::module_::import("numpy").attr("dtype"));
}

// The name of the class of `data.dtype`, empty without one.
std::string dtypeClassName(py::handle data) {
  const py::object dtype = py::getattr(data, "dtype", py::none());
  return dtype.is_none() ? std::string() : std::string(Py_TYPE(dtype.ptr())->tp_name);
}

// pandas' masked arrays and indexes (nullable integers, floats, booleans, Arrow-backed) give
// NaN for a missing value through __array__: their own isna() finds those rows first.
void refuseLibraryMissing(py::handle data, const ColumnContext& context) {
  if (context.keepMissing || !py::hasattr(data, "isna")) return;
  const py::object numpy = py::module_::import("numpy");
  const py::array hits = numpy.attr("flatnonzero")(numpy.attr("asarray")(data.attr("isna")(), "bool"));
  if (hits.size() > 0) throwMissingValue(context, hits.attr("item")(0).cast<std::uint64_t>());
}

// Objects of other libraries, read by position (never through __getitem__, which may go by
// label). Returns false when `data` offers none of their protocols.
bool convertLibraryObject(py::handle original, const ColumnContext& context, HeldColumn& out) {
  // Periods are spans of calendar time, not instants, whichever protocol would read their ordinals.
  if (dtypeClassName(original) == "PeriodDtype") throwDurationsRefused(context);
  const py::object data = withoutTimeZone(original);
  const bool offersArray = py::hasattr(data, "__array__");
  if (offersArray && hasNumpyDtype(data)) {
    out = fromLibraryArray(asNumpyArray(data), context);
    return true;
  }
  if (offersArrow(data)) {
    out = readArrowColumn(data, context);
    return true;
  }
  if (offersArray || PyObject_CheckBuffer(data.ptr())) {
    refuseLibraryMissing(data, context);
    out = fromLibraryArray(asNumpyArray(data), context);
    // A plain buffer (array.array, memoryview, ...) is converted, not held: holding its export
    // would stop the caller's own append or resize.
    if (!offersArray) takeOwnCopy(out);
    return true;
  }
  return false;
}

DataView viewOver(const HeldColumn& column) {
  if (column.kind == ColumnKind::string) {
    DataView view = DataView::over(column.strings.data(), column.strings.size(), ColumnKind::string);
    if (!column.missing.empty()) view.missing = column.missing.data();
    return view;
  }
  if (column.kind == ColumnKind::datetime && !column.array) {
    return DataView::over(column.instants.data(), column.instants.size(), ColumnKind::datetime);
  }
  if (!column.array) return DataView::over(column.numbers.data(), column.numbers.size(), ColumnKind::number);
  // The buffer as the array has it now.
  Py_buffer buffer;
  const bool readable = PyObject_GetBuffer(column.array.ptr(), &buffer, PyBUF_C_CONTIGUOUS | PyBUF_FORMAT) == 0;
  if (!readable) PyErr_Clear();
  const bool datetime = column.kind == ColumnKind::datetime;
  const std::string_view format = readable && buffer.format != nullptr ? buffer.format : "";
  const bool usable = readable && buffer.ndim == 1 && buffer.itemsize == 8 &&
                      (datetime ? (format == "l" || format == "q") : format == "d");
  DataView view;
  if (usable && datetime) {
    view = DataView::over(static_cast<const std::int64_t*>(buffer.buf), static_cast<std::uint64_t>(buffer.shape[0]),
                          ColumnKind::datetime);
  } else if (usable) {
    view = DataView::over(static_cast<const double*>(buffer.buf), static_cast<std::uint64_t>(buffer.shape[0]),
                          ColumnKind::number);
  }
  if (readable) PyBuffer_Release(&buffer);  // the reference held in the column keeps the data alive
  return view;
}

}  // namespace

// A NumPy scalar (np.float64 derives from float) is one value, not a column: refused like
// every other scalar.
bool isNumpyScalar(py::handle data) {
  const py::object numpy = importedModule("numpy");
  return numpy && py::isinstance(data, numpy.attr("generic"));
}

HeldColumn convertColumn(py::handle data, const ColumnContext& context) {
  PyObject* o = data.ptr();
  if (isNumpyArray(o)) return fromNumpyArray(data, context);
  if (isNumpyScalar(data)) throw py::type_error(prefixed(context, "expects a 1D sequence or NumPy array"));
  // Lists, tuples, ranges, str, bytes and bytearray keep their own rules.
  const bool builtin = PyList_CheckExact(o) || PyTuple_CheckExact(o) || PyRange_Check(o) || PyUnicode_Check(o) ||
                       PyBytes_Check(o) || PyByteArray_Check(o);
  HeldColumn column;
  if (!builtin && convertLibraryObject(data, context, column)) return column;
  if (!PySequence_Check(o) || PyUnicode_Check(o)) {
    throw py::type_error(prefixed(context, "expects a 1D sequence or NumPy array"));
  }
  const Py_ssize_t size = PySequence_Size(o);
  if (size < 0) throw py::error_already_set();
  ItemRules rules{context, false, {}};
  if (PyList_CheckExact(o) || PyTuple_CheckExact(o)) return convertSequence(rules, FastItems{PySequence_Fast_ITEMS(o)}, size);
  return convertSequence(rules, GenericItems{o}, size);
}

// An Index, whose own values are the column, has none to compare.
py::object pandasIndexOf(py::handle data) {
  const py::object pandas = importedModule("pandas");
  if (!pandas || !py::isinstance(data, pandas.attr("Series"))) return py::object();
  return data.attr("index");
}

void storeColumn(PyPlot& plot, std::string_view datasetField, HeldColumn column) {
  storeColumn(plot, splitDatasetField(datasetField), std::move(column));  // a bad name changes nothing
}

void storeColumn(PyPlot& plot, const DatasetKey& key, HeldColumn column) {
  if (!column.missing.empty()) column.missing.resize(column.strings.size(), 0);
  // The old storage goes here; its view is overwritten on the next line.
  const HeldColumn& held = plot.columns.insert_or_assign(key, std::move(column)).first->second;
  plot.datasets.insert_or_assign(key, viewOver(held));
}

bool skipsMissing(const TemplateDocument& document, std::string_view dataset) {
  const rapidjson::Value* datasets = document.IsObject() ? findMemberValue(const_cast<TemplateDocument&>(document), "datasets") : nullptr;
  if (datasets == nullptr || !datasets->IsArray()) return false;
  for (const rapidjson::Value& entry : datasets->GetArray()) {
    if (!entry.IsObject()) continue;
    const auto name = entry.FindMember("name");
    if (name == entry.MemberEnd() || !name->value.IsString() ||
        std::string_view(name->value.GetString(), name->value.GetStringLength()) != dataset) {
      continue;
    }
    const auto missing = entry.FindMember("missing");
    return missing != entry.MemberEnd() && missing->value.IsString() &&
           std::string_view(missing->value.GetString(), missing->value.GetStringLength()) == "skip";
  }
  return false;
}

void attachColumn(PyPlot& plot, const std::string& datasetField, py::handle data) {
  const std::size_t dot = datasetField.find('.');
  const bool keep = dot != std::string::npos && skipsMissing(plot.document, std::string_view(datasetField).substr(0, dot));
  HeldColumn column = convertColumn(data, {"with_data", datasetField, keep});
  column.pandasIndex = pandasIndexOf(data);
  storeColumn(plot, datasetField, std::move(column));
}

std::vector<std::string> pandasIndexWarnings(const PyPlot& plot) {
  std::map<std::string, std::vector<std::pair<std::string, py::object>>> byDataset;  // sorted: stable messages
  for (const auto& [key, column] : plot.columns) {
    if (column.pandasIndex) byDataset[key.dataset].emplace_back(key.field, column.pandasIndex);
  }
  std::vector<std::string> warnings;
  for (auto& [dataset, indexed] : byDataset) {
    std::sort(indexed.begin(), indexed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < indexed.size(); ++i) {
      const py::object& first = indexed[0].second;
      if (first.is(indexed[i].second) || first.attr("equals")(indexed[i].second).cast<bool>()) continue;
      warnings.push_back("columns " + quotedForMessage(dataset + "." + indexed[0].first) + " and " +
                         quotedForMessage(dataset + "." + indexed[i].first) +
                         " come from pandas objects whose indexes differ; columns are paired by position, not by "
                         "label: use reset_index(drop=True) on each, or attach the frame with with_dataset()");
      break;  // one pair tells the story
    }
  }
  return warnings;
}

void refreshHeldViews(PyPlot& plot) {
  for (const auto& [key, column] : plot.columns) {
    if (!column.array) continue;
    const DataView view = viewOver(column);
    if (view.elementType == typeid(DataView::NoElement)) {
      throw py::value_error("renderPlot: the NumPy array attached to " + quotedForMessage(key.dataset + "." + key.field) +
                            " is no longer a 1D C-contiguous " +
                            (column.kind == ColumnKind::datetime ? "datetime64[ns]" : "float64") + " array");
    }
    plot.datasets.insert_or_assign(key, view);
  }
}

}  // namespace Tarquell
