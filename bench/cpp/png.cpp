// Times PNG encoding of real figures: the encoder (Up filter and plotDeflate) against the former
// one (stb's filter choice and libdeflate level 1, the PngCompressor::Libdeflate switch), and
// libdeflate's other levels behind stb's filters. Sizes in bytes; times are the fastest of
// several runs, since the machine may be shared.
//   bench_png FIGURE.png ...             every measurement
//   bench_png --only=plot FIGURE.png     only encodePng with the given compressor (plot or
//                                        libdeflate), once, for an instruction count:
//   valgrind --tool=callgrind bench_png --only=plot FIGURE.png
#include <libdeflate.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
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
#pragma GCC diagnostic pop

#include "render/PlotDeflate.h"
#include "render/PngFilter.h"
#include "render/PngOutput.h"

using namespace Tarquell;

namespace {

// Fastest of 15 runs, in milliseconds.
template <class F>
double fastestMillis(F&& f) {
  // Starts above any real time so the first run always replaces it.
  double best = 1e300;
  for (int i = 0; i < 15; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  std::string only;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    // "--only=" changes the mode for every figure named after it, not for those before it.
    if (arg.rfind("--only=", 0) == 0) {
      only = arg.substr(7);
      continue;
    }
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels makes stb expand any input to RGBA, so the row size below is always w
    // × 4.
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
    if (!only.empty()) {
      // Any value other than "libdeflate" selects the plot compressor.
      const PngOptions options{only == "libdeflate" ? PngCompressor::Libdeflate : PngCompressor::Plot, {}};
      std::printf("%s: %zu bytes\n", argv[a], encodePng(canvas, options).size());
      continue;
    }
    std::printf("%s (%dx%d)\n", argv[a], w, h);

    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    // Each filtered row is preceded by one filter-type byte, so an image 100 pixels wide and 10
    // tall needs (400 + 1) × 10 = 4010 bytes.
    const std::size_t filteredBytes = (rowBytes + 1) * static_cast<std::size_t>(h);
    std::vector<std::uint8_t> chosen(filteredBytes), up(filteredBytes);
    const double chooseMs = fastestMillis([&] {
      filterPngRows(canvas.pixels.data(), rowBytes, static_cast<std::size_t>(w), static_cast<std::size_t>(h), chosen.data());
    });
    const double upMs = fastestMillis([&] {
      // The filter works in place, so every run copies the original pixels back in first, and that
      // copy is part of the measured time.
      std::copy(canvas.pixels.begin(), canvas.pixels.end(), up.begin());
      upFilterPngRowsInPlace(up.data(), static_cast<std::size_t>(w), static_cast<std::size_t>(h));
    });
    std::printf("  row filters: stb's choice %6.2f ms, Up (with a copy of the pixels) %6.2f ms\n", chooseMs, upMs);
    // One output buffer, sized generously from plotDeflate's bound, serves plotDeflate and every
    // libdeflate level.
    std::vector<std::uint8_t> out(plotDeflateBound(filteredBytes) * 2 + 1024);
    std::size_t plotLength = 0;
    // plotDeflate compresses the Up-filtered rows, while libdeflate below compresses stb's choice
    // of filters.
    const double plotMs = fastestMillis([&] { plotLength = plotDeflate(up.data(), up.size(), out.data(), out.size()); });
    std::size_t level1 = 0;
    for (int level = 1; level <= 6; ++level) {
      // Each level gets a fresh compressor, freed once its timing is done.
      libdeflate_compressor* c = libdeflate_alloc_compressor(level);
      std::size_t length = 0;
      const double ms = fastestMillis(
          [&] { length = libdeflate_zlib_compress(c, chosen.data(), chosen.size(), out.data(), out.size()); });
      libdeflate_free_compressor(c);
      // Level 1's size is kept as the reference for the ratio printed after the loop.
      if (level == 1) level1 = length;
      std::printf("  libdeflate level %d, stb's filters  %7.2f ms  %9zu bytes\n", level, ms, length);
    }
    std::printf("  plotDeflate, Up filter           %7.2f ms  %9zu bytes  (%.3fx libdeflate level 1)\n", plotMs,
                plotLength, static_cast<double>(plotLength) / static_cast<double>(level1));
    // Both encodePng runs start from the same canvas, so only the compressor switch differs
    // between them.
    for (const auto& [name, compressor] :
         {std::pair{"encodePng", PngCompressor::Plot}, std::pair{"encodePng, libdeflate switch", PngCompressor::Libdeflate}}) {
      std::size_t pngBytes = 0;
      const PngOptions options{compressor, {}};
      const double ms = fastestMillis([&] { pngBytes = encodePng(canvas, options).size(); });
      std::printf("  %-31s %7.2f ms  %9zu bytes\n", name, ms, pngBytes);
    }
  }
  return 0;
}
