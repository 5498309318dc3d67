#include <gtest/gtest.h>

#include <libdeflate.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "render/PlotDeflate.h"

using namespace Tarquell;

namespace {

struct Input {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

std::vector<std::uint8_t> noise(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) b = static_cast<std::uint8_t>(gen());
  return v;
}

// Rows of a plot-like image, Up-filtered: mostly zero rows, a few rows of repeated pixels,
// marker-like snippets repeated at various offsets, and a noisy stretch.
std::vector<std::uint8_t> plotLike(std::size_t rows, std::size_t rowBytes) {
  std::mt19937 gen(3);
  std::vector<std::uint8_t> v;
  const std::vector<std::uint8_t> marker = noise(37, 9);
  for (std::size_t y = 0; y < rows; ++y) {
    std::vector<std::uint8_t> row(rowBytes, 0);
    if (y % 17 == 0)
      for (std::size_t i = 0; i < rowBytes; ++i) row[i] = static_cast<std::uint8_t>(0x40 + i % 4);
    for (int m = 0; m < 3; ++m) {
      const std::size_t at = gen() % (rowBytes - marker.size());
      std::copy(marker.begin(), marker.end(), row.begin() + static_cast<std::ptrdiff_t>(at));
    }
    if (y % 50 == 7)
      for (std::size_t i = 0; i < rowBytes / 3; ++i) row[i] = static_cast<std::uint8_t>(gen());
    v.push_back(2);
    v.insert(v.end(), row.begin(), row.end());
  }
  return v;
}

std::vector<Input> inputs() {
  std::vector<Input> in;
  in.push_back({"empty", {}});
  in.push_back({"one_byte", {42}});
  in.push_back({"five_bytes", {0, 1, 2, 3, 4}});
  in.push_back({"zeros_3_MiB", std::vector<std::uint8_t>(3u << 20, 0)});
  // A block boundary falls inside a run and inside a match.
  in.push_back({"zeros_block_plus_one", std::vector<std::uint8_t>(2 * 65535 + 1, 0)});
  in.push_back({"noise_1_MiB", noise(1u << 20, 1)});
  in.push_back({"noise_stored_size", noise(65535 * 2 + 1, 2)});
  in.push_back({"plot_like", plotLike(600, 4 * 900)});
  std::vector<std::uint8_t> periodic(200000);
  for (std::size_t i = 0; i < periodic.size(); ++i) periodic[i] = static_cast<std::uint8_t>(i % 4 ? 7 * (i % 4) : 255);
  in.push_back({"one_pixel_repeated", periodic});
  // Runs far apart: the window limit on distances.
  std::vector<std::uint8_t> far = noise(100000, 4);
  std::copy(far.begin(), far.begin() + 1000, far.begin() + 50000);
  in.push_back({"repeat_beyond_window", far});
  return in;
}

class PlotDeflateCase : public ::testing::TestWithParam<Input> {};

TEST_P(PlotDeflateCase, InflatesToTheInputWithinTheBound) {
  const std::vector<std::uint8_t>& data = GetParam().bytes;
  const std::size_t bound = plotDeflateBound(data.size());
  std::vector<std::uint8_t> out(bound + 64, 0xA5);
  const std::size_t length = plotDeflate(data.data(), data.size(), out.data(), bound);
  ASSERT_GT(length, 0u);
  ASSERT_LE(length, bound);
  for (std::size_t i = bound; i < out.size(); ++i) ASSERT_EQ(out[i], 0xA5) << "written past the capacity at " << i;
  // Stored blocks cap incompressible input: 5 bytes per 64 KiB block, the header and checksum.
  EXPECT_LE(length, data.size() + 5 * (data.size() / 65535 + 1) + 6 + 5);

  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  std::vector<std::uint8_t> back(data.size() + 1);
  std::size_t backLength = 0;
  const libdeflate_result r = libdeflate_zlib_decompress(d, out.data(), length, back.data(), back.size(), &backLength);
  libdeflate_free_decompressor(d);
  ASSERT_EQ(r, LIBDEFLATE_SUCCESS);
  back.resize(backLength);
  EXPECT_TRUE(back == data);

  // The same bytes again: nothing carried over from the previous call on this thread.
  std::vector<std::uint8_t> again(bound);
  ASSERT_EQ(plotDeflate(data.data(), data.size(), again.data(), bound), length);
  EXPECT_TRUE(std::equal(again.begin(), again.begin() + static_cast<std::ptrdiff_t>(length), out.begin()));
}

INSTANTIATE_TEST_SUITE_P(Inputs, PlotDeflateCase, ::testing::ValuesIn(inputs()),
                         [](const auto& info) { return info.param.name; });

TEST(PlotDeflate, CompressesPlotRowsAndRefusesTooSmallABuffer) {
  const std::vector<std::uint8_t> data = plotLike(600, 4 * 900);
  std::vector<std::uint8_t> out(plotDeflateBound(data.size()));
  const std::size_t length = plotDeflate(data.data(), data.size(), out.data(), out.size());
  ASSERT_GT(length, 0u);
  EXPECT_LT(length, data.size() / 8);
  // Too small by one byte, or by most: 0, and nothing written past the capacity.
  for (const std::size_t capacity : {length - 1, length / 2, std::size_t{10}}) {
    std::vector<std::uint8_t> small(capacity + 16, 0xA5);
    EXPECT_EQ(plotDeflate(data.data(), data.size(), small.data(), capacity), 0u) << capacity;
    for (std::size_t i = capacity; i < small.size(); ++i) ASSERT_EQ(small[i], 0xA5) << capacity;
  }
}

}  // namespace
