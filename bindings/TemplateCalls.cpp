#include "TemplateCalls.h"

#include "template/CompleteJson.h"
#include "template/TemplateFile.h"
#include "text/Utf8Decode.h"

namespace Tarquell {

PyPlot loadPlot(const std::string& path) {
  PyPlot plot;
  plot.document = loadTemplateFile(path);  // takes the parsed document over, no copy
  return plot;
}

// Strings of the template may hold sequences that are not UTF-8 (a lone surrogate written as a
// JSON escape): they come back as U+FFFD, as the PNG draws them.
std::string completeJson(const std::string& templateJson, bool pretty) {
  return withReplacementCharacters(getCompleteJson(templateJson, pretty));
}

}  // namespace Tarquell
