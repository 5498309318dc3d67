/*
 * Turns a flat grid of values into colours and then into draw commands. gridColors reorders the
 * values from bottom row first to the top-row-first order that images use, applying any axis
 * flips. drawGrid then emits either one image command or, for small grids, one rectangle per cell
 * on the image's whole-pixel cell edges.
 */
#include "resolve/HeatmapCells.h"

#include <algorithm>
#include <cmath>

#include "scene/ImageCells.h"

namespace Tarquell {

std::vector<Rgba> gridColors(std::span<const double> values, std::uint32_t columns, std::uint32_t rows,
                             const ColorScale& scale, std::optional<Rgba> missing, bool flipX, bool flipY) {
  const Rgba clear{0, 0, 0, 0};
  std::vector<Rgba> out(std::size_t{columns} * rows, clear);
  for (std::uint32_t row = 0; row < rows; ++row) {
    const std::size_t from = std::size_t{row} * columns;
    // Without flipY, input row 0 lands in the last output row. Example: for 2 x 2 values with no
    // flips, value 0 goes to out[2] and value 2 to out[0].
    const std::size_t to = std::size_t{flipY ? row : rows - 1 - row} * columns;
    for (std::uint32_t c = 0; c < columns; ++c) {
      // Cells past the end of values are read as NaN, so they take the missing colour or stay
      // clear.
      const double v = from + c < values.size() ? values[from + c] : std::nan("");
      out[to + (flipX ? columns - 1 - c : c)] = colorOf(scale, v).value_or(missing.value_or(clear));
    }
  }
  return out;
}

GridDrawing drawGrid(std::vector<Rgba> cells, std::uint32_t columns, std::uint32_t rows, const RectF& rect) {
  GridDrawing out;
  ImageCommand image{rect, columns, rows, std::move(cells)};
  if (!imageDrawable(image)) return out;
  // Larger grids return only the image; smaller ones return only rectangles, and the image is
  // dropped.
  if (std::uint64_t{columns} * rows > kMaxRectCells) {
    out.image = std::move(image);
    return out;
  }
  for (std::uint32_t row = 0; row < rows; ++row) {
    const std::int64_t y0 = imageCellEdge(rect.y, rect.height, row, rows);
    const std::int64_t y1 = imageCellEdge(rect.y, rect.height, row + 1u, rows);
    for (std::uint32_t c = 0; c < columns; ++c) {
      const std::int64_t x0 = imageCellEdge(rect.x, rect.width, c, columns);
      const std::int64_t x1 = imageCellEdge(rect.x, rect.width, c + 1u, columns);
      // A cell that holds no pixel centre draws nothing in the image either.
      if (x0 >= x1 || y0 >= y1) continue;
      RectCommand r;
      r.rect = {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0), static_cast<float>(y1 - y0)};
      r.fill = image.cells[std::size_t{row} * columns + c];
      r.stroke = Rgba{0, 0, 0, 0};
      out.rects.push_back(r);
    }
  }
  return out;
}

}  // namespace Tarquell
