#pragma once
// Writing a finished output file to a path.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace Tarquell {

// Writes `bytes` to `path` so that an existing regular file is only ever replaced by the
// complete content (pipes and devices are written into). Fails with
// "<who>: failed to write '<path>'".
void writeOutputFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, std::string_view who);

}  // namespace Tarquell
