#pragma once
#include <rapidjson/document.h>

#include "spec/PlotSpec.h"
#include "template/Themes.h"

namespace Tarquell {

// Reads the raw template (no defaults merged) into a PlotSpec, validating every key it reads.
PlotSpec compileTemplateToSpec(const rapidjson::Value& root, const ThemeFileReader& readThemeFile = {});

}  // namespace Tarquell
