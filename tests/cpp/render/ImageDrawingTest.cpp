/*
 * Checks the CPU renderer's image command against the same grid drawn as one rectangle per cell.
 * cellsAsRects places each cell between the whole-pixel edges imageCellEdge returns and skips
 * cells left with no width or height. framed wraps either command list in a 41 by 29 canvas with
 * an optional clip pushed before and popped after. The image must give identical pixel bytes
 * across three backgrounds and both antialias settings. Further cases require malformed images to
 * draw nothing and a pixel to go to the cell holding its centre.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "render/CpuRenderer.h"
#include "scene/ImageCells.h"

using namespace Tarquell;
using namespace RenderTest;

namespace {

// Each cell as a rectangle between its whole-pixel edges: what the image must reproduce.
std::vector<DrawCommand> cellsAsRects(const ImageCommand& image) {
  std::vector<DrawCommand> out;
  for (std::uint32_t row = 0; row < image.rows; ++row) {
    // Row r spans edges r and r + 1, so neighbouring cells share an edge and no pixel row falls
    // between them.
    const std::int64_t y0 = imageCellEdge(image.rect.y, image.rect.height, row, image.rows);
    const std::int64_t y1 = imageCellEdge(image.rect.y, image.rect.height, row + 1u, image.rows);
    for (std::uint32_t col = 0; col < image.columns; ++col) {
      const std::int64_t x0 = imageCellEdge(image.rect.x, image.rect.width, col, image.columns);
      const std::int64_t x1 = imageCellEdge(image.rect.x, image.rect.width, col + 1u, image.columns);
      // Several cells may round to the same edge when cells are narrower than a pixel; those draw
      // nothing.
      if (x0 >= x1 || y0 >= y1) continue;
      RectCommand r;
      r.rect = {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0),
                static_cast<float>(y1 - y0)};
      // Cells are stored row-major: cell (row, col) is at row * columns + col.
      r.fill = image.cells[std::size_t{row} * image.columns + col];
      out.emplace_back(r);
    }
  }
  return out;
}

CommandList framed(std::vector<DrawCommand> commands, Rgba background, const RectF* clip) {
  CommandList l;
  l.width = 41;
  l.height = 29;
  l.background = background;
  if (clip) l.commands.emplace_back(PushClipRect{*clip});
  for (auto& c : commands) l.commands.push_back(std::move(c));
  if (clip) l.commands.emplace_back(PopClipRect{});
  return l;
}

struct ImageCase {
  const char* name;
  RectF rect;
  std::uint32_t columns, rows;
  bool translucent;
  bool clipped;
};

class ImageAgainstRects : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ImageAgainstRects, SamePixelsAsOneRectPerCell) {
  const ImageCase& c = GetParam();
  // A fixed seed gives every run the same cell colours.
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> byte(0, 255);
  ImageCommand image;
  image.rect = c.rect;
  image.columns = c.columns;
  image.rows = c.rows;
  for (std::size_t i = 0; i < std::size_t{c.columns} * c.rows; ++i) {
    const auto v = [&] { return static_cast<std::uint8_t>(byte(rng)); };
    // Alpha is drawn at random only for translucent cases and is otherwise 255.
    image.cells.push_back(Rgba{v(), v(), v(), c.translucent ? v() : std::uint8_t{255}});
  }
  const RectF clip{7.5f, 3.2f, 20.0f, 14.0f};
  const StbTextEngine engine;
  // Opaque, fully transparent and translucent backgrounds exercise blending onto each kind of
  // destination.
  for (const Rgba background : {Rgba{250, 240, 230, 255}, Rgba{0, 0, 0, 0}, Rgba{90, 20, 200, 77}}) {
    for (const bool antialias : {false, true}) {
      const Canvas expected =
          renderCommandList(framed(cellsAsRects(image), background, c.clipped ? &clip : nullptr), engine, {antialias});
      const Canvas drawn = renderCommandList(framed({image}, background, c.clipped ? &clip : nullptr), engine, {antialias});
      // ASSERT stops the case at the first mismatch rather than flooding the output.
      ASSERT_EQ(drawn.pixels, expected.pixels) << "background " << describe(background) << " antialias " << antialias;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ImageAgainstRects,
    ::testing::Values(ImageCase{"whole_pixels", {2, 3, 30, 20}, 6, 4, false, false},
                      ImageCase{"fractional_edges", {1.3f, 2.7f, 33.9f, 21.45f}, 7, 5, false, false},
                      ImageCase{"translucent", {1.3f, 2.7f, 33.9f, 21.45f}, 7, 5, true, false},
                      // More cells than pixels: most cells hold no pixel centre and draw nothing.
                      ImageCase{"cells_narrower_than_a_pixel", {0.4f, 0.6f, 17.3f, 11.1f}, 53, 40, true, false},
                      ImageCase{"clipped", {1.3f, 2.7f, 33.9f, 21.45f}, 7, 5, true, true},
                      ImageCase{"beyond_the_canvas", {-13.7f, -9.1f, 70.2f, 50.3f}, 9, 8, false, false},
                      ImageCase{"single_cell", {4.5f, 4.5f, 10.0f, 0.8f}, 1, 1, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImageCommand, DrawsNothingWhenMalformed) {
  const StbTextEngine engine;
  const Rgba bg{250, 240, 230, 255};
  ImageCommand wrongCount;
  wrongCount.rect = {0, 0, 10, 10};
  wrongCount.columns = 2;
  wrongCount.rows = 2;
  wrongCount.cells.assign(3, Rgba{0, 0, 0, 255});
  ImageCommand negative = wrongCount;
  // negative has all four cells and fails only on its rect; infinite copies it, so only the
  // infinite width is wrong.
  negative.cells.push_back(Rgba{0, 0, 0, 255});
  negative.rect = {10, 10, -5, 5};
  ImageCommand infinite = negative;
  infinite.rect = {0, 0, std::numeric_limits<float>::infinity(), 5};
  ImageCommand none;
  none.rect = {0, 0, 10, 10};
  // Each malformed image must leave every pixel at the background colour.
  for (const ImageCommand& image : {wrongCount, negative, infinite, none}) {
    const Canvas c = renderCommandList(framed({image}, bg, nullptr), engine);
    EXPECT_EQ(countNot(c, bg), 0);
  }
}

// A pixel belongs to the cell holding its centre: a cell over x in [0.5, 1.5) holds the centre
// of pixel 0 (0.5) but not that of pixel 1 (1.5).
TEST(ImageCommand, PixelCentreRule) {
  const StbTextEngine engine;
  const Rgba bg{255, 255, 255, 255}, ink{0, 0, 0, 255};
  ImageCommand image;
  image.rect = {0.5f, 0.0f, 1.0f, 1.0f};
  image.columns = image.rows = 1;
  image.cells = {ink};
  CommandList l = framed({image}, bg, nullptr);
  const Canvas c = renderCommandList(l, engine);
  EXPECT_EQ(pixel(c, 0, 0), ink);
  EXPECT_EQ(pixel(c, 1, 0), bg);
  // Only pixel 0 changes: the cell covers no other pixel centre.
  EXPECT_EQ(countNot(c, bg), 1);
}

}  // namespace
