#include "render/PngPhys.h"

#include <cmath>
#include <cstring>

#include <libdeflate.h>

namespace Tarquell {
namespace {

void putBigEndian32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

constexpr std::uint8_t kPngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr std::size_t kAfterHeader = 8 + 4 + 4 + 13 + 4;  // signature, IHDR length, tag, data, CRC

}  // namespace

std::uint32_t pixelsPerMetre(double dpi) {
  const double ppm = std::round(dpi / 0.0254);
  if (!(ppm >= 1.0) || !(ppm <= 2147483647.0)) return 0;
  return static_cast<std::uint32_t>(ppm);
}

std::array<std::uint8_t, 21> physChunk(std::uint32_t ppm) {
  std::array<std::uint8_t, 21> chunk{};
  putBigEndian32(chunk.data(), 9);
  std::memcpy(chunk.data() + 4, "pHYs", 4);
  putBigEndian32(chunk.data() + 8, ppm);
  putBigEndian32(chunk.data() + 12, ppm);
  chunk[16] = 1;  // unit: the metre
  putBigEndian32(chunk.data() + 17, libdeflate_crc32(0, chunk.data() + 4, 13));
  return chunk;
}

void insertPhysChunk(std::vector<std::uint8_t>& png, double dpi) {
  if (png.size() < kAfterHeader || std::memcmp(png.data(), kPngSignature, 8) != 0 ||
      std::memcmp(png.data() + 12, "IHDR", 4) != 0) {
    return;
  }
  const std::uint32_t ppm = pixelsPerMetre(dpi);
  if (ppm == 0) return;
  const auto chunk = physChunk(ppm);
  png.insert(png.begin() + static_cast<std::ptrdiff_t>(kAfterHeader), chunk.begin(), chunk.end());
}

}  // namespace Tarquell
