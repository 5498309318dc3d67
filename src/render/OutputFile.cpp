// Output files are written to a temporary file beside the target and renamed over it, so an
// existing file is only ever replaced by a complete file and a failed write leaves nothing behind.
#include "render/OutputFile.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

#include <unistd.h>

namespace Tarquell {

namespace {

struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// A new, exclusively created file beside `target`; null when none can be created.
std::FILE* createTemporary(const std::filesystem::path& target, std::filesystem::path& name) {
  // Unpredictable enough to avoid clashes; "x" mode makes a clash fail rather than share.
  std::mt19937_64 random(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                         static_cast<std::uint64_t>(::getpid()) << 32);
  const std::filesystem::path dir = target.parent_path();
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(random()));
    std::string leaf(1, '.');
    leaf += target.filename().string();
    leaf += suffix;
    name = dir / leaf;
    if (std::FILE* f = std::fopen(name.c_str(), "wbx")) return f;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

// The file a path names once symbolic links are followed (a dangling link names its target),
// so that the rename replaces the target and keeps the link.
std::filesystem::path followLinks(std::filesystem::path path) {
  std::error_code ec;
  for (int hops = 0; hops < 40 && std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec)); ++hops) {
    const std::filesystem::path link = std::filesystem::read_symlink(path, ec);
    if (ec) break;
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return path;
}

bool writeAll(std::FILE* file, std::span<const std::uint8_t> bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
}

}  // namespace

void writeOutputFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, std::string_view who) {
  const auto fail = [&]() -> void {
    throw std::runtime_error(std::string(who) + ": failed to write '" + path.string() + "'");
  };
  std::error_code ec;
  const std::filesystem::path target = followLinks(path);
  const std::filesystem::file_status status = std::filesystem::status(target, ec);
  const bool exists = !ec && std::filesystem::exists(status);

  // Pipes, devices and the like cannot be replaced by a rename: they are written into, as
  // opening the path would.
  if (exists && !std::filesystem::is_regular_file(status)) {
    std::unique_ptr<std::FILE, FileClose> out(std::fopen(target.c_str(), "wb"));
    if (!out) fail();
    const bool written = writeAll(out.get(), bytes);
    if (std::fclose(out.release()) != 0 || !written) fail();
    return;
  }

  // A file that could not be opened for writing is not replaced either.
  if (exists && ::access(target.c_str(), W_OK) != 0) fail();

  std::filesystem::path temporary;
  std::unique_ptr<std::FILE, FileClose> file(createTemporary(target, temporary));
  if (!file) fail();
  const auto discard = [&] {
    file.reset();
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
  };
  const bool written = writeAll(file.get(), bytes);
  const bool closed = std::fclose(file.release()) == 0;
  if (!written || !closed) {
    discard();
    fail();
  }
  // Keep the permissions of a file being replaced.
  if (exists) std::filesystem::permissions(temporary, status.permissions(), ec);
  std::filesystem::rename(temporary, target, ec);
  if (ec) {
    discard();
    fail();
  }
}

}  // namespace Tarquell
