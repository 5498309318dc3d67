/*
 * Checks StbTextEngine::rasterizeGlyph and glyphBitmapBox against references that bypass the
 * engine. The expected box comes from the outline box read by testfont::FontFile, and the expected
 * coverage from stb_truetype's own one-call rasteriser. One engine built on DejaVu Sans is shared
 * by the suite and reached through raster(), which asks for family Default at weight 400, normal
 * style. Further cases cover CFF outlines, glyphs without outlines, invalid sizes, and bitmaps
 * refused as larger than a canvas, whether the size or a forged glyph box makes them large.
 */
#include <gtest/gtest.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "FontTables.h"
#include "TempDir.h"
#include "text/StbTextEngine.h"

namespace Tarquell {
namespace {

using testfont::FontFile;

// The library's own one-call rasterisation (no sub-pixel shift), as reference coverage.
std::vector<std::uint8_t> libraryBitmap(const FontFile& font, std::uint32_t codepoint, float size, int width,
                                        int height) {
  // stbtt_fontinfo keeps a pointer into the font data, so this copy must live until the bitmap is
  // drawn. The row stride equals width, and both sub-pixel shifts are zero.
  std::vector<std::uint8_t> bytes = font.bytes;
  stbtt_fontinfo info{};
  EXPECT_TRUE(stbtt_InitFont(&info, bytes.data(), 0));
  const float scale = size / static_cast<float>(font.unitsPerEm());
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  stbtt_MakeGlyphBitmapSubpixel(&info, out.data(), width, height, width, scale, scale, 0.0f, 0.0f,
                                stbtt_FindGlyphIndex(&info, static_cast<int>(codepoint)));
  return out;
}

class GlyphRasterTest : public ::testing::Test {
 protected:
  // Built once for the whole suite. The font given to the constructor answers to family Default.
  static void SetUpTestSuite() { engine_ = std::make_unique<StbTextEngine>(testfont::kDejaVuSans); }
  static void TearDownTestSuite() { engine_.reset(); }
  static GlyphBitmap raster(std::uint32_t c, float size, std::string_view family = "Default") {
    return engine_->rasterizeGlyph(family, 400, FontStyle::normal, c, size);
  }
  static std::unique_ptr<StbTextEngine> engine_;
};
std::unique_ptr<StbTextEngine> GlyphRasterTest::engine_;

TEST_F(GlyphRasterTest, BitmapBoxFromTheOutlineBoxAndLibraryCoverage) {
  const FontFile font(testfont::kDejaVuSans);
  for (const std::uint32_t c : {std::uint32_t('H'), std::uint32_t('g'), std::uint32_t('o'), std::uint32_t('.'),
                                std::uint32_t(0xC5)}) {  // Å is a composite glyph
    for (const float size : {9.0f, 12.5f, 40.0f}) {
      SCOPED_TRACE(std::to_string(c) + " at " + std::to_string(size));
      // Bitmap y grows downward, so the top comes from the outline's yMax negated, and the edges
      // are floored and ceiled outward. With 2048 units per em at 40 px the scale is 0.01953125,
      // so a yMax of 1493 gives -29.16 and a top of -30.
      const float scale = size / static_cast<float>(font.unitsPerEm());
      const FontFile::Box box = font.glyphBox(font.glyphOf(c));
      const GlyphBitmap g = raster(c, size);
      const int left = static_cast<int>(std::floor(static_cast<float>(box.x0) * scale));
      const int top = static_cast<int>(std::floor(-static_cast<float>(box.y1) * scale));
      EXPECT_EQ(g.xoff, left);
      EXPECT_EQ(g.yoff, top);
      EXPECT_EQ(g.width, static_cast<int>(std::ceil(static_cast<float>(box.x1) * scale)) - left);
      EXPECT_EQ(g.height, static_cast<int>(std::ceil(-static_cast<float>(box.y0) * scale)) - top);
      // The advance is compared exactly, so the engine must scale the hmtx advance by the same
      // single float product.
      EXPECT_EQ(g.advance, static_cast<float>(font.advanceOf(c)) * scale);
      // Coverage holds one byte per pixel, row by row, with no padding.
      ASSERT_EQ(g.coverage.size(), static_cast<std::size_t>(g.width * g.height));
      EXPECT_EQ(g.coverage, libraryBitmap(font, c, size, g.width, g.height));
    }
  }
  // Anti-aliased: full and partial coverage both occur.
  const GlyphBitmap big = raster('O', 40.0f);
  EXPECT_EQ(*std::max_element(big.coverage.begin(), big.coverage.end()), 255);
  EXPECT_TRUE(std::any_of(big.coverage.begin(), big.coverage.end(), [](std::uint8_t v) { return v > 0 && v < 255; }));
}

TEST_F(GlyphRasterTest, GlyphsWithoutOutline) {
  const FontFile font(testfont::kDejaVuSans);
  // The space and the no-break space have no outline data, so the bitmap is empty at offset 0
  // while the advance still counts.
  for (const std::uint32_t c : {std::uint32_t(' '), std::uint32_t(0xA0)}) {
    const GlyphBitmap g = raster(c, 20.0f);
    EXPECT_EQ(g.width, 0);
    EXPECT_EQ(g.height, 0);
    EXPECT_EQ(g.xoff, 0);
    EXPECT_EQ(g.yoff, 0);
    EXPECT_TRUE(g.coverage.empty());
    EXPECT_GT(g.advance, 0.0f);
    EXPECT_EQ(g.advance, static_cast<float>(font.advanceOf(c)) * (20.0f / static_cast<float>(font.unitsPerEm())));
  }
}

TEST_F(GlyphRasterTest, CffOutlines) {
  if (!std::filesystem::exists(testfont::kInconsolataOtf))
    GTEST_SKIP() << "fonts-inconsolata is not installed (tools/bootstrap.sh installs it)";
  // glyphBox reads glyf and loca, which a CFF font lacks, so here the reference box comes from
  // stb_truetype itself.
  StbTextEngine engine(testfont::kInconsolataOtf);
  const FontFile font(testfont::kInconsolataOtf);
  std::vector<std::uint8_t> bytes = font.bytes;
  stbtt_fontinfo info{};
  ASSERT_TRUE(stbtt_InitFont(&info, bytes.data(), 0));
  for (const std::uint32_t c : {std::uint32_t('H'), std::uint32_t('g'), std::uint32_t('@')}) {
    for (const float size : {11.0f, 41.5f}) {
      SCOPED_TRACE(std::to_string(c) + " at " + std::to_string(size));
      const float scale = size / static_cast<float>(font.unitsPerEm());
      int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      stbtt_GetCodepointBitmapBoxSubpixel(&info, static_cast<int>(c), scale, scale, 0.0f, 0.0f, &x0, &y0, &x1, &y1);
      const GlyphBitmap g = engine.rasterizeGlyph("Default", 400, FontStyle::normal, c, size);
      EXPECT_EQ(g.xoff, x0);
      EXPECT_EQ(g.yoff, y0);
      EXPECT_EQ(g.width, x1 - x0);
      EXPECT_EQ(g.height, y1 - y0);
      EXPECT_EQ(g.advance, static_cast<float>(font.advanceOf(c)) * scale);
      EXPECT_EQ(g.coverage, libraryBitmap(font, c, size, g.width, g.height));
      EXPECT_TRUE(std::any_of(g.coverage.begin(), g.coverage.end(), [](std::uint8_t v) { return v > 0; }));
    }
  }
  const GlyphBitmap space = engine.rasterizeGlyph("Default", 400, FontStyle::normal, ' ', 30.0f);
  EXPECT_EQ(space.width * space.height, 0);
  EXPECT_TRUE(space.coverage.empty());
  // A 15-pixel advance at 30 px means the space is exactly half an em wide.
  EXPECT_EQ(space.advance, 15.0f);
}

TEST_F(GlyphRasterTest, FontSizeChecks) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  // An engine with no fonts gives the same messages, so the size is judged before any font is
  // looked up. NaN fails the positivity check and gets that message, while infinity passes it and
  // is stopped as not finite.
  const StbTextEngine noFonts;
  const std::pair<float, std::string> invalid[] = {
      {0.0f, "StbTextEngine::rasterizeGlyph: fontSizePx must be positive"},
      {-3.0f, "StbTextEngine::rasterizeGlyph: fontSizePx must be positive"},
      {std::numeric_limits<float>::quiet_NaN(), "StbTextEngine::rasterizeGlyph: fontSizePx must be positive"},
      {inf, "StbTextEngine::rasterizeGlyph: fontSizePx must be finite"},
  };
  for (const auto& [size, message] : invalid) {
    for (const StbTextEngine* engine : {static_cast<const StbTextEngine*>(engine_.get()), &noFonts}) {
      try {
        engine->rasterizeGlyph("Default", 400, FontStyle::normal, 'a', size);
        ADD_FAILURE() << size << ": no exception";
      } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), message);
      }
    }
  }
  // Sizes whose bitmap could not be addressed are refused instead of overflowing.
  for (const float size : {1.0e6f, 1.0e30f}) {
    try {
      raster('H', size);
      ADD_FAILURE() << size << ": no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "StbTextEngine::rasterizeGlyph: glyph bitmap is too large");
    }
  }
  EXPECT_EQ(raster(' ', 1.0e30f).width, 0);  // nothing to draw, nothing too large
}

