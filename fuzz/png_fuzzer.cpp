// libFuzzer target over the PNG encoder: a canvas built from the input is encoded, inflated by
// zlib, unfiltered and compared with the canvas pixel for pixel; any difference aborts.
//
// Input: width - 1 and height - 1 (one byte each), a mode byte, then the material:
//   mode 0: the pixels' bytes, repeated to fill the canvas (seeds: crops of real figures);
//   mode 1: runs, (length, palette index) pairs over a palette of 4 colours from the first 16 bytes;
//   mode 2: rows, each either a copy of the row above with one pixel changed or fresh bytes.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/PngOutput.h"

namespace {

using namespace Tarquell;

std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void check(bool ok) {
  if (!ok) std::abort();
}

Canvas canvasFrom(const std::uint8_t* data, std::size_t size) {
  Canvas c;
  c.width = data[0] + 1;
  c.height = data[1] + 1;
  const int mode = data[2] % 3;
  const std::uint8_t* m = data + 3;
  const std::size_t n = size - 3;
  c.pixels.assign(static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height) * 4, 0);
  if (n == 0) return c;
  const std::size_t rowBytes = static_cast<std::size_t>(c.width) * 4;
  if (mode == 0) {
    for (std::size_t i = 0; i < c.pixels.size(); ++i) c.pixels[i] = m[i % n];
  } else if (mode == 1) {
    std::uint8_t palette[16] = {};
    std::memcpy(palette, m, std::min<std::size_t>(n, 16));
    std::size_t at = 0;
    for (std::size_t k = 16; k + 1 < n && at < c.pixels.size(); k += 2) {
      const std::size_t run = (std::size_t{m[k]} + 1) * 16;
      const std::uint8_t* colour = palette + (m[k + 1] % 4) * 4;
      for (std::size_t r = 0; r < run && at < c.pixels.size(); ++r, at += 4) std::memcpy(&c.pixels[at], colour, 4);
    }
  } else {
    std::size_t k = 0;
    for (std::size_t y = 0; y < static_cast<std::size_t>(c.height); ++y) {
      std::uint8_t* row = &c.pixels[y * rowBytes];
      const std::uint8_t op = m[k++ % n];
      if (y > 0 && op % 4 != 0) {
        std::memcpy(row, row - rowBytes, rowBytes);
        row[(std::size_t{op} * 4) % rowBytes] ^= m[k++ % n];
      } else {
        for (std::size_t i = 0; i < rowBytes; ++i) row[i] = m[k++ % n];
      }
    }
  }
  return c;
}

std::uint8_t predictor(int filter, int a, int b, int c) {
  switch (filter) {
    case 0: return 0;
    case 1: return static_cast<std::uint8_t>(a);
    case 2: return static_cast<std::uint8_t>(b);
    case 3: return static_cast<std::uint8_t>((a + b) / 2);
    default: {
      const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
      return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
    }
  }
}

// Inflates and unfilters the PNG's single IDAT; checks the chunk layout on the way.
std::vector<std::uint8_t> decode(const std::vector<std::uint8_t>& png, const Canvas& c) {
  static const std::uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  check(png.size() > 8 + 25 + 12 + 12 && std::memcmp(png.data(), kSignature, 8) == 0);
  check(std::memcmp(png.data() + 12, "IHDR", 4) == 0);
  check(be32(png.data() + 16) == static_cast<std::uint32_t>(c.width) && be32(png.data() + 20) == static_cast<std::uint32_t>(c.height));
  const std::uint8_t* idat = png.data() + 33;
  check(std::memcmp(idat + 4, "IDAT", 4) == 0);
  const std::uint32_t length = be32(idat);
  check(33 + 12 + std::size_t{length} + 12 == png.size());
  check(crc32(0, idat + 4, length + 4) == be32(idat + 8 + length));
  const std::size_t rowBytes = static_cast<std::size_t>(c.width) * 4;
  std::vector<std::uint8_t> raw((rowBytes + 1) * static_cast<std::size_t>(c.height) + 1);
  uLongf rawLength = raw.size();
  check(uncompress(raw.data(), &rawLength, idat + 8, length) == Z_OK);
  check(rawLength == raw.size() - 1);
  std::vector<std::uint8_t> pixels(rowBytes * static_cast<std::size_t>(c.height));
  for (std::size_t y = 0; y < static_cast<std::size_t>(c.height); ++y) {
    const std::uint8_t* in = &raw[y * (rowBytes + 1)];
    check(in[0] <= 4);
    std::uint8_t* out = &pixels[y * rowBytes];
    const std::uint8_t* up = y ? out - rowBytes : nullptr;
    for (std::size_t i = 0; i < rowBytes; ++i) {
      const int a = i >= 4 ? out[i - 4] : 0, b = up ? up[i] : 0, cc = up && i >= 4 ? up[i - 4] : 0;
      out[i] = static_cast<std::uint8_t>(in[1 + i] + predictor(in[0], a, b, cc));
    }
  }
  return pixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  Canvas canvas = canvasFrom(data, size);
  const std::vector<std::uint8_t> png = encodePng(canvas);
  check(decode(png, canvas) == canvas.pixels);
  check(encodePng(std::move(canvas)) == png);
  return 0;
}
