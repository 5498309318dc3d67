#pragma once
// PNG encoding of a canvas, and writing it to a path.
#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "render/CpuRenderer.h"

namespace Tarquell {

// How the rows are filtered and deflated.
enum class PngCompressor {
  Plot,        // Up filter, plotDeflate: the default
  Libdeflate,  // stb's per-row filter choice and libdeflate level 1: the former encoder, for comparison
};

// An ancillary chunk written between IHDR and IDAT (e.g. the pixel density).
struct PngChunk {
  std::array<char, 4> tag{};
  std::vector<std::uint8_t> data;
};

struct PngOptions {
  PngCompressor compressor = PngCompressor::Plot;
  std::vector<PngChunk> beforeImageData;
};

// Work units per pixel of encoding a canvas: filtering and compressing a pixel costs several
// plain fills of it.
inline constexpr std::uint64_t kPngWorkPerPixel = 8;

// The PNG file's bytes: signature, IHDR (8-bit RGBA), the extra chunks, one IDAT, IEND; empty
// when the encoder could not encode the canvas. Throws for a canvas with no pixels or whose
// buffer does not match its size.
std::vector<std::uint8_t> encodePng(const Canvas& canvas, const PngOptions& options = {});
// The same bytes, filtering the rows in the canvas's own buffer (the canvas is left empty);
// cheapest when the buffer was reserved with a byte per row to spare, as renders reserve it.
std::vector<std::uint8_t> encodePng(Canvas&& canvas, const PngOptions& options = {});

// Encodes the canvas and writes it with writeOutputFile.
void writePng(const std::filesystem::path& path, const Canvas& canvas);

}  // namespace Tarquell
