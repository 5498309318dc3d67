#pragma once
// Themes: named (or file-held) sets of template-wide `config` values.
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

namespace Tarquell {

// The built-in theme names, "default" first.
std::span<const std::string_view> themeNames();

// True when `text` names a theme file rather than a built-in theme: it ends in ".json"
// (any case) or holds a path separator.
bool isThemeFile(std::string_view text);

// Reads a theme file's bytes; throws (any std::exception) when it cannot, and the caller reports
// only that the file could not be opened.
using ThemeFileReader = std::function<std::string(const std::string& path)>;

// The config values of the template root's `theme`: an empty object for none or "default", the
// built-in values for a theme name (trimmed, any case), the parsed file for a file path (read as
// given, like font paths, by `read`; without one: opened as the system resolves the path, regular
// files only, so that a device or FIFO is never read). Throws std::runtime_error "<operation>: ..." naming 'theme':
// "'theme' must be a string", "unsupported theme '<text>' at 'theme'", "unable to open theme
// file '<path>' at 'theme'", the parse and nesting messages of parseJson for "theme file '<path>'",
// and "theme file '<path>' must hold a JSON object".
rapidjson::Document themeConfig(const rapidjson::Value& root, std::string_view operation,
                                const ThemeFileReader& read = {});

}  // namespace Tarquell
