#pragma once
// Themes: named (or file-held) sets of template-wide `config` values.
#include <span>
#include <string_view>

#include <rapidjson/document.h>

namespace Tarquell {

// The built-in theme names, "default" first.
std::span<const std::string_view> themeNames();

// True when `text` names a theme file rather than a built-in theme: it ends in ".json"
// (any case) or holds a path separator.
bool isThemeFile(std::string_view text);

// The config values of the template root's `theme`: an empty object for none or "default", the
// built-in values for a theme name (trimmed, any case), the parsed file for a file path (read as
// given, like font paths). Throws std::runtime_error "<operation>: ..." naming 'theme':
// "'theme' must be a string", "unsupported theme '<text>' at 'theme'", "unable to open theme
// file '<path>' at 'theme'", the parse and nesting messages of parseJson for "theme file '<path>'",
// and "theme file '<path>' must hold a JSON object".
rapidjson::Document themeConfig(const rapidjson::Value& root, std::string_view operation);

}  // namespace Tarquell
