// The resolution chunk: its bytes, and where it goes in a PNG file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "render/PngOutput.h"
#include "render/PngPhys.h"

namespace Tarquell {
namespace {

TEST(PngPhys, PixelsPerMetre) {
  const std::pair<double, std::uint32_t> cases[] = {
      {96, 3780}, {192, 7559}, {300, 11811}, {72, 2835}, {0, 0}, {-96, 0}, {NAN, 0}, {1e12, 0}, {0.01, 0},
  };
  for (const auto& [dpi, ppm] : cases) EXPECT_EQ(pixelsPerMetre(dpi), ppm) << dpi;
}

TEST(PngPhys, WrittenAfterTheHeaderOnly) {
  const Canvas canvas{4, 3, std::vector<std::uint8_t>(4 * 3 * 4, 200)};
  const std::vector<std::uint8_t> plain = encodePng(canvas);
  const std::vector<std::uint8_t> png = encodePng(canvas, withPhys(96));
  ASSERT_EQ(png.size(), plain.size() + 21);
  EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 33, png.begin()));
  // 3780 = 0x0EC4 per metre on both axes, unit 1; the CRC of "pHYs" and its data.
  const std::array<std::uint8_t, 21> chunk = {0, 0, 0, 9, 'p', 'H', 'Y', 's', 0, 0, 0x0E, 0xC4, 0, 0, 0x0E, 0xC4,
                                              1, 0x95, 0x2B, 0x0E, 0x1B};
  EXPECT_TRUE(std::equal(chunk.begin(), chunk.end(), png.begin() + 33));
  EXPECT_TRUE(std::equal(plain.begin() + 33, plain.end(), png.begin() + 54));
  // No resolution to record: the plain bytes.
  EXPECT_EQ(encodePng(canvas, withPhys(0)), plain);
  EXPECT_FALSE(physChunk(NAN).has_value());
}

}  // namespace
}  // namespace Tarquell