// The box without the coverage is the box of the bitmap, errors included.
TEST_F(GlyphRasterTest, BitmapBoxWithoutRasterising) {
  // The box must match the bitmap at 4000 px too, where the bitmap is large but not refused.
  for (const std::uint32_t c : {std::uint32_t('H'), std::uint32_t('g'), std::uint32_t(' '), std::uint32_t(0xC5)}) {
    for (const float size : {9.0f, 40.0f, 4000.0f}) {
      const GlyphBitmap g = raster(c, size);
      const GlyphBox box = engine_->glyphBitmapBox("Default", 400, FontStyle::normal, c, size);
      EXPECT_EQ(box.width, g.width) << c << " at " << size;
      EXPECT_EQ(box.height, g.height) << c << " at " << size;
      EXPECT_EQ(box.xoff, g.xoff) << c << " at " << size;
      EXPECT_EQ(box.yoff, g.yoff) << c << " at " << size;
    }
  }
  // The messages keep the rasterizeGlyph prefix even from glyphBitmapBox. The two errors differ in
  // type, invalid_argument and runtime_error, so the catch takes std::exception.
  const std::pair<float, std::string> refused[] = {
      {0.0f, "StbTextEngine::rasterizeGlyph: fontSizePx must be positive"},
      {1.0e6f, "StbTextEngine::rasterizeGlyph: glyph bitmap is too large"},
  };
  for (const auto& [size, message] : refused) {
    try {
      engine_->glyphBitmapBox("Default", 400, FontStyle::normal, 'H', size);
      ADD_FAILURE() << size << ": no exception";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

// No bitmap larger than the largest canvas is made, whether the font size or the font's
// own glyph box makes it large.
TEST_F(GlyphRasterTest, BitmapsLargerThanACanvasAreRefused) {
  // 'H' at 20000 pixels is about 10000 x 14600: more than 2^27 pixels, addressable in int.
  const FontFile font(testfont::kDejaVuSans);
  const float scale = 20000.0f / static_cast<float>(font.unitsPerEm());
  const FontFile::Box hBox = font.glyphBox(font.glyphOf('H'));
  // 2^27 is 134217728. Lying between that and INT_MAX shows the refusal comes from the canvas
  // limit, not from int overflow.
  const double pixels = std::ceil((hBox.x1 - hBox.x0) * scale) * std::ceil((hBox.y1 - hBox.y0) * scale);
  ASSERT_GT(pixels, 134217728.0);
  ASSERT_LT(pixels, 2147483647.0);

  // A font whose 'H' claims the largest box a glyph header can hold: at 4096 pixels its
  // bitmap would be about 131000 pixels square.
  testfont::TempDir dir;
  std::vector<std::uint8_t> bytes = font.bytes;
  const std::size_t header = font.glyphData(font.glyphOf('H')).first;
  // Overwrites xMin and yMin with the smallest int16 and xMax and yMax with the largest, leaving
  // the outline points themselves unchanged.
  for (const std::size_t off : {2u, 4u}) bytes[header + off] = 0x80, bytes[header + off + 1] = 0x00;  // -32768
  for (const std::size_t off : {6u, 8u}) bytes[header + off] = 0x7F, bytes[header + off + 1] = 0xFF;  // 32767
  const auto path = dir.file("huge_box.ttf");
  testfont::writeBytes(path, bytes);
  const StbTextEngine hostile(path);
  // The engine sizes the bitmap from the glyph header, so the forged box already shows at a
  // harmless 12 px: 192 - (-192) = 384.
  EXPECT_EQ(hostile.rasterizeGlyph("Default", 400, FontStyle::normal, 'H', 12.0f).width,
            384);  // ceil(32767 * 12 / 2048) - floor(-32768 * 12 / 2048)

  // At 4096 px the forged box scales by 2, to about 131070 pixels a side, while the real H needs
  // 20000 px to pass the limit.
  const std::pair<const StbTextEngine*, float> cases[] = {{engine_.get(), 20000.0f}, {&hostile, 4096.0f}};
  for (const auto& [engine, size] : cases) {
    try {
      engine->rasterizeGlyph("Default", 400, FontStyle::normal, 'H', size);
      ADD_FAILURE() << size << ": no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "StbTextEngine::rasterizeGlyph: glyph bitmap is too large");
    }
  }
}

}  // namespace
}  // namespace Tarquell
