// PNG encoding: the rows are filtered where the pixels are, then deflated straight into the
// file's buffer between its chunk headers.
#include "render/PngOutput.h"
#include "render/OutputFile.h"
#include "render/PixelBuffers.h"
#include "render/PlotDeflate.h"
#include "render/PngFilter.h"
#include "render/ZlibDeflate.h"
#include "template/MessageText.h"

#include <libdeflate.h>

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
constexpr std::uint64_t kMaxChunkBytes = 0x7FFFFFFF;

// Bytes of the canvas's rows and of the filtered rows; nothing when the filtered rows could
// not fit one chunk even stored. Throws for an empty or inconsistent canvas.
std::optional<std::pair<std::size_t, std::size_t>> encodedSizes(const Canvas& canvas) {
  if (canvas.width <= 0 || canvas.height <= 0 || canvas.pixels.empty()) {
    throw std::runtime_error("CpuRenderer::writePng: image buffer is empty");
  }
  const std::uint64_t rowBytes = std::uint64_t{static_cast<std::uint32_t>(canvas.width)} * 4u;
  const std::uint64_t height = static_cast<std::uint32_t>(canvas.height);
  if (canvas.pixels.size() != rowBytes * height) {
    throw std::runtime_error("CpuRenderer::writePng: image buffer does not match its size");
  }
  const std::uint64_t filtered = (rowBytes + 1) * height;
  if (plotDeflateBound(filtered) > kMaxChunkBytes) return std::nullopt;
  return std::pair{static_cast<std::size_t>(rowBytes * height), static_cast<std::size_t>(filtered)};
}

std::size_t extraBytes(const PngOptions& options) {
  std::size_t n = 0;
  for (const PngChunk& c : options.beforeImageData) n += 12 + c.data.size();
  return n;
}

// Filters the rows where `pixels` holds them (it grows to the filtered size), then deflates.
std::vector<std::uint8_t> encodeInPlace(std::vector<std::uint8_t>& pixels, std::int32_t width, std::int32_t height,
                                        std::size_t filteredBytes, const PngOptions& options) {
  pixels.resize(filteredBytes);
  const bool plot = options.compressor == PngCompressor::Plot;
  if (plot) {
    upFilterPngRowsInPlace(pixels.data(), static_cast<std::size_t>(width), static_cast<std::size_t>(height));
  } else {
    filterPngRowsInPlace(pixels.data(), static_cast<std::size_t>(width), static_cast<std::size_t>(height));
  }

  // The bound is about the size of the pixels, but a figure compresses to a few percent of it:
  // the buffer is left uninitialised so that only the pages written are ever touched.
  const std::size_t bound = plot ? plotDeflateBound(filteredBytes) : zlibBound(filteredBytes);
  const std::size_t extra = extraBytes(options);
  const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kHeaderBytes + extra + bound + kTrailerBytes]);
  std::uint8_t* p = buffer.get();
  std::memcpy(p, kSignature, 8);
  std::uint8_t* header = p + 8;
  std::uint8_t* d = header + 8;
  d = putU32(d, static_cast<std::uint32_t>(width));
  d = putU32(d, static_cast<std::uint32_t>(height));
  const std::uint8_t depthAndType[5] = {8, 6, 0, 0, 0};  // 8 bits, RGBA, deflate, no interlace
  std::memcpy(d, depthAndType, 5);
  std::uint8_t* next = closeChunk(header, "IHDR", 13);
  // Optional chunks go here, before the image data, where PNG readers expect them.
  for (const PngChunk& c : options.beforeImageData) {
    if (!c.data.empty()) std::memcpy(next + 8, c.data.data(), c.data.size());
    next = closeChunk(next, c.tag.data(), c.data.size());
  }
  std::uint8_t* idat = next;

  const std::size_t zlen = plot ? plotDeflate(pixels.data(), filteredBytes, idat + 8, bound)
                                : zlibCompress(pixels.data(), filteredBytes, idat + 8, bound);
  if (zlen == 0 || zlen > kMaxChunkBytes) return {};
  std::uint8_t* end = closeChunk(idat, "IDAT", zlen);
  end = closeChunk(end, "IEND", 0);
  return std::vector<std::uint8_t>(buffer.get(), end);
}

}  // namespace

std::vector<std::uint8_t> encodePng(const Canvas& canvas, const PngOptions& options) {
  const auto sizes = encodedSizes(canvas);
  if (!sizes) return {};
  std::vector<std::uint8_t> pixels = takePixelBuffer(sizes->second);
  pixels.assign(canvas.pixels.begin(), canvas.pixels.end());
  std::vector<std::uint8_t> png = encodeInPlace(pixels, canvas.width, canvas.height, sizes->second, options);
  keepPixelBuffer(std::move(pixels));
  return png;
}

std::vector<std::uint8_t> encodePng(Canvas&& canvas, const PngOptions& options) {
  const auto sizes = encodedSizes(canvas);
  if (!sizes) return {};
  std::vector<std::uint8_t> png = encodeInPlace(canvas.pixels, canvas.width, canvas.height, sizes->second, options);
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
