#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "RenderTestSupport.h"
#include "render/GlyphCache.h"
#include "render/TextDrawing.h"

using namespace Tarquell;
using namespace RenderTest;

namespace {

class TextDrawing : public ::testing::Test {
 protected:
  TextDrawing() : engine_("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf") {}

  static TextElement text(const char* s, RectF box) {
    TextElement t;
    t.text = s;
    t.box = box;
    t.fontSize = 14.0f;
    t.color = Rgba{20, 40, 160, 255};
    t.clipToBox = false;
    return t;
  }

  Canvas draw(const TextElement& t, int w, int h, const std::optional<PixelRect>& clip = std::nullopt) {
    Canvas c = makeCanvas(w, h);
    drawText(c, t, clip, engine_, glyphs_);
    return c;
  }

  // Changed pixels outside the half-open pixel rectangle.
  static int changedOutside(const Canvas& c, PixelRect r) {
    int n = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        n += (x < r.x0 || x >= r.x1 || y < r.y0 || y >= r.y1) && pixel(c, x, y) != kWhite;
    return n;
  }

  StbTextEngine engine_;
  GlyphCache glyphs_;
};

TEST_F(TextDrawing, VerticalTextIsTheHorizontalTextRotated) {
  constexpr int S = 40;
  TextElement t = text("Ab", RectF{0, 0, S, S});
  t.fontSize = 18.0f;
  const Canvas h = draw(t, S, S);
  ASSERT_GT(countNot(h, kWhite), 20);
  t.orientation = TextOrientation::verticalClockwise;
  const Canvas cw = draw(t, S, S);
  t.orientation = TextOrientation::verticalCounterClockwise;
  const Canvas ccw = draw(t, S, S);
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      ASSERT_EQ(pixel(cw, x, y), pixel(h, y, S - 1 - x)) << x << "," << y;  // reads top to bottom
      ASSERT_EQ(pixel(ccw, x, y), pixel(h, S - 1 - y, x)) << x << "," << y;  // reads bottom to top
    }
}

TEST_F(TextDrawing, ClipToBoxCutsTextOverflowingItsBox) {
  TextElement t = text("Wide text", RectF{40, 5, 10, 20});
  t.hAlign = HAlign::right;  // wider than the box: starts left of it
  const PixelRect box{40, 5, 50, 25};
  EXPECT_GT(changedOutside(draw(t, 60, 30), box), 0);
  t.clipToBox = true;
  const Canvas clipped = draw(t, 60, 30);
  EXPECT_GT(countNot(clipped, kWhite), 0);
  EXPECT_EQ(changedOutside(clipped, box), 0);

  // Inside a clip that misses the box the text is not drawn at all; without clip-to-box
  // the clip alone applies.
  const PixelRect leftOfBox{0, 0, 40, 30};
  EXPECT_EQ(countNot(draw(t, 60, 30, leftOfBox), kWhite), 0);
  t.clipToBox = false;
  EXPECT_GT(countNot(draw(t, 60, 30, leftOfBox), kWhite), 0);

  // A box wholly outside the canvas gives no bounds, so clip-to-box has no effect.
  TextElement off = text("a long line of text", RectF{-100, 5, 50, 20});
  off.clipToBox = true;
  EXPECT_GT(countNot(draw(off, 60, 30), kWhite), 0);
}

TEST_F(TextDrawing, EmptyTextAndInvalidSizes) {
  TextElement t = text("", RectF{0, 0, 30, 20});
  t.fontSize = 0.0f;
  EXPECT_EQ(countNot(draw(t, 30, 20), kWhite), 0);
  t = text("x", RectF{0, 0, 30, 20});
  t.fontSize = 0.0f;
  try {
    draw(t, 30, 20);
    ADD_FAILURE() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "StbTextEngine::layoutText: fontSizePx must be positive");
  }
  EXPECT_EQ(glyphs_.size(), 0u);
}

TEST_F(TextDrawing, GlyphsAreRasterisedOncePerKey) {
  TextElement t = text("AA", RectF{0, 0, 40, 20});
  draw(t, 40, 20);
  t.color = Rgba{200, 0, 0, 128};
  t.box = RectF{3, 4, 30, 10};
  t.hAlign = HAlign::center;
  draw(t, 40, 20);
  EXPECT_EQ(glyphs_.size(), 1u);
  t.fontSize = 15.0f;
  draw(t, 40, 20);
  t.fontFamily = "default";  // the family is part of the key exactly as written
  draw(t, 40, 20);
  EXPECT_EQ(glyphs_.size(), 3u);

  // Colour alpha 0 draws nothing.
  t.color.a = 0;
  EXPECT_EQ(countNot(draw(t, 40, 20), kWhite), 0);
}

// Glyphs whose bitmaps cannot reach the visible area are neither rasterised nor kept, and
// skipping them changes no pixel: the same text drawn with every glyph already cached
// (so nothing is skipped before the pixel loops) gives the same canvas.
TEST_F(TextDrawing, GlyphsOutsideTheVisibleAreaAreNotRasterised) {
  struct Case {
    const char* name;
    RectF box;
    TextOrientation orientation;
    std::optional<PixelRect> clip;
    std::size_t rasterised;
  };
  const Case cases[] = {
      {"right of the canvas", RectF{100, 0, 50, 50}, TextOrientation::horizontal, std::nullopt, 0},
      {"above the canvas", RectF{0, -9000, 50, 50}, TextOrientation::horizontal, std::nullopt, 0},
      {"outside the clip", RectF{0, 0, 50, 50}, TextOrientation::horizontal, PixelRect{0, 0, 2, 2}, 0},
      {"clockwise, below", RectF{0, 100, 50, 50}, TextOrientation::verticalClockwise, std::nullopt, 0},
      {"counter-clockwise, left", RectF{-9000, 0, 50, 50}, TextOrientation::verticalCounterClockwise, std::nullopt,
       0},
      // The canvas sees only the inside of the first glyph's left stem.
      {"first glyph only", RectF{-400, -2000, 50, 50}, TextOrientation::horizontal, std::nullopt, 1},
      {"first glyph only, clockwise", RectF{1806, -400, 50, 50}, TextOrientation::verticalClockwise, std::nullopt,
       1},
  };
  GlyphCache full;
  for (const char ch : std::string("HIJKL")) {
    full.get(engine_, "Default", 400, FontStyle::normal, static_cast<std::uint32_t>(ch), 4000.0f);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextElement t = text("HIJKL", c.box);
    t.fontSize = 4000.0f;
    t.orientation = c.orientation;
    GlyphCache fresh;
    Canvas skipped = makeCanvas(60, 40);
    drawText(skipped, t, c.clip, engine_, fresh);
    EXPECT_EQ(fresh.size(), c.rasterised);

    Canvas drawnAll = makeCanvas(60, 40);
    drawText(drawnAll, t, c.clip, engine_, full);
    EXPECT_EQ(firstDifference(skipped, drawnAll), "");
    EXPECT_EQ(countNot(skipped, kWhite) > 0, c.rasterised > 0);
  }
}

TEST_F(TextDrawing, TextCommandsDrawThroughTheCommandList) {
  CommandList list;
  list.width = 40;
  list.height = 20;
  list.background = kWhite;
  list.commands.push_back(text("Hi", RectF{2, 2, 30, 16}));
  const Canvas c = renderCommandList(list, engine_);
  EXPECT_EQ(firstDifference(c, draw(text("Hi", RectF{2, 2, 30, 16}), 40, 20)), "");
  EXPECT_GT(countNot(c, kWhite), 10);
}

}  // namespace
