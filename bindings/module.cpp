// The extension module _tarquell: module functions and the class Plot.
#include <pybind11/pybind11.h>

#include "DataIngestion.h"
#include "Docstrings.h"
#include "EngineOptions.h"
#include "ErrorTranslation.h"
#include "FallbackFont.h"
#include "FrameIngestion.h"
#include "PlotPickle.h"
#include "PathArgument.h"
#include "PlotLock.h"
#include "PropertyCalls.h"
#include "PyPlot.h"
#include "RenderCalls.h"
#include "SchemaCalls.h"
#include "SvgCalls.h"
#include "TemplateCalls.h"
#include "Warnings.h"
#include "resolve/TimeZone.h"

namespace py = pybind11;
using namespace Tarquell;

PYBIND11_MODULE(_tarquell, m, py::multiple_interpreters::not_supported()) {
  m.doc() = doc::kModule;
  registerUndecodableMessageTranslation();
  // The category is created before any method is bound, since renders later pass it to
  // PyErr_WarnEx through emitWarnings.
  registerWarningCategory(m);

  // No constructor: a Plot comes only from plot(path). Methods that change the Plot return
  // the very object they were called on (the registered instance is found again), so calls chain.
  // Every method holds the Plot's lock (PlotLock), so threads sharing a Plot take turns.
  py::class_<PyPlot> plotClass(m, "Plot", doc::kPlot);

  // Each setter below locks, changes the Plot in place and returns it by reference, so no copy of
  // the PyPlot is made for the result.
  auto set = [](PyPlot& plot, const std::string& property, py::handle value) -> PyPlot& {
    PlotLock lock(plot);
    setPropertyValue(plot, property, value);
    return plot;
  };
  // set accepts any Python value, and setPropertyValue converts it for the named property.
  plotClass.def("set", set, py::arg("property"), py::arg("value"), py::return_value_policy::reference, doc::kSet);

  auto setJsonRaw = [](PyPlot& plot, const std::string& property, const std::string& json) -> PyPlot& {
    PlotLock lock(plot);
    setPropertyJson(plot, property, json);
    return plot;
  };
  plotClass.def("set_json_raw", setJsonRaw, py::arg("property"), py::arg("json"), py::return_value_policy::reference,
                doc::kSetJsonRaw);
  // The camelCase alias shares the snake_case callable and differs only in its docstring; every
  // method below is bound in pairs the same way.
  plotClass.def("setJsonRaw", setJsonRaw, py::arg("property"), py::arg("json"), py::return_value_policy::reference,
                doc::kAliasSetJsonRaw);

  // The path is checked before the lock is taken, so a bad argument raises without holding the
  // Plot.
  auto setDefaultFontCall = [](PyPlot& plot, py::handle fontPath) -> PyPlot& {
    const std::string path = pathArgument(fontPath, "set_default_font");
    PlotLock lock(plot);
    setDefaultFont(plot, path);
    return plot;
  };
  plotClass.def("set_default_font", setDefaultFontCall, py::arg("font_path"), py::return_value_policy::reference,
                doc::kSetDefaultFont);
  plotClass.def("setDefaultFont", setDefaultFontCall, py::arg("font_path"), py::return_value_policy::reference,
                doc::kAliasSetDefaultFont);

  auto withData = [](PyPlot& plot, const std::string& datasetField, py::handle data) -> PyPlot& {
    PlotLock lock(plot);
    attachColumn(plot, datasetField, data);
    return plot;
  };
  plotClass.def("with_data", withData, py::arg("dataset_field"), py::arg("data"), py::return_value_policy::reference,
                doc::kWithData);
  plotClass.def("withData", withData, py::arg("dataset_field"), py::arg("data"), py::return_value_policy::reference,
                doc::kAliasWithData);

  // Frame ingestion and pickling define their own methods on the same class object.
  registerFrameIngestion(plotClass);
  registerPlotPickle(plotClass);

  plotClass.def("get_commands", &getCommands, doc::kGetCommands);
  plotClass.def("getCommands", &getCommands, doc::kAliasGetCommands);
  // scale and antialias: see RasterOptions.h; the defaults give the plain whole-pixel image.
  // antialias None: the template's figure.antialias.
  auto writePng = [](PyPlot& plot, py::handle target, double scale, py::handle antialias) {
    // The antialias value is checked under the name write_png for both aliases, so its errors
    // always name the snake_case method.
    writePngTo(plot, target, RasterOptions{scale, antialiasArgument(antialias, "write_png")});
  };
  auto toPngCall = [](PyPlot& plot, double scale, py::handle antialias) {
    return toPng(plot, RasterOptions{scale, antialiasArgument(antialias, "to_png")});
  };
  // kw_only makes scale and antialias keyword arguments: write_png(path, 2.0) raises TypeError,
  // while write_png(path, scale=2.0) is accepted.
  plotClass.def("write_png", writePng, py::arg("output_path"), py::kw_only(), py::arg("scale") = 1.0,
                py::arg("antialias") = py::none(), doc::kWritePng);
  plotClass.def("writePng", writePng, py::arg("output_path"), py::kw_only(), py::arg("scale") = 1.0,
                py::arg("antialias") = py::none(), doc::kAliasWritePng);
  plotClass.def("to_png", toPngCall, py::kw_only(), py::arg("scale") = 1.0, py::arg("antialias") = py::none(),
                doc::kToPng);
  plotClass.def("toPng", toPngCall, py::kw_only(), py::arg("scale") = 1.0, py::arg("antialias") = py::none(),
                doc::kAliasToPng);
  registerSvgCalls(plotClass);
  // These are IPython's display hooks, so a Plot left as a notebook cell's value is shown as an
  // image.
  plotClass.def("_repr_png_", &reprPng, doc::kReprPng);
  plotClass.def("_repr_mimebundle_", &reprMimebundle, py::arg("include") = py::none(),
                py::arg("exclude") = py::none(), doc::kReprMimebundle);
  m.def("set_notebook_hidpi", &setNotebookHidpi, py::arg("enabled"), doc::kSetNotebookHidpi);
  m.def("setNotebookHidpi", &setNotebookHidpi, py::arg("enabled"), doc::kAliasSetNotebookHidpi);

  // There is only one name because plot reads the same in snake_case and camelCase. The handle is
  // passed on untouched, so loadPlot decides between a mapping and a path.
  m.def("plot", [](py::handle path) { return loadPlot(path); }, py::arg("path"), doc::kPlotFunction);
  m.def("plot_json", &loadPlotJson, py::arg("text"), doc::kPlotJson);
  m.def("plotJson", &loadPlotJson, py::arg("text"), doc::kAliasPlotJson);
  m.def("get_complete_json", &completeJson, py::arg("template_json"), py::arg("pretty") = true,
        doc::kGetCompleteJson);
  m.def("getCompleteJson", &completeJson, py::arg("template_json"), py::arg("pretty") = true,
        doc::kAliasGetCompleteJson);
  registerSchemaCalls(m);
  // None is passed on as an empty string. Any other value must be a str, bytes or os.PathLike
  // path, and its errors name set_time_zone_folder.
  const auto setZoneFolder = [](py::handle path) {
    setTimeZoneFolder(path.is_none() ? std::string() : pathArgument(path, "set_time_zone_folder"));
  };
  m.def("set_time_zone_folder", setZoneFolder, py::arg("path"), doc::kSetTimeZoneFolder);
  m.def("setTimeZoneFolder", setZoneFolder, py::arg("path"), doc::kAliasSetTimeZoneFolder);
  registerEngineOptions(m, plotClass);
  m.def(
      "set_fallback_font",
      [](py::handle path) {
        // None becomes std::nullopt rather than a path. Any other value is converted as for
        // set_time_zone_folder, and its errors name set_fallback_font.
        setFallbackFont(path.is_none() ? std::nullopt : std::optional<std::string>(pathArgument(path, "set_fallback_font")));
      },
      py::arg("path"), doc::kSetFallbackFont);
}
