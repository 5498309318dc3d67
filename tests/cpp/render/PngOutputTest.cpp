/*
 * Exercises encodePng and writePng by decoding their output with stb_image and comparing it to the
 * source Canvas. With the Libdeflate compressor, the encoder must also match stb_image_write byte
 * for byte, because stb_image_write's zlib hook is pointed at the same zlibCompress. Further tests
 * check that all five row filters get chosen, that worst-case sizes stay bounded and that extra
 * chunks land after IHDR. They also check that writePng replaces files whole and reports failures
 * with the path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <utility>
#include <stdexcept>
#include <string>

#include "RenderTestSupport.h"
#include "render/CpuRenderer.h"
#include "render/PngFilter.h"
#include "render/PngOutput.h"
#include "render/ZlibDeflate.h"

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

// stb_image_write with libdeflate behind its deflate hook: the bytes encodePng must match.
namespace {
// Has the signature stb_image_write expects of STBIW_ZLIB_COMPRESS. The buffer comes from malloc
// because stb_image_write releases the result with free, and the quality argument is ignored.
unsigned char* referenceZlib(unsigned char* data, int size, int* outSize, int /*quality*/) {
  const std::size_t bound = Tarquell::zlibBound(static_cast<std::size_t>(size));
  auto* out = static_cast<unsigned char*>(std::malloc(bound));
  *outSize = static_cast<int>(Tarquell::zlibCompress(data, static_cast<std::size_t>(size), out, bound));
  return out;
}
}  // namespace
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
// Defined before the implementation include, so stb_image_write's encoder compiles against
// referenceZlib instead of its own deflate.
#define STBIW_ZLIB_COMPRESS referenceZlib
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

using namespace Tarquell;
using namespace RenderTest;
namespace fs = std::filesystem;

