#pragma once
// The text behind get_complete_json: any template completed with every default.
#include <string>
#include <string_view>

#include "template/Themes.h"

namespace Tarquell {

// Parses `templateJson` (a leading byte-order mark is skipped), completes it with
// normalizeTemplate and writes it compact or pretty (4 spaces per level). Throws
// std::runtime_error "getCompleteJson: failed to parse template JSON at offset <N>: <reason>"
// and the normalizeTemplate messages. Theme files are read by `readThemeFile` (see themeConfig).
std::string getCompleteJson(std::string_view templateJson, bool pretty, const ThemeFileReader& readThemeFile = {});

}  // namespace Tarquell
