// PNG output: the canvas is encoded in memory by stb_image_write, then written to a
// temporary file beside the target and renamed over it, so an existing file is only ever
// replaced by a complete image and a failed write leaves nothing behind.
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

#include <unistd.h>

#include "render/CpuRenderer.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace Tarquell {

namespace {

[[noreturn]] void failWrite(const std::filesystem::path& path) {
  throw std::runtime_error("CpuRenderer::writePng: failed to write '" + path.string() + "'");
}

struct MallocFree {
  void operator()(unsigned char* p) const { std::free(p); }
};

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

}  // namespace

void writePng(const std::filesystem::path& path, const Canvas& canvas) {
  if (canvas.width <= 0 || canvas.height <= 0 || canvas.pixels.empty()) {
    throw std::runtime_error("CpuRenderer::writePng: image buffer is empty");
  }
  const std::uint64_t rowBytes = std::uint64_t{static_cast<std::uint32_t>(canvas.width)} * 4u;
  if (canvas.pixels.size() != rowBytes * static_cast<std::uint32_t>(canvas.height)) {
    throw std::runtime_error("CpuRenderer::writePng: image buffer does not match its size");
  }
  // The encoder sizes its buffers in int; larger images cannot be encoded safely.
  if ((rowBytes + 1) * static_cast<std::uint32_t>(canvas.height) > static_cast<std::uint64_t>(INT_MAX / 4)) {
    failWrite(path);
  }

  int length = 0;
  const std::unique_ptr<unsigned char, MallocFree> png(stbi_write_png_to_mem(
      canvas.pixels.data(), static_cast<int>(rowBytes), canvas.width, canvas.height, 4, &length));
  if (!png || length <= 0) failWrite(path);

  std::error_code ec;
  const std::filesystem::path target = followLinks(path);
  const std::filesystem::file_status status = std::filesystem::status(target, ec);
  const bool exists = !ec && std::filesystem::exists(status);

  // Pipes, devices and the like cannot be replaced by a rename: they are written into, as
  // opening the path would.
  if (exists && !std::filesystem::is_regular_file(status)) {
    std::unique_ptr<std::FILE, FileClose> out(std::fopen(target.c_str(), "wb"));
    if (!out) failWrite(path);
    const std::size_t size = static_cast<std::size_t>(length);
    const bool written = std::fwrite(png.get(), 1, size, out.get()) == size && std::fflush(out.get()) == 0;
    if (std::fclose(out.release()) != 0 || !written) failWrite(path);
    return;
  }

  // A file that could not be opened for writing is not replaced either.
  if (exists && ::access(target.c_str(), W_OK) != 0) failWrite(path);

  std::filesystem::path temporary;
  std::unique_ptr<std::FILE, FileClose> file(createTemporary(target, temporary));
  if (!file) failWrite(path);
  const auto discard = [&] {
    file.reset();
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
  };
  const std::size_t size = static_cast<std::size_t>(length);
  const bool written = std::fwrite(png.get(), 1, size, file.get()) == size && std::fflush(file.get()) == 0;
  const bool closed = std::fclose(file.release()) == 0;
  if (!written || !closed) {
    discard();
    failWrite(path);
  }
  // Keep the permissions of a file being replaced.
  if (exists) std::filesystem::permissions(temporary, status.permissions(), ec);
  std::filesystem::rename(temporary, target, ec);
  if (ec) {
    discard();
    failWrite(path);
  }
}

}  // namespace Tarquell
