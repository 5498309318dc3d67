#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>

#include "RenderTestSupport.h"
#include "render/CpuRenderer.h"
#include "render/PngOutput.h"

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
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    Canvas c;
    if (!data) return c;
    c.width = w;
    c.height = h;
    c.pixels.assign(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
    return c;
  }

  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  fs::path dir_;
};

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
  for (std::size_t i = 0; i < grid.pixels.size(); ++i) grid.pixels[i] = static_cast<std::uint8_t>(i * 37);
  writePng(dir_ / "grid.png", grid);
  EXPECT_EQ(firstDifference(decode(dir_ / "grid.png"), grid), "");

  // Colour type 6, 8 bits, not interlaced.
  std::ifstream in(dir_ / "grid.png", std::ios::binary);
  std::string head(29, '\0');
  in.read(head.data(), 29);
  EXPECT_EQ(head.substr(1, 3), "PNG");
  EXPECT_EQ(head.substr(12, 4), "IHDR");
  EXPECT_EQ(static_cast<int>(head[24]), 8);
  EXPECT_EQ(static_cast<int>(head[25]), 6);
  EXPECT_EQ(static_cast<int>(head[28]), 0);
}

TEST_F(PngOutput, ReplacesAnExistingFileWhole) {
  const fs::path path = dir_ / "figure.png";
  {
    std::ofstream out(path, std::ios::binary);
    out << std::string(100000, 'x');
  }
  writePng(path, makeCanvas(2, 2, Rgba{1, 2, 3, 255}));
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
  expectRuntimeError([&] { writePng(occupied, makeCanvas(2, 2)); },
                     "CpuRenderer::writePng: failed to write '" + occupied.string() + "'");
  EXPECT_EQ(entries(), 1u);

  for (const Canvas& empty : {makeCanvas(0, 5), makeCanvas(5, 0), Canvas{}}) {
    expectRuntimeError([&] { writePng(dir_ / "empty.png", empty); }, "CpuRenderer::writePng: image buffer is empty");
  }
  EXPECT_FALSE(fs::exists(dir_ / "empty.png"));
}

}  // namespace