namespace {

class PngOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarquell_png_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Decodes a PNG file as RGBA.
  static Canvas decode(const fs::path& path) {
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels makes stb_image expand whatever the file holds to RGBA. On failure,
    // the empty Canvas makes later comparisons fail instead of reading null data.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    Canvas c;
    if (!data) return c;
    c.width = w;
    c.height = h;
    c.pixels.assign(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
    return c;
  }

  // Counts directory entries, so tests can see that no temporary file was left beside the output.
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  fs::path dir_;
};

// A call that returns normally is a failure; any other exception type escapes and is reported by
// the test framework as an error.
void expectRuntimeError(const std::function<void()>& call, const std::string& message) {
  try {
    call();
    ADD_FAILURE() << "no error, expected " << message;
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(e.what(), message);
  }
}

TEST_F(PngOutput, KeepsPixelsAndAlphaUnchanged) {
  const Canvas one = makeCanvas(1, 1, Rgba{12, 200, 77, 31});
  writePng(dir_ / "one.png", one);
  const Canvas back = decode(dir_ / "one.png");
  ASSERT_EQ(back.width, 1);
  EXPECT_EQ(pixel(back, 0, 0), (Rgba{12, 200, 77, 31}));

  Canvas grid = makeCanvas(7, 3);
  // i * 37 wraps modulo 256, giving each of the 84 bytes a varied value across all four channels.
  for (std::size_t i = 0; i < grid.pixels.size(); ++i) grid.pixels[i] = static_cast<std::uint8_t>(i * 37);
  writePng(dir_ / "grid.png", grid);
  EXPECT_EQ(firstDifference(decode(dir_ / "grid.png"), grid), "");

  // Colour type 6, 8 bits, not interlaced.
  std::ifstream in(dir_ / "grid.png", std::ios::binary);
  // The 29 bytes are the 8-byte signature, a 4-byte length, 'IHDR' and 13 data bytes. Within them,
  // offset 24 is the bit depth, 25 the colour type and 28 the interlace method.
  std::string head(29, '\0');
  in.read(head.data(), 29);
  EXPECT_EQ(head.substr(1, 3), "PNG");
  EXPECT_EQ(head.substr(12, 4), "IHDR");
  EXPECT_EQ(static_cast<int>(head[24]), 8);
  EXPECT_EQ(static_cast<int>(head[25]), 6);
  EXPECT_EQ(static_cast<int>(head[28]), 0);
}

// Random canvases with noise, gradients, flat runs and translucent pixels, so that every row
// filter wins somewhere and the vector loops see every tail length.
std::vector<Canvas> mixedCanvases() {
  // A fixed seed keeps the canvases, and so the filters chosen, identical from run to run; one
  // kind is drawn per row.
  std::mt19937 gen(5);
  std::vector<Canvas> canvases;
  for (const auto& [w, h] : {std::pair{1, 1}, {2, 3}, {5, 1}, {3, 50}, {17, 9}, {31, 40}, {64, 33}, {257, 20}}) {
    Canvas c = makeCanvas(w, h);
    for (int y = 0; y < h; ++y) {
      const int kind = static_cast<int>(gen() % 7);
      for (int x = 0; x < w; ++x) {
        std::uint8_t* p = &c.pixels[(static_cast<std::size_t>(y) * w + x) * 4];
        for (int k = 0; k < 4; ++k) {
          switch (kind) {
            case 0: p[k] = static_cast<std::uint8_t>(gen()); break;                 // noise
            case 1: p[k] = static_cast<std::uint8_t>(x * (k + 1) + y); break;       // horizontal ramp
            case 2: p[k] = static_cast<std::uint8_t>(y * 7 + k); break;             // flat rows
            case 3: p[k] = static_cast<std::uint8_t>((x + y) * 3 + (gen() & 3)); break;  // noisy ramp
            case 4: p[k] = static_cast<std::uint8_t>(x * y + k * 40); break;        // diagonal
            case 5: p[k] = 0; break;                                                // clear
            default: break;                                                          // white
          }
        }
      }
    }
    canvases.push_back(std::move(c));
  }
  return canvases;
}

Canvas decodeMemory(const std::vector<std::uint8_t>& png) {
  int w = 0, h = 0, n = 0;
  stbi_uc* back = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 4);
  Canvas decoded;
  if (!back) return decoded;
  decoded.width = w;
  decoded.height = h;
  decoded.pixels.assign(back, back + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(back);
  return decoded;
}

const PngOptions kLibdeflate{PngCompressor::Libdeflate, {}};

TEST(PngEncoding, TheLibdeflateSwitchWritesStbsBytesWithTheSameDeflate) {
  int filtersSeen[5] = {};
  for (const Canvas& c : mixedCanvases()) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    int length = 0;
    unsigned char* ref = stbi_write_png_to_mem(c.pixels.data(), c.width * 4, c.width, c.height, 4, &length);
    ASSERT_NE(ref, nullptr);
    const std::vector<std::uint8_t> expected(ref, ref + length);
    std::free(ref);
    EXPECT_EQ(encodePng(c, kLibdeflate), expected);
    // Canvas(c) passes a temporary, taking the overload that may filter in the canvas's own
    // buffer; both paths must give the same bytes.
    EXPECT_EQ(encodePng(Canvas(c), kLibdeflate), expected);
    EXPECT_EQ(firstDifference(decodeMemory(expected), c), "");

    // Each filtered row is one filter-type byte followed by the row's pixels; for example, a width
    // of 17 gives 69 bytes.
    const std::size_t rowBytes = static_cast<std::size_t>(c.width) * 4 + 1;
    std::vector<std::uint8_t> filtered(rowBytes * static_cast<std::size_t>(c.height));
    filterPngRows(c.pixels.data(), static_cast<std::size_t>(c.width) * 4, static_cast<std::size_t>(c.width),
                  static_cast<std::size_t>(c.height), filtered.data());
    // The first byte of each filtered row names its filter, 0 to 4; every one must win on some row
    // across all canvases.
    for (std::size_t y = 0; y < static_cast<std::size_t>(c.height); ++y) ++filtersSeen[filtered[y * rowBytes]];
  }
  for (int f = 0; f < 5; ++f) EXPECT_GT(filtersSeen[f], 0) << "filter " << f << " never chosen";
}

TEST(PngEncoding, DecodesToTheCanvasWhereverTheRowsAreFiltered) {
  for (const Canvas& c : mixedCanvases()) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    // Uses default options, not kLibdeflate: only the round trip and the agreement between the
    // copy and move paths are checked here.
    const std::vector<std::uint8_t> png = encodePng(c);
    EXPECT_EQ(firstDifference(decodeMemory(png), c), "");
    // Filtered in the canvas's own buffer: with no byte to spare, and with one per row.
    EXPECT_EQ(encodePng(Canvas(c)), png);
    Canvas roomy = c;
    // Reserving one extra byte per row leaves room for the filter bytes inside the moved buffer.
    roomy.pixels.reserve(c.pixels.size() + static_cast<std::size_t>(c.height));
    EXPECT_EQ(encodePng(std::move(roomy)), png);
    EXPECT_TRUE(roomy.pixels.empty());
  }
}

