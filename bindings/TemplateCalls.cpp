#include "TemplateCalls.h"

#include <stdexcept>

#include "EngineOptions.h"
#include "PathArgument.h"
#include "PythonJson.h"
#include "template/CompleteJson.h"
#include "template/MessageText.h"
#include "template/TemplateFile.h"
#include "text/ThemeFiles.h"
#include "text/Utf8Decode.h"

namespace py = pybind11;

namespace Tarquell {
namespace {

// Parsed as a template file is, the name standing where a file's path would.
PyPlot plotFromText(const std::string& text, const char* operation, const char* name) {
  PyPlot plot;
  plot.document = parseJson(text, JsonSource{operation, std::string("JSON template ") + quotedForMessage(name), false});
  if (!plot.document.IsObject()) throw std::runtime_error(std::string(operation) + ": template root must be a JSON object");
  return plot;
}

}  // namespace

PyPlot loadPlot(py::handle source) {
  if (isMapping(source)) {
    // Serialised and parsed again, so a dict gives exactly the Plot its JSON file would.
    std::string text;
    {
      const PythonJsonPlace place{"plot", "template value", "", "JSON template '<dict>'"};
      text = pythonToJsonText(source, place);
    }
    return plotFromText(text, "plot", "<dict>");
  }
  if (!isPathArgument(source)) {
    throw py::type_error(std::string("plot() expects a path (str, bytes or os.PathLike) or a mapping, not ") +
                         Py_TYPE(source.ptr())->tp_name);
  }
  PyPlot plot;
  plot.document = loadTemplateFile(pathArgument(source, "plot"));  // takes the parsed document over, no copy
  return plot;
}

PyPlot loadPlotJson(const std::string& text) { return plotFromText(text, "plot_json", "<json>"); }

// Strings of the template may hold sequences that are not UTF-8 (a lone surrogate written as a
// JSON escape): they come back as U+FFFD, as the PNG draws them.
std::string completeJson(const std::string& templateJson, bool pretty) {
  return withReplacementCharacters(getCompleteJson(templateJson, pretty, themeFileReader(defaultFontRoot())));
}

}  // namespace Tarquell
