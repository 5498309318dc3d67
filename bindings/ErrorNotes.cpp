/*
 * Builds PEP 678 notes for a failed render and raises the engine's error with them attached.
 * renderErrorNotes compiles the Plot's template again, with the Plot's font root, and checks the
 * message for four known phrasings. For the branch that matches, it reads the layer or dataset the
 * message names from that spec and from the Plot's attached columns. raiseWithNotes then builds
 * the Python exception object itself, so that add_note can be called on it before it is set as the
 * pending error.
 */
#include "ErrorNotes.h"

#include <pybind11/pybind11.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

#include "EngineOptions.h"
#include "spec/CompileTemplate.h"
#include "template/CloseMatches.h"
#include "template/MessageText.h"
#include "text/ThemeFiles.h"

namespace py = pybind11;

namespace Tarquell {
namespace {

// Linear search by name: the first dataset with that name is returned, and nullptr when none
// matches.
const DatasetSpec* findDataset(const PlotSpec& spec, const std::string& name) {
  for (const DatasetSpec& dataset : spec.datasets) {
    if (dataset.name == name) return &dataset;
  }
  return nullptr;
}

// Sorted so that notes list field names in a fixed order, whatever order the schema map iterates
// in.
std::vector<std::string> sortedFields(const DatasetSpec& dataset) {
  std::vector<std::string> fields;
  for (const auto& [field, type] : dataset.fields) fields.push_back(field);
  std::sort(fields.begin(), fields.end());
  return fields;
}

// Joins the quoted names with ", " and gives "none" when nothing was appended, so a note never
// ends in a bare colon.
std::string quotedList(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + quotedForMessage(name);
  return text.empty() ? "none" : text;
}

// The layer a message names as "...'panels[P].layers[L]...".
const LayerSpec* namedLayer(const PlotSpec& spec, const std::string& message) {
  // Parses at the first "panels[" in the message, so "...at 'panels[1].layers[0].x'" gives p=1 and
  // l=0. Indices outside the compiled spec give nullptr instead of indexing past the end.
  const std::size_t at = message.find("panels[");
  if (at == std::string::npos) return nullptr;
  unsigned long p = 0, l = 0;
  if (std::sscanf(message.c_str() + at, "panels[%lu].layers[%lu]", &p, &l) != 2) return nullptr;
  if (p >= spec.panels.size() || l >= spec.panels[p].layers.size()) return nullptr;
  return &spec.panels[p].layers[l];
}

// Pointers into the layer's mapping, one per channel. Unused channels have empty field names,
// which callers skip, and layer types other than scatter and histogram map nothing here.
std::vector<const std::string*> mappedFields(const LayerSpec& layer) {
  if (layer.type == "scatter") {
    const ScatterMapping& m = layer.scatterMapping;
    return {&m.x.field, &m.y.field, &m.size.field, &m.color.field, &m.label.field};
  }
  if (layer.type == "histogram") return {&layer.histogramMapping.data.field, &layer.histogramMapping.color.field};
  return {};
}

// Finds the earliest non-finite row across all mapped float columns. Each column's scan stops at
// its first hit or at the current best row, so x bad at row 17 and y bad at row 5 gives "d.y row 5
// is NaN". On a tie the field earlier in mappedFields keeps it, because only a strictly smaller
// row replaces it.
std::optional<std::string> firstNonFinite(const PyPlot& plot, const LayerSpec& layer) {
  std::optional<std::uint64_t> bestRow;
  std::string best;
  for (const std::string* field : mappedFields(layer)) {
    if (field->empty()) continue;
    const auto found = plot.datasets.find(DatasetKey{layer.dataset, *field});
    // Columns that are not attached, or not held as doubles, are passed over.
    if (found == plot.datasets.end() || !found->second.holds<double>()) continue;
    const auto values = found->second.elementsAs<double>();
    for (std::size_t row = 0; row < values.size() && (!bestRow || row < *bestRow); ++row) {
      if (std::isfinite(values[row])) continue;
      bestRow = row;
      // A value that is non-finite and not NaN is infinite, and its sign picks inf or -inf.
      const char* what = std::isnan(values[row]) ? "NaN" : values[row] > 0 ? "inf" : "-inf";
      best = layer.dataset + "." + *field + " row " + std::to_string(row) + " is " + what;
      break;
    }
  }
  if (!bestRow) return std::nullopt;
  return best;
}

}  // namespace

// The first phrase found in the message picks the branch, and each branch adds at most one note.
// If compiling fails here, no notes are added.
std::vector<std::string> renderErrorNotes(const PyPlot& plot, const std::string& message) {
  std::vector<std::string> notes;
  PlotSpec spec;
  try {
    spec = compileTemplateToSpec(plot.document, themeFileReader(fontRootOf(plot)));
  } catch (const std::exception&) {
    return notes;  // the template itself failed: its message says all
  }
  if (message.find("non-finite numeric value at ") != std::string::npos) {
    if (const LayerSpec* layer = namedLayer(spec, message)) {
      if (auto note = firstNonFinite(plot, *layer)) notes.push_back(*note);
    }
  } else if (message.find("inconsistent vector lengths in dataset ") != std::string::npos) {
    // The dataset is the one whose quoted name follows "dataset " in the message. Only attached
    // columns are listed, in sorted field order, each as "'d.x' has 3 rows" or "has 1 row".
    for (const DatasetSpec& dataset : spec.datasets) {
      if (message.find("dataset " + quotedForMessage(dataset.name)) == std::string::npos) continue;
      std::string lengths;
      for (const std::string& field : sortedFields(dataset)) {
        const auto found = plot.datasets.find(DatasetKey{dataset.name, field});
        if (found == plot.datasets.end()) continue;
        lengths += (lengths.empty() ? "" : ", ") + quotedForMessage(dataset.name + "." + field) + " has " +
                   std::to_string(found->second.count) + (found->second.count == 1 ? " row" : " rows");
      }
      notes.push_back("columns of dataset " + quotedForMessage(dataset.name) + ": " + lengths);
      break;
    }
  } else if (message.find("is not declared in dataset schema ") != std::string::npos) {
    const LayerSpec* layer = namedLayer(spec, message);
    const DatasetSpec* dataset = layer ? findDataset(spec, layer->dataset) : nullptr;
    if (dataset != nullptr) {
      const std::vector<std::string> fields = sortedFields(*dataset);
      // The note goes to the first mapped field that the schema lacks and that the message quotes,
      // so a layer with several undeclared fields gets the note for the one reported.
      for (const std::string* field : mappedFields(*layer)) {
        if (field->empty() || dataset->fields.count(*field) != 0) continue;
        if (message.find("field " + quotedForMessage(*field)) == std::string::npos) continue;
        notes.push_back("fields of dataset " + quotedForMessage(dataset->name) + ": " + quotedList(fields) +
                        didYouMean(*field, fields));
        break;
      }
    }
  } else if (message.find("unknown dataset ") != std::string::npos) {
    // Lists every dataset the template declares, followed by didYouMean's suggestion for the
    // layer's dataset name.
    if (const LayerSpec* layer = namedLayer(spec, message)) {
      std::vector<std::string> names;
      for (const DatasetSpec& dataset : spec.datasets) names.push_back(dataset.name);
      notes.push_back("datasets of the template: " + quotedList(names) + didYouMean(layer->dataset, names));
    }
  }
  return notes;
}

// Builds the exception instance here, since notes can only be added to an object. The message is
// decoded with "replace", so bytes that are not UTF-8 become U+FFFD instead of failing, and
// bad_alloc maps to MemoryError.
void raiseWithNotes(const std::exception& error, const std::vector<std::string>& notes) {
  const std::string what = error.what();
  py::object text = py::reinterpret_steal<py::object>(
      PyUnicode_DecodeUTF8(what.data(), static_cast<Py_ssize_t>(what.size()), "replace"));
  if (!text) throw py::error_already_set();
  PyObject* type = dynamic_cast<const std::bad_alloc*>(&error) ? PyExc_MemoryError : PyExc_RuntimeError;
  py::object exception = py::reinterpret_steal<py::object>(PyObject_CallOneArg(type, text.ptr()));
  if (!exception) throw py::error_already_set();
  for (const std::string& note : notes) {
    exception.attr("add_note")(py::reinterpret_steal<py::object>(
        PyUnicode_DecodeUTF8(note.data(), static_cast<Py_ssize_t>(note.size()), "replace")));
  }
  // Sets the finished instance as the pending error; error_already_set then carries it back
  // through pybind11 to Python.
  PyErr_SetObject(type, exception.ptr());
  throw py::error_already_set();
}

}  // namespace Tarquell
