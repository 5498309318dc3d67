#pragma once
#include <rapidjson/document.h>

#include "text/ITextEngine.h"

namespace Tarquell {

// Registers every entry of the template root's "fonts" array with the engine.
void registerFonts(ITextEngine& engine, const rapidjson::Value& root);

}  // namespace Tarquell
