// PNG encoding by stb_image_write.
#include "render/PngOutput.h"
#include "render/OutputFile.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <stdexcept>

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

struct MallocFree {
  void operator()(unsigned char* p) const { std::free(p); }
};

}  // namespace

std::vector<std::uint8_t> encodePng(const Canvas& canvas) {
  if (canvas.width <= 0 || canvas.height <= 0 || canvas.pixels.empty()) {
    throw std::runtime_error("CpuRenderer::writePng: image buffer is empty");
  }
  const std::uint64_t rowBytes = std::uint64_t{static_cast<std::uint32_t>(canvas.width)} * 4u;
  if (canvas.pixels.size() != rowBytes * static_cast<std::uint32_t>(canvas.height)) {
    throw std::runtime_error("CpuRenderer::writePng: image buffer does not match its size");
  }
  // The encoder sizes its buffers in int; larger images cannot be encoded safely.
  if ((rowBytes + 1) * static_cast<std::uint32_t>(canvas.height) > static_cast<std::uint64_t>(INT_MAX / 4)) {
    return {};
  }
  int length = 0;
  const std::unique_ptr<unsigned char, MallocFree> png(stbi_write_png_to_mem(
      canvas.pixels.data(), static_cast<int>(rowBytes), canvas.width, canvas.height, 4, &length));
  if (!png || length <= 0) return {};
  return std::vector<std::uint8_t>(png.get(), png.get() + length);
}

void writePng(const std::filesystem::path& path, const Canvas& canvas) {
  const std::vector<std::uint8_t> png = encodePng(canvas);
  if (png.empty()) throw std::runtime_error("CpuRenderer::writePng: failed to write '" + path.string() + "'");
  writeOutputFile(path, png, "CpuRenderer::writePng");
}

}  // namespace Tarquell
