/*
 * Draws an image command by nearest-neighbour lookup: each visible pixel takes the cell whose
 * edges, from imageCellEdge, contain it. cellOfPixel maps every visible column and row to its cell
 * once, so the pixel loop only reads two tables. Opaque cells are copied into the pixel and the
 * others go through blendGeneral.
 */
#include "render/ImageDrawing.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "render/Blend.h"
#include "render/Region.h"
#include "scene/ImageCells.h"

namespace Tarquell {

namespace {

// The cell of every visible pixel along one side, -1 where no cell holds the pixel's centre.
// Costs one step per cell plus one per visible pixel, however the two compare.
void cellOfPixel(float origin, float extent, std::uint32_t cells, std::int64_t lo, std::int64_t hi,
                 std::vector<std::int64_t>& out) {
  // Pixels outside every cell keep -1. A cell lying wholly before lo gives an empty a..b range,
  // and the loop stops once an edge reaches hi.
  out.assign(static_cast<std::size_t>(hi - lo), -1);
  std::int64_t start = imageCellEdge(origin, extent, 0, cells);
  for (std::uint32_t k = 0; k < cells; ++k) {
    const std::int64_t end = imageCellEdge(origin, extent, std::uint64_t{k} + 1, cells);
    const std::int64_t a = std::max(start, lo), b = std::min(end, hi);
    for (std::int64_t p = a; p < b; ++p) out[static_cast<std::size_t>(p - lo)] = k;
    start = end;
    if (start >= hi) break;
  }
}

}  // namespace

void drawImage(Canvas& canvas, const ImageCommand& image, const std::optional<PixelRect>& clip) {
  if (!imageDrawable(image)) return;
  const PixelRect vis = visibleArea(canvas, clip);
  if (!vis.valid()) return;
  const RectF& r = image.rect;
  // Only the pixels between the outer cell edges can be reached.
  const std::int64_t x0 = std::max<std::int64_t>(vis.x0, imageCellEdge(r.x, r.width, 0, 1));
  const std::int64_t x1 = std::min<std::int64_t>(vis.x1, imageCellEdge(r.x, r.width, 1, 1));
  const std::int64_t y0 = std::max<std::int64_t>(vis.y0, imageCellEdge(r.y, r.height, 0, 1));
  const std::int64_t y1 = std::min<std::int64_t>(vis.y1, imageCellEdge(r.y, r.height, 1, 1));
  if (x0 >= x1 || y0 >= y1) return;
  std::vector<std::int64_t> column, row;
  cellOfPixel(r.x, r.width, image.columns, x0, x1, column);
  cellOfPixel(r.y, r.height, image.rows, y0, y1, row);
  for (std::int64_t y = y0; y < y1; ++y) {
    const std::int64_t cy = row[static_cast<std::size_t>(y - y0)];
    if (cy < 0) continue;
    // Cells are stored row by row, image.columns to a row.
    const Rgba* cells = image.cells.data() + static_cast<std::size_t>(cy) * image.columns;
    std::uint8_t* p = pixelAt(canvas, x0, y);
    for (std::int64_t x = x0; x < x1; ++x, p += 4) {
      const std::int64_t cx = column[static_cast<std::size_t>(x - x0)];
      if (cx < 0) continue;
      const Rgba c = cells[cx];
      // With alpha 255 the result is exactly the cell's colour, so it is written without blending.
      if (c.a == 255) {
        const std::uint8_t bytes[4] = {c.r, c.g, c.b, c.a};
        std::memcpy(p, bytes, 4);
      } else {
        blendGeneral(p, makeBlendSource(c));
      }
    }
  }
}

}  // namespace Tarquell
