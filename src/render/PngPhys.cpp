/*
 * Turns a dots-per-inch value into a pHYs chunk: pixelsPerMetre validates and rounds, physChunk
 * lays out the bytes, and withPhys adds the chunk to default encoder options.
 */
#include "render/PngPhys.h"

#include <cmath>

namespace Tarquell {
namespace {

void putBigEndian32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

}  // namespace

std::uint32_t pixelsPerMetre(double dpi) {
  // For example, 96 dpi gives 3779.53, which rounds to 3780.
  const double ppm = std::round(dpi / 0.0254);
  // Negated comparisons make NaN fail too; infinities and negatives also give 0.
  if (!(ppm >= 1.0) || !(ppm <= 2147483647.0)) return 0;
  return static_cast<std::uint32_t>(ppm);
}

std::optional<PngChunk> physChunk(double dpi) {
  const std::uint32_t ppm = pixelsPerMetre(dpi);
  if (ppm == 0) return std::nullopt;
  // Nine bytes: X and Y pixels per metre big-endian, then the unit byte.
  PngChunk chunk{{'p', 'H', 'Y', 's'}, std::vector<std::uint8_t>(9)};
  putBigEndian32(chunk.data.data(), ppm);
  putBigEndian32(chunk.data.data() + 4, ppm);
  chunk.data[8] = 1;  // unit: the metre
  return chunk;
}

PngOptions withPhys(double dpi) {
  PngOptions options;
  if (auto chunk = physChunk(dpi)) options.beforeImageData.push_back(std::move(*chunk));
  return options;
}

}  // namespace Tarquell
