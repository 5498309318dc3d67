#include "PlotPickle.h"

#include <pybind11/numpy.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <filesystem>
#include <memory>
#include <string>

#include "DataIngestion.h"
#include "PlotLock.h"
#include "RenderCalls.h"
#include "template/JsonLimits.h"

namespace py = pybind11;

namespace Tarquell {
namespace {

constexpr int kStateVersion = 1;

// The document exactly as held: the shortest text that reads back to the same doubles (hence
// full-precision parsing), duplicate keys and NaN included.
std::string templateText(const TemplateDocument& document) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
                    rapidjson::kWriteNanAndInfFlag>
      writer(buffer);
  document.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

void readTemplateText(TemplateDocument& document, const std::string& text) {
  // The parser recurses once per level: the depth is checked first, as every other reader does.
  if (findExcessiveNesting(text)) throw py::value_error("Plot pickle holds a template nested deeper than 512 levels");
  document.Parse<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseNanAndInfFlag>(text.data(), text.size());
  if (document.HasParseError() || !document.IsObject()) throw py::value_error("Plot pickle holds no readable template");
}

// The same text engine as `from` has: its default font registered again from its path, so a
// font file deleted since fails here with the font loader's own error.
void copyFont(const PyPlot& from, PyPlot& to) {
  if (from.ownEngine) setDefaultFont(to, from.defaultFontPath);
}

// A copy renders under the same restrictions: a template's copy must not escape its font root.
void copyEngineOptions(const PyPlot& from, PyPlot& to) {
  to.fontRoot = from.fontRoot;
  to.maxWork = from.maxWork;
}

// Columns as data: a held array's current contents, never the array object itself.
HeldColumn copiedData(const HeldColumn& column, const DataView& view) {
  HeldColumn copy;
  copy.kind = column.kind;
  if (column.kind == ColumnKind::string) {
    copy.strings = column.strings;
    copy.missing = column.missing;
  } else if (column.kind == ColumnKind::datetime) {
    const auto instants = view.elementsAs<std::int64_t>();
    copy.instants.assign(instants.begin(), instants.end());
  } else {
    const auto numbers = view.elementsAs<double>();
    copy.numbers.assign(numbers.begin(), numbers.end());
  }
  return copy;
}

std::unique_ptr<PyPlot> clonePlot(PyPlot& plot, bool deep) {
  PlotLock lock(plot);
  refreshHeldViews(plot);
  auto copy = std::make_unique<PyPlot>();
  copy->document.CopyFrom(plot.document, copy->document.GetAllocator());
  for (const auto& [key, column] : plot.columns) {
    if (deep || !column.array) {
      storeColumn(*copy, key, copiedData(column, plot.datasets.at(key)));
    } else {
      storeColumn(*copy, key, column);  // a shallow copy shares the held array, as Python containers do
    }
  }
  copyFont(plot, *copy);
  copyEngineOptions(plot, *copy);
  return copy;
}

py::tuple plotState(PyPlot& plot) {
  PlotLock lock(plot);
  refreshHeldViews(plot);
  py::list columns;
  for (const auto& [key, column] : plot.columns) {
    py::object data;
    if (column.kind == ColumnKind::string) {
      // A missing value (kept under the "skip" policy) is None.
      py::list strings;
      for (std::size_t row = 0; row < column.strings.size(); ++row) {
        const bool missing = row < column.missing.size() && column.missing[row];
        strings.append(missing ? py::object(py::none()) : py::object(py::bytes(column.strings[row])));
      }
      data = std::move(strings);
    } else if (column.kind == ColumnKind::datetime) {
      const auto instants = plot.datasets.at(key).elementsAs<std::int64_t>();
      data = py::array_t<std::int64_t>(static_cast<py::ssize_t>(instants.size()), instants.data())  // a copy
                 .attr("view")("datetime64[ns]");
    } else {
      const auto numbers = plot.datasets.at(key).elementsAs<double>();
      data = py::array_t<double>(static_cast<py::ssize_t>(numbers.size()), numbers.data());  // a copy
    }
    columns.append(py::make_tuple(py::bytes(key.dataset), py::bytes(key.field), std::move(data)));
  }
  const py::object font = plot.ownEngine ? py::object(py::bytes(plot.defaultFontPath)) : py::object(py::none());
  const py::object root = plot.fontRoot ? py::object(py::bytes(plot.fontRoot->native())) : py::object(py::none());
  const py::object work = plot.maxWork ? py::object(py::int_(*plot.maxWork)) : py::object(py::none());
  return py::make_tuple(kStateVersion, py::bytes(templateText(plot.document)), columns, font,
                        py::make_tuple(root, work));
}

std::unique_ptr<PyPlot> plotFromState(const py::tuple& state) {
  // The fifth item, the engine options, is absent from pickles made before it existed.
  if (state.size() < 4 || state.size() > 5 || state[0].cast<int>() != kStateVersion) {
    throw py::value_error("Plot pickle of an unknown format");
  }
  auto plot = std::make_unique<PyPlot>();
  readTemplateText(plot->document, state[1].cast<std::string>());
  for (py::handle entry : state[2].cast<py::list>()) {
    const auto item = entry.cast<py::tuple>();
    const DatasetKey key{item[0].cast<std::string>(), item[1].cast<std::string>()};
    HeldColumn column;
    if (py::isinstance<py::list>(item[2])) {
      column.kind = ColumnKind::string;
      for (py::handle text : item[2]) {
        if (text.is_none()) markMissing(column, column.strings.size());
        column.strings.push_back(text.is_none() ? std::string() : text.cast<std::string>());
      }
    } else if (py::isinstance<py::array>(item[2]) && py::reinterpret_borrow<py::array>(item[2]).dtype().kind() == 'M') {
      column.kind = ColumnKind::datetime;
      const auto instants = py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>::ensure(
          item[2].attr("view")("int64"));
      column.instants.assign(instants.data(), instants.data() + instants.size());
    } else {
      const auto numbers = item[2].cast<py::array_t<double, py::array::c_style | py::array::forcecast>>();
      column.numbers.assign(numbers.data(), numbers.data() + numbers.size());
    }
    storeColumn(*plot, key, std::move(column));
  }
  if (!state[3].is_none()) setDefaultFont(*plot, state[3].cast<std::string>());
  if (state.size() == 5) {
    const auto options = state[4].cast<py::tuple>();
    if (options.size() != 2) throw py::value_error("Plot pickle of an unknown format");
    if (!options[0].is_none()) plot->fontRoot = std::filesystem::path(options[0].cast<std::string>());
    if (!options[1].is_none()) plot->maxWork = options[1].cast<std::uint64_t>();
  }
  return plot;
}

}  // namespace

void registerPlotPickle(py::class_<PyPlot>& plotClass) {
  // Copies hold the Plot's lock too, so they never see a half-made change of another thread.
  plotClass.def(py::pickle(
      [](PyPlot& plot) {
        PlotLock lock(plot);
        return plotState(plot);
      },
      [](const py::tuple& state) { return plotFromState(state); }));
  plotClass.def("__copy__", [](PyPlot& plot) {
    PlotLock lock(plot);
    return clonePlot(plot, false);
  });
  plotClass.def(
      "__deepcopy__",
      [](PyPlot& plot, py::handle) {
        PlotLock lock(plot);
        return clonePlot(plot, true);
      },
      py::arg("memo"));
}

}  // namespace Tarquell
