/*
 * Checks scaleCommands, which returns a copy of a command list with the canvas size and every
 * geometric value multiplied by one factor. It refuses a factor that is not finite and positive,
 * or one that would make the canvas too large. A single sample list, holding one command of each
 * kind, is scaled by 2.5 and each result is compared with its hand-worked product. The refusal
 * cases compare the whole message, which is prefixed by the caller name passed as the third
 * argument.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ExpectThrow.h"
#include "scene/ScaleCommands.h"

using namespace Tarquell;

namespace {

// Builds one command of each kind with distinct values. The odd width 301 makes 2.5 times it land
// exactly on a half, so the rounding of the canvas size gets tested.
CommandList sample() {
  CommandList list;
  list.width = 301;
  list.height = 200;
  list.background = Rgba{1, 2, 3, 4};
  TextElement text;
  text.box = {1.0f, 2.0f, 30.0f, 10.0f};
  text.fontSize = 12.0f;
  text.text = "t";
  MarkerBatch markers;
  markers.positions = {{1.5f, 2.5f}};
  markers.sizes = {6.0f, 7.0f};
  markers.fills = {Rgba{}};
  markers.strokeWidth = 1.0f;
  list.commands = {PushClipRect{{0.5f, 1.0f, 10.0f, 20.0f}},
                   RectCommand{{1.0f, 2.0f, 3.0f, 4.0f}, Rgba{}, Rgba{}, 2.0f},
                   PolylineCommand{{{1.0f, 1.0f}, {5.0f, 2.5f}}, Rgba{}, 1.5f},
                   text,
                   markers,
                   PopClipRect{},
                   ImageCommand{{2.0f, 4.0f, 6.0f, 8.0f}, 2, 1, {Rgba{1, 2, 3, 4}, Rgba{5, 6, 7, 8}}}};
  return list;
}

TEST(ScaleCommands, MultipliesEveryCoordinateSizeAndWidth) {
  const CommandList s = scaleCommands(sample(), 2.5, "to_png");
  EXPECT_EQ(s.width, 753u);  // 752.5 rounds away from zero
  EXPECT_EQ(s.height, 500u);
  EXPECT_EQ(s.background, (Rgba{1, 2, 3, 4}));
  ASSERT_EQ(s.commands.size(), 7u);
  // The clip rectangle 0.5, 1, 10, 20 times 2.5 gives 1.25, 2.5, 25, 50.
  EXPECT_EQ(std::get<PushClipRect>(s.commands[0]).rect, (RectF{1.25f, 2.5f, 25.0f, 50.0f}));
  const auto& rect = std::get<RectCommand>(s.commands[1]);
  EXPECT_EQ(rect.rect, (RectF{2.5f, 5.0f, 7.5f, 10.0f}));
  EXPECT_EQ(rect.strokeWidth, 5.0f);
  const auto& line = std::get<PolylineCommand>(s.commands[2]);
  EXPECT_EQ(line.points, (std::vector<PointF>{{2.5f, 2.5f}, {12.5f, 6.25f}}));
  EXPECT_EQ(line.width, 3.75f);
  const auto& text = std::get<TextElement>(s.commands[3]);
  EXPECT_EQ(text.box, (RectF{2.5f, 5.0f, 75.0f, 25.0f}));
  EXPECT_EQ(text.fontSize, 30.0f);
  const auto& markers = std::get<MarkerBatch>(s.commands[4]);
  // Positions and sizes scale alike: 1.5 and 2.5 become 3.75 and 6.25, and sizes 6 and 7 become 15
  // and 17.5.
  EXPECT_EQ(markers.positions, (std::vector<PointF>{{3.75f, 6.25f}}));
  EXPECT_EQ(markers.sizes, (std::vector<float>{15.0f, 17.5f}));
  EXPECT_EQ(markers.strokeWidth, 2.5f);
  // An image stretches over its scaled rectangle; its cells stay as they are.
  const auto& image = std::get<ImageCommand>(s.commands[6]);
  EXPECT_EQ(image.rect, (RectF{5.0f, 10.0f, 15.0f, 20.0f}));
  EXPECT_EQ(image.columns, 2u);
  EXPECT_EQ(image.rows, 1u);
  EXPECT_EQ(image.cells, (std::vector<Rgba>{Rgba{1, 2, 3, 4}, Rgba{5, 6, 7, 8}}));
}

struct BadScale {
  double scale;
  const char* message;
};

TEST(ScaleCommands, RefusesBadScalesBeforeAllocating) {
  // 60 gives 301·60 by 200·60 = 18060x12000, about 2.2e8 pixels, which is over the limit the
  // message names. Numbers print in shortest form, so -2.0 shows as '-2' and 1e300 as '1e+300'.
  const BadScale cases[] = {
      {0.0, "write_png() scale must be finite and greater than 0, got '0'"},
      {-2.0, "write_png() scale must be finite and greater than 0, got '-2'"},
      {std::nan(""), "write_png() scale must be finite and greater than 0, got 'nan'"},
      {INFINITY, "write_png() scale must be finite and greater than 0, got 'inf'"},
      {60.0, "write_png() scale '60' makes the canvas 18060x12000, more than 134217728 pixels"},
      {1e300, "write_png() scale '1e+300' makes the canvas 3.01e+302x2e+302, more than 134217728 pixels"},
  };
  for (const BadScale& c : cases) {
    expectThrow<std::invalid_argument>([&] { scaleCommands(sample(), c.scale, "write_png"); }, c.message);
  }
  // With a zero height the area is zero, yet 1e10 is still refused, so the limit cannot rest on
  // width times height alone.
  CommandList flat = sample();
  flat.height = 0;
  expectThrow<std::invalid_argument>([&] { scaleCommands(flat, 1e10, "to_png"); },
                                     "to_png() scale '1e+10' makes the canvas 3.01e+12x0, more than 134217728 pixels");
}

}  // namespace
