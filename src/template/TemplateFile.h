#pragma once
// Loading a template file for plot(path).
#include <string>
#include <string_view>

#include "template/JsonText.h"

namespace Tarquell {

// Appends ".json" unless the final path component's extension is exactly ".json"
// (case-sensitive; ".", ".." and a component whose only dot leads it have no extension).
std::string templateFilePath(std::string_view path);

// Reads and parses the file named by templateFilePath(path) with the strict default flags (no
// byte-order-mark skipping). Throws std::runtime_error "plot: unable to open template file
// '<path>'", "plot: failed to parse JSON template '<path>' at offset <N>: <reason>",
// "plot: JSON template '<path>' is nested deeper than 512 levels at offset <N>" and
// "plot: template root must be a JSON object".
TemplateDocument loadTemplateFile(std::string_view path);

}  // namespace Tarquell
