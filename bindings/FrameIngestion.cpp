#include "FrameIngestion.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "DataIngestion.h"
#include "Docstrings.h"
#include "PlotLock.h"
#include "EngineOptions.h"
#include "spec/CompileTemplate.h"
#include "template/MessageText.h"
#include "text/ThemeFiles.h"

namespace py = pybind11;

namespace Tarquell {
namespace {

// A frame may have thousands of columns with long names: the message names the first few.
std::string quotedList(const std::vector<std::string>& names) {
  constexpr std::size_t kListed = 20;
  std::string text;
  for (std::size_t i = 0; i < names.size() && i < kListed; ++i) text += (i ? ", " : "") + quotedForMessage(names[i]);
  if (names.size() > kListed) text += " and " + std::to_string(names.size() - kListed) + " more";
  return text.empty() ? "none" : text;
}

// Column names in the frame's own order: pyarrow tables and record batches, pandas and polars
// frames, then any mapping.
std::vector<std::string> frameColumnNames(py::handle frame) {
  py::object names;
  if (py::hasattr(frame, "column_names")) {
    names = frame.attr("column_names");
  } else if (py::hasattr(frame, "columns")) {
    names = frame.attr("columns");
  } else if (PyMapping_Check(frame.ptr()) && py::hasattr(frame, "keys")) {
    names = frame.attr("keys")();
  } else {
    throw py::type_error(
        "with_dataset() expects a DataFrame, an Arrow table or record batch, or a mapping of names to columns");
  }
  std::vector<std::string> result;
  for (py::handle name : names) result.push_back(py::str(name).cast<std::string>());
  return result;
}

// The dataset's schema field names, sorted so that messages do not depend on hashing.
std::vector<std::string> schemaFields(const PyPlot& plot, const std::string& dataset) {
  const PlotSpec spec = compileTemplateToSpec(plot.document, themeFileReader(fontRootOf(plot)));  // a broken template reports itself
  std::vector<std::string> declared;
  for (const DatasetSpec& candidate : spec.datasets) {
    if (candidate.name != dataset) {
      declared.push_back(candidate.name);
      continue;
    }
    std::vector<std::string> fields;
    for (const auto& [field, type] : candidate.fields) fields.push_back(field);
    std::sort(fields.begin(), fields.end());
    return fields;
  }
  throw py::key_error("with_dataset() dataset " + quotedForMessage(dataset) + " is not declared in the template (declared: " +
                      quotedList(declared) + ")");
}

void attachDataset(PyPlot& plot, const std::string& dataset, py::handle frame) {
  const std::vector<std::string> fields = schemaFields(plot, dataset);
  const std::vector<std::string> columns = frameColumnNames(frame);
  std::vector<std::string> missing;
  for (const std::string& field : fields) {
    if (std::find(columns.begin(), columns.end(), field) == columns.end()) missing.push_back(field);
  }
  if (!missing.empty()) {
    throw py::key_error("with_dataset() frame has no column for " + quotedList(missing) + " of dataset " + quotedForMessage(dataset) +
                        " (schema fields: " + quotedList(fields) + "; frame columns: " + quotedList(columns) + ")");
  }
  const bool keep = skipsMissing(plot.document, dataset);
  // Every column is converted before any is stored: a bad one leaves the Plot unchanged.
  std::vector<std::pair<std::string, HeldColumn>> converted;
  for (const std::string& field : fields) {
    std::string datasetField = dataset + "." + field;
    splitDatasetField(datasetField);  // a name the store refuses is found before anything is stored
    const py::object column = frame[py::str(field)];
    HeldColumn held = convertColumn(column, {"with_dataset", datasetField, keep});
    held.pandasIndex = pandasIndexOf(column);  // a column replaced later by with_data is compared with it
    converted.emplace_back(std::move(datasetField), std::move(held));
  }
  for (auto& [datasetField, held] : converted) storeColumn(plot, datasetField, std::move(held));
}

}  // namespace

void registerFrameIngestion(py::class_<PyPlot>& plotClass) {
  auto withDataset = [](PyPlot& plot, const std::string& name, py::handle frame) -> PyPlot& {
    PlotLock lock(plot);
    attachDataset(plot, name, frame);
    return plot;
  };
  plotClass.def("with_dataset", withDataset, py::arg("name"), py::arg("frame"), py::return_value_policy::reference,
                doc::kWithDataset);
  plotClass.def("withDataset", withDataset, py::arg("name"), py::arg("frame"), py::return_value_policy::reference,
                doc::kAliasWithDataset);
}

}  // namespace Tarquell
