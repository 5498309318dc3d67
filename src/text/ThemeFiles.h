#pragma once
// Theme files follow the rules of font files: with a font root, a template's theme path is opened
// inside that folder only.
#include <filesystem>
#include <optional>

#include "template/Themes.h"

namespace Tarquell {

// Reads theme files beneath `fontRoot` when there is one (never leaving it), else as the system
// resolves the path; regular files only in both cases.
ThemeFileReader themeFileReader(const std::optional<std::filesystem::path>& fontRoot);

}  // namespace Tarquell
