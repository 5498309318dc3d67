/*
 * Checks renderCommandList on a small 12 by 10 canvas: an empty list copies the background, a zero
 * height gives no pixels that writePng can write, each command draws inside the clip current when
 * it runs, and a marker error thrown inside the render reaches the caller.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "RenderTestSupport.h"
#include "render/CpuRenderer.h"
#include "render/PngOutput.h"

using namespace Tarquell;
using namespace RenderTest;

namespace {

// Translucent, so a background blended onto the canvas would not keep these bytes, and the first
// test can tell a copy from a blend.
const Rgba kBg{250, 240, 230, 100};
const Rgba kInk{10, 20, 30, 255};

CommandList list(std::vector<DrawCommand> commands) {
  CommandList l;
  l.width = 12;
  l.height = 10;
  l.background = kBg;
  l.commands = std::move(commands);
  return l;
}

// Both colours are kInk with a zero stroke width, so the rectangle's pixels come out as kInk.
RectCommand rect(RectF r) {
  RectCommand c;
  c.rect = r;
  c.fill = kInk;
  c.stroke = kInk;
  c.strokeWidth = 0.0f;
  return c;
}

TEST(RenderCommandList, CopiesTheBackgroundUnblended) {
  const StbTextEngine engine;
  const Canvas c = renderCommandList(list({}), engine);
  ASSERT_EQ(c.width, 12);
  ASSERT_EQ(c.height, 10);
  EXPECT_EQ(countNot(c, kBg), 0);
}

TEST(RenderCommandList, ZeroSizeDrawsNothingAndCannotBeWritten) {
  const StbTextEngine engine;
  CommandList l = list({rect({0, 0, 5, 5})});
  l.height = 0;
  const Canvas c = renderCommandList(l, engine);
  EXPECT_TRUE(c.pixels.empty());
  try {
    writePng("unused.png", c);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "CpuRenderer::writePng: image buffer is empty");
  }
}

TEST(RenderCommandList, CommandsDrawWithTheCurrentClip) {
  const StbTextEngine engine;
  RectCommand invisible = rect({0, 0, 12, 10});
  invisible.fill = Rgba{0, 0, 0, 0};  // alpha 0 over a translucent canvas changes nothing
  PolylineCommand line;
  line.points = {{0, 9}, {11, 9}};
  line.color = kInk;
  line.width = 0.0f;

  const Canvas c = renderCommandList(list({invisible,
                                           PushClipRect{{-30, 0, 10, 10}},  // left of the canvas
                                           rect({0, 0, 12, 10}),
                                           PopClipRect{},
                                           PopClipRect{},  // one pop too many: ignored
                                           PushClipRect{{0, 0, 6, 10}},
                                           PushClipRect{{6, 0, 6, 10}},  // disjoint from the outer clip
                                           rect({0, 0, 12, 10}),
                                           PopClipRect{},
                                           rect({0, 0, 1, 1}),
                                           line,
                                           PopClipRect{}}),
                                      engine);
  // Under the disjoint inner clip the full-canvas rectangle draws nothing, so nested clips
  // intersect; the same holds for the clip left of the canvas.
  EXPECT_EQ(pixel(c, 0, 0), kInk);
  EXPECT_EQ(pixel(c, 5, 9), kInk);
  EXPECT_EQ(pixel(c, 6, 9), kBg);  // the line is cut at the outer clip
  // One pixel from the 1 by 1 rectangle, plus the row-9 line cut to columns 0 to 5 by the outer
  // clip: 1 + 6 = 7 changed pixels.
  EXPECT_EQ(countNot(c, kBg), 1 + 6);
}

// The batch has a position but an empty fills list; drawMarkers throws, and renderCommandList
// passes the exception on instead of returning a canvas.
TEST(RenderCommandList, MarkerErrorsEndTheRender) {
  const StbTextEngine engine;
  MarkerBatch bad;
  bad.positions = {{1, 1}};
  try {
    renderCommandList(list({bad}), engine);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "CpuRenderer::drawMarkers: 'fills' must contain at least one color");
  }
}

}  // namespace
