/*
 * Holds the process-wide fallback font path in a function-local static. Setting a path first
 * checks that it names a regular file, and None clears it.
 */
#include "FallbackFont.h"

#include <filesystem>
#include <stdexcept>

#include "template/MessageText.h"

namespace Tarquell {
namespace {

std::optional<std::string>& fallback() {
  static std::optional<std::string> path;  // read and written with the GIL held
  return path;
}

}  // namespace

void setFallbackFont(const std::optional<std::string>& path) {
  if (path) {
    std::error_code ec;
    // The error_code overload turns a missing or inaccessible path into a false result instead of
    // a thrown filesystem_error.
    if (!std::filesystem::is_regular_file(std::filesystem::path(*path), ec)) {
      throw std::runtime_error("set_fallback_font: unable to open font file " + quotedForMessage(*path));
    }
  }
  fallback() = path;
}

const std::string* fallbackFontPath() { return fallback() ? &*fallback() : nullptr; }

}  // namespace Tarquell
