/*
 * Returns an empty reader without a font root, else one that reads each path, opened beneath a
 * copied root, into a string.
 */
#include "text/ThemeFiles.h"

#include <string>
#include <vector>

#include "text/FontFile.h"

namespace Tarquell {

ThemeFileReader themeFileReader(const std::optional<std::filesystem::path>& fontRoot) {
  if (!fontRoot) return {};
  return [root = *fontRoot](const std::string& path) {
    const std::vector<unsigned char> bytes = FontFile::openBeneath(root, path).readAll();
    return std::string(bytes.begin(), bytes.end());
  };
}

}  // namespace Tarquell
