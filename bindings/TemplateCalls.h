#pragma once
// The module functions plot and get_complete_json.
#include <string>

#include "PyPlot.h"

namespace Tarquell {

// plot(path): a new Plot holding the parsed template file (".json" appended unless present).
PyPlot loadPlot(const std::string& path);

// get_complete_json(template_json, pretty): the template completed with every default.
std::string completeJson(const std::string& templateJson, bool pretty);

}  // namespace Tarquell
