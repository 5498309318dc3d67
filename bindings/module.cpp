// The extension module _tarquell: module functions and the class Plot.
#include <pybind11/pybind11.h>

#include "DataIngestion.h"
#include "Docstrings.h"
#include "ErrorTranslation.h"
#include "PropertyCalls.h"
#include "PyPlot.h"
#include "RenderCalls.h"
#include "SchemaCalls.h"
#include "TemplateCalls.h"

namespace py = pybind11;
using namespace Tarquell;

PYBIND11_MODULE(_tarquell, m, py::multiple_interpreters::not_supported()) {
  m.doc() = doc::kModule;
  registerUndecodableMessageTranslation();

  // No constructor: a Plot comes only from plot(path). Methods that change the Plot return
  // the very object they were called on (the registered instance is found again), so calls chain.
  py::class_<PyPlot> plotClass(m, "Plot", doc::kPlot);

  auto set = [](PyPlot& plot, const std::string& property, py::handle value) -> PyPlot& {
    setPropertyValue(plot, property, value);
    return plot;
  };
  plotClass.def("set", set, py::arg("property"), py::arg("value"), py::return_value_policy::reference, doc::kSet);

  auto setJsonRaw = [](PyPlot& plot, const std::string& property, const std::string& json) -> PyPlot& {
    setPropertyJson(plot, property, json);
    return plot;
  };
  plotClass.def("set_json_raw", setJsonRaw, py::arg("property"), py::arg("json"), py::return_value_policy::reference,
                doc::kSetJsonRaw);
  plotClass.def("setJsonRaw", setJsonRaw, py::arg("property"), py::arg("json"), py::return_value_policy::reference,
                doc::kAliasSetJsonRaw);

  auto setDefaultFontCall = [](PyPlot& plot, const std::string& fontPath) -> PyPlot& {
    setDefaultFont(plot, fontPath);
    return plot;
  };
  plotClass.def("set_default_font", setDefaultFontCall, py::arg("font_path"), py::return_value_policy::reference,
                doc::kSetDefaultFont);
  plotClass.def("setDefaultFont", setDefaultFontCall, py::arg("font_path"), py::return_value_policy::reference,
                doc::kAliasSetDefaultFont);

  auto withData = [](PyPlot& plot, const std::string& datasetField, py::handle data) -> PyPlot& {
    attachColumn(plot, datasetField, data);
    return plot;
  };
  plotClass.def("with_data", withData, py::arg("dataset_field"), py::arg("data"), py::return_value_policy::reference,
                doc::kWithData);
  plotClass.def("withData", withData, py::arg("dataset_field"), py::arg("data"), py::return_value_policy::reference,
                doc::kAliasWithData);

  plotClass.def("get_commands", &getCommands, doc::kGetCommands);
  plotClass.def("getCommands", &getCommands, doc::kAliasGetCommands);
  plotClass.def("write_png", &writePngFile, py::arg("output_path"), doc::kWritePng);
  plotClass.def("writePng", &writePngFile, py::arg("output_path"), doc::kAliasWritePng);

  m.def("plot", &loadPlot, py::arg("path"), doc::kPlotFunction);
  m.def("get_complete_json", &completeJson, py::arg("template_json"), py::arg("pretty") = true,
        doc::kGetCompleteJson);
  m.def("getCompleteJson", &completeJson, py::arg("template_json"), py::arg("pretty") = true,
        doc::kAliasGetCompleteJson);
  registerSchemaCalls(m);
}
