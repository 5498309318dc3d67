// PNG encoding: the bytes stb_image_write writes for an RGBA image (same chunks, same row
// filters) with its deflate replaced by libdeflate, built without its intermediate copies: the
// rows are filtered where the pixels are.
#include "render/PngOutput.h"
#include "render/OutputFile.h"
#include "render/PixelBuffers.h"
#include "render/PngFilter.h"
#include "render/ZlibDeflate.h"
#include "template/MessageText.h"

#include <libdeflate.h>

#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace Tarquell {

namespace {

std::uint8_t* putU32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
  return p + 4;
}

// A chunk whose `length` data bytes already follow its tag at p + 8: length, tag, CRC.
std::uint8_t* closeChunk(std::uint8_t* p, const char* tag, std::size_t length) {
  putU32(p, static_cast<std::uint32_t>(length));
  std::memcpy(p + 4, tag, 4);
  const std::uint32_t crc = libdeflate_crc32(0, p + 4, length + 4);
  return putU32(p + 8 + length, crc);
}

constexpr std::uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr std::size_t kHeaderBytes = 8 + 12 + 13;  // signature, IHDR
constexpr std::size_t kTrailerBytes = 12 + 12;     // IDAT's length, tag and CRC; IEND

// Bytes of the canvas's rows and of the filtered rows; nothing when the image is too large
// for 31-bit chunk lengths (refused as before). Throws for an empty or inconsistent canvas.
std::optional<std::pair<std::size_t, std::size_t>> encodedSizes(const Canvas& canvas) {
  if (canvas.width <= 0 || canvas.height <= 0 || canvas.pixels.empty()) {
    throw std::runtime_error("CpuRenderer::writePng: image buffer is empty");
  }
  const std::uint64_t rowBytes = std::uint64_t{static_cast<std::uint32_t>(canvas.width)} * 4u;
  const std::uint64_t height = static_cast<std::uint32_t>(canvas.height);
  if (canvas.pixels.size() != rowBytes * height) {
    throw std::runtime_error("CpuRenderer::writePng: image buffer does not match its size");
  }
  if ((rowBytes + 1) * height > static_cast<std::uint64_t>(INT_MAX / 4)) return std::nullopt;
  return std::pair{static_cast<std::size_t>(rowBytes * height), static_cast<std::size_t>((rowBytes + 1) * height)};
}

// Filters the rows where `pixels` holds them (it grows to the filtered size), then deflates.
std::vector<std::uint8_t> encodeInPlace(std::vector<std::uint8_t>& pixels, std::int32_t width, std::int32_t height,
                                        std::size_t filteredBytes) {
  pixels.resize(filteredBytes);
  filterPngRowsInPlace(pixels.data(), static_cast<std::size_t>(width), static_cast<std::size_t>(height));

  // The bound is about the size of the pixels, but a figure compresses to a few percent of it:
  // the buffer is left uninitialised so that only the pages written are ever touched.
  const std::size_t bound = zlibBound(filteredBytes);
  const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kHeaderBytes + bound + kTrailerBytes]);
  std::uint8_t* p = buffer.get();
  std::memcpy(p, kSignature, 8);
  std::uint8_t* header = p + 8;
  std::uint8_t* d = header + 8;
  d = putU32(d, static_cast<std::uint32_t>(width));
  d = putU32(d, static_cast<std::uint32_t>(height));
  const std::uint8_t depthAndType[5] = {8, 6, 0, 0, 0};  // 8 bits, RGBA, deflate, no interlace
  std::memcpy(d, depthAndType, 5);
  std::uint8_t* idat = closeChunk(header, "IHDR", 13);

  const std::size_t zlen = zlibCompress(pixels.data(), filteredBytes, idat + 8, bound);
  if (zlen == 0 || zlen > static_cast<std::size_t>(INT_MAX)) return {};
  std::uint8_t* end = closeChunk(idat, "IDAT", zlen);
  end = closeChunk(end, "IEND", 0);
  return std::vector<std::uint8_t>(buffer.get(), end);
}

}  // namespace

std::vector<std::uint8_t> encodePng(const Canvas& canvas) {
  const auto sizes = encodedSizes(canvas);
  if (!sizes) return {};
  std::vector<std::uint8_t> pixels = takePixelBuffer(sizes->second);
  pixels.assign(canvas.pixels.begin(), canvas.pixels.end());
  std::vector<std::uint8_t> png = encodeInPlace(pixels, canvas.width, canvas.height, sizes->second);
  keepPixelBuffer(std::move(pixels));
  return png;
}

std::vector<std::uint8_t> encodePng(Canvas&& canvas) {
  const auto sizes = encodedSizes(canvas);
  if (!sizes) return {};
  std::vector<std::uint8_t> png = encodeInPlace(canvas.pixels, canvas.width, canvas.height, sizes->second);
  keepPixelBuffer(std::move(canvas.pixels));
  canvas = Canvas{};
  return png;
}

void writePng(const std::filesystem::path& path, const Canvas& canvas) {
  const std::vector<std::uint8_t> png = encodePng(canvas);
  if (png.empty()) throw std::runtime_error("CpuRenderer::writePng: failed to write " + quotedForMessage(path.native()));
  writeOutputFile(path, png, "CpuRenderer::writePng");
}

}  // namespace Tarquell
