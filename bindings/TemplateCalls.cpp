#include "TemplateCalls.h"

#include "template/CompleteJson.h"
#include "template/TemplateFile.h"

namespace Tarquell {

PyPlot loadPlot(const std::string& path) {
  PyPlot plot;
  plot.document = loadTemplateFile(path);  // takes the parsed document over, no copy
  return plot;
}

std::string completeJson(const std::string& templateJson, bool pretty) { return getCompleteJson(templateJson, pretty); }

}  // namespace Tarquell
