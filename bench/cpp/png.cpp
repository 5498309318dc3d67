// Times PNG encoding of real figures: the row filters, libdeflate at each level, stb's own
// deflate (level 8, what PNG output used before), and the whole encodePng. Sizes in bytes.
//   bench_png FIGURE.png ...   (e.g. examples/golden/*.png)
#include <libdeflate.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "render/PngFilter.h"
#include "render/PngOutput.h"

using namespace Tarquell;

namespace {

// Median of 9 runs, in milliseconds.
template <class F>
double medianMillis(F&& f) {
  std::vector<double> t;
  for (int i = 0; i < 9; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  for (int a = 1; a < argc; ++a) {
    int w = 0, h = 0, n = 0;
    stbi_uc* data = stbi_load(argv[a], &w, &h, &n, 4);
    if (!data) {
      std::fprintf(stderr, "cannot read %s\n", argv[a]);
      return 1;
    }
    Canvas canvas;
    canvas.width = w;
    canvas.height = h;
    canvas.pixels.assign(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
    std::printf("%s (%dx%d)\n", argv[a], w, h);

    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    std::vector<std::uint8_t> filtered((rowBytes + 1) * static_cast<std::size_t>(h));
    const double filterMs = medianMillis(
        [&] { filterPngRows(canvas.pixels.data(), rowBytes, static_cast<std::size_t>(w), static_cast<std::size_t>(h), filtered.data()); });
    std::printf("  row filters (stb's rule)        %7.2f ms\n", filterMs);
    int stbLength = 0;
    const double stbMs = medianMillis([&] {
      int zlen = 0;
      unsigned char* z = stbi_zlib_compress(filtered.data(), static_cast<int>(filtered.size()), &zlen, 8);
      std::free(z);
      stbLength = zlen;
    });
    std::printf("  stb deflate, level 8            %7.2f ms  %9d bytes\n", stbMs, stbLength);
    std::vector<std::uint8_t> out(filtered.size() * 2 + 1024);
    for (int level = 1; level <= 9; ++level) {
      libdeflate_compressor* c = libdeflate_alloc_compressor(level);
      std::size_t length = 0;
      const double ms = medianMillis(
          [&] { length = libdeflate_zlib_compress(c, filtered.data(), filtered.size(), out.data(), out.size()); });
      libdeflate_free_compressor(c);
      std::printf("  libdeflate, level %d             %7.2f ms  %9zu bytes\n", level, ms, length);
    }
    std::size_t pngBytes = 0;
    const double encodeMs = medianMillis([&] { pngBytes = encodePng(canvas).size(); });
    std::printf("  encodePng                       %7.2f ms  %9zu bytes\n", encodeMs, pngBytes);
  }
  return 0;
}