// Rows of one pixel, a row as wide as most canvases, one colour, and noise: the worst case for
// compression stays within the stored size plus a few bytes per 64 KiB.
TEST(PngEncoding, ThinUniformAndNoisyCanvasesStayValidAndBounded) {
  std::mt19937 gen(8);
  Canvas noise = makeCanvas(640, 480);
  for (auto& b : noise.pixels) b = static_cast<std::uint8_t>(gen());
  // 1 << 18 is 262144, giving a single column 262144 rows tall and a single row 262144 pixels
  // wide, each all one colour.
  const std::vector<std::pair<std::string, Canvas>> cases = {
      {"tall", makeCanvas(1, 1 << 18, Rgba{9, 8, 7, 6})}, {"wide", makeCanvas(1 << 18, 1, Rgba{1, 2, 3, 4})},
      {"uniform", makeCanvas(1200, 800)},                 {"noise", noise}};
  for (const auto& [name, c] : cases) {
    SCOPED_TRACE(name);
    const std::vector<std::uint8_t> png = encodePng(c);
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(firstDifference(decodeMemory(png), c), "");
    // The filtered size is the pixel bytes plus one filter byte per row.
    const std::size_t filtered = c.pixels.size() + static_cast<std::size_t>(c.height);
    // The bound adds up 8 for the signature, 25 for the IHDR chunk, 12 for IEND, 12 for IDAT
    // framing and 6 for the zlib header and Adler-32. On top come the data stored uncompressed and
    // 5 bytes of block header per 65535 bytes.
    EXPECT_LE(png.size(), 8 + 25 + 12 + 12 + 6 + filtered + 5 * (filtered / 65535 + 1));
    // A run costs a few bits per longest match (258 bytes): about 6 kB for this canvas.
    if (name == "uniform") {
      // For 1200 x 800, 3,840,000 pixel bytes plus 800 filter bytes make 3,840,800, so the limit
      // is 7,681 bytes.
      EXPECT_LT(png.size(), filtered / 500);
    }
  }
}

TEST(PngEncoding, ExtraChunksComeBetweenTheHeaderAndTheImageData) {
  const Canvas c = makeCanvas(3, 2, Rgba{10, 20, 30, 255});
  PngOptions options;
  // The pHYs data is 9 bytes: 4 bytes for x, 4 bytes for y and 1 unit byte.
  options.beforeImageData.push_back({{'p', 'H', 'Y', 's'}, {0, 0, 11, 19, 0, 0, 11, 19, 1}});
  const std::vector<std::uint8_t> png = encodePng(c, options);
  const std::vector<std::uint8_t> plain = encodePng(c);
  // The chunk adds 12 bytes of length, type and CRC to its 9 data bytes.
  ASSERT_EQ(png.size(), plain.size() + 12 + 9);
  const std::string text(png.begin(), png.end());
  EXPECT_EQ(text.find("IHDR"), 12u);
  // IHDR ends at 8 + 25 = 33, so the pHYs length sits at offsets 33 to 36 and its type at 37.
  EXPECT_EQ(text.find("pHYs"), 37u);
  EXPECT_EQ(text.substr(33, 4), std::string("\0\0\0\x09", 4));
  EXPECT_LT(text.find("pHYs"), text.find("IDAT"));
  EXPECT_EQ(firstDifference(decodeMemory(png), c), "");
  // The rest of the file is the plain one's.
  EXPECT_TRUE(std::equal(png.begin() + 33 + 21, png.end(), plain.begin() + 33));
}

TEST_F(PngOutput, ReplacesAnExistingFileWhole) {
  const fs::path path = dir_ / "figure.png";
  {
    std::ofstream out(path, std::ios::binary);
    out << std::string(100000, 'x');
  }
  writePng(path, makeCanvas(2, 2, Rgba{1, 2, 3, 255}));
  // A size under 1000 bytes shows the old 100000-byte content was not kept past the new image.
  EXPECT_LT(fs::file_size(path), 1000u);
  EXPECT_EQ(pixel(decode(path), 1, 1), (Rgba{1, 2, 3, 255}));
  EXPECT_EQ(entries(), 1u);  // no temporary left behind
}

TEST_F(PngOutput, FailuresNameThePathAndLeaveNoFile) {
  const fs::path missing = dir_ / "no_such_dir" / "out.png";
  expectRuntimeError([&] { writePng(missing, makeCanvas(2, 2)); },
                     "CpuRenderer::writePng: failed to write '" + missing.string() + "'");
  EXPECT_FALSE(fs::exists(missing));

  // A directory in the way cannot be replaced; nothing else is left behind.
  const fs::path occupied = dir_ / "occupied";
  fs::create_directory(occupied);
  // The expected message ends at the quoted path, with no system reason appended.
  expectRuntimeError([&] { writePng(occupied, makeCanvas(2, 2)); },
                     "CpuRenderer::writePng: failed to write '" + occupied.string() + "'");
  EXPECT_EQ(entries(), 1u);

  // Zero width, zero height and a default Canvas are all refused with the same message, and
  // empty.png is not created.
  for (const Canvas& empty : {makeCanvas(0, 5), makeCanvas(5, 0), Canvas{}}) {
    expectRuntimeError([&] { writePng(dir_ / "empty.png", empty); }, "CpuRenderer::writePng: image buffer is empty");
  }
  EXPECT_FALSE(fs::exists(dir_ / "empty.png"));
}

}  // namespace
