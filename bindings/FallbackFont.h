#pragma once
// The process-wide fallback font: what a Plot without a default font of its own draws with.
#include <optional>
#include <string>

namespace Tarquell {

// set_fallback_font(path | None). The path must name a regular file; the font itself is read
// at the first render that needs it, so setting it costs no load (import tarquell sets it).
// Needs the GIL.
void setFallbackFont(const std::optional<std::string>& path);

// The current fallback font's path, or nullptr when none is set. Needs the GIL.
const std::string* fallbackFontPath();

}  // namespace Tarquell
