// The extension module _tarquell: module functions and the class Plot.
#include <pybind11/pybind11.h>

#include "DataIngestion.h"
#include "ErrorTranslation.h"
#include "PropertyCalls.h"
#include "PyPlot.h"
#include "RenderCalls.h"
#include "SvgCalls.h"
#include "TemplateCalls.h"
#include "Warnings.h"

namespace py = pybind11;
using namespace Tarquell;

PYBIND11_MODULE(_tarquell, m, py::multiple_interpreters::not_supported()) {
  m.doc() = "Python bindings for Tarquell";
  registerUndecodableMessageTranslation();
  registerWarnings(m);

  // No constructor: a Plot comes only from plot(path). Methods that change the Plot return
  // the very object they were called on (the registered instance is found again), so calls chain.
  py::class_<PyPlot> plotClass(m, "Plot");

  auto set = [](PyPlot& plot, const std::string& property, py::handle value) -> PyPlot& {
    setPropertyValue(plot, property, value);
    return plot;
  };
  plotClass.def("set", set, py::arg("property"), py::arg("value"), py::return_value_policy::reference);

  auto setJsonRaw = [](PyPlot& plot, const std::string& property, const std::string& json) -> PyPlot& {
    setPropertyJson(plot, property, json);
    return plot;
  };
  plotClass.def("set_json_raw", setJsonRaw, py::arg("property"), py::arg("json"), py::return_value_policy::reference);
  plotClass.def("setJsonRaw", setJsonRaw, py::arg("property"), py::arg("json"), py::return_value_policy::reference);

  auto setDefaultFontCall = [](PyPlot& plot, const std::string& fontPath) -> PyPlot& {
    setDefaultFont(plot, fontPath);
    return plot;
  };
  plotClass.def("set_default_font", setDefaultFontCall, py::arg("font_path"), py::return_value_policy::reference);
  plotClass.def("setDefaultFont", setDefaultFontCall, py::arg("font_path"), py::return_value_policy::reference);

  auto withData = [](PyPlot& plot, const std::string& datasetField, py::handle data) -> PyPlot& {
    attachColumn(plot, datasetField, data);
    return plot;
  };
  plotClass.def("with_data", withData, py::arg("dataset_field"), py::arg("data"), py::return_value_policy::reference);
  plotClass.def("withData", withData, py::arg("dataset_field"), py::arg("data"), py::return_value_policy::reference);

  plotClass.def("get_commands", &getCommands);
  plotClass.def("getCommands", &getCommands);
  plotClass.def("write_png", &writePngFile, py::arg("output_path"), py::kw_only(), py::arg("scale") = 1.0,
                py::arg("antialias") = false);
  plotClass.def("writePng", &writePngFile, py::arg("output_path"), py::kw_only(), py::arg("scale") = 1.0,
                py::arg("antialias") = false);
  registerSvgCalls(plotClass);

  m.def("plot", &loadPlot, py::arg("path"));
  m.def("get_complete_json", &completeJson, py::arg("template_json"), py::arg("pretty") = true);
  m.def("getCompleteJson", &completeJson, py::arg("template_json"), py::arg("pretty") = true);
}
