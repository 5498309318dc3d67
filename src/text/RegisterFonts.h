#pragma once
#include <rapidjson/document.h>

#include <filesystem>
#include <optional>

#include "text/ITextEngine.h"

namespace Tarquell {

// Registers every entry of the template root's "fonts" array with the engine. With a font
// root, each path is opened inside that folder and every refusal names only the entry's
// template path, never what the file system holds.
void registerFonts(ITextEngine& engine, const rapidjson::Value& root,
                   const std::optional<std::filesystem::path>& fontRoot = std::nullopt);

}  // namespace Tarquell
