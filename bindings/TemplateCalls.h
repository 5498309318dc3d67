#pragma once
// The module functions plot, plot_json and get_complete_json.
#include <pybind11/pybind11.h>

#include <string>

#include "PyPlot.h"

namespace Tarquell {

// plot(path_or_mapping): a new Plot holding the parsed template file (".json" appended unless
// present), or the template a mapping built in code gives as JSON (messages name it "<dict>").
PyPlot loadPlot(pybind11::handle source);

// plot_json(text): a new Plot holding the template of a JSON text (messages name it "<json>").
PyPlot loadPlotJson(const std::string& text);

// get_complete_json(template_json, pretty): the template completed with every default.
std::string completeJson(const std::string& templateJson, bool pretty);

}  // namespace Tarquell
