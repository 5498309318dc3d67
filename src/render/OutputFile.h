#pragma once
// Writing a finished output file to a path.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace Tarquell {

// Writes `bytes` to `path` so that an existing regular file is only ever replaced by the
// complete content; pipes, devices, /proc/self/fd links and regular files that a rename would
// detach from other links, another owner or a read-only directory are written into. Fails with
// "<who>: failed to write '<path>'", followed by the system's reason for a link loop.
void writeOutputFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, std::string_view who);

}  // namespace Tarquell
