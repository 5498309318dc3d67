/*
 * Writes an image command's colour grid either as one embedded PNG or as one filled rectangle per
 * run of equal cells in a row, keeping whichever text is shorter. Both forms place cells on the
 * whole-pixel edges from imageCellEdge. The PNG is sampled at the canvas pixels the image covers
 * and written as base64. The rectangle writer stops early once it can no longer beat the PNG.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "render/PngOutput.h"
#include "scene/ImageCells.h"
#include "svg/SvgDocument.h"
#include "svg/SvgFormat.h"

namespace Tarquell {

namespace {

// Below this many bytes a cell's rectangle cannot be written ("<path d="M0 0h1v1h-1z" fill="#000"/>").
constexpr std::size_t kMinRectBytes = 36;

void appendBase64(std::string& out, const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // Every three bytes become four digits, and a tail of one or two bytes is padded with '=' to
  // four, so 4 bytes reserve (4 + 2) / 3 * 4 = 8 characters.
  out.reserve(out.size() + (bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const std::uint32_t v = std::uint32_t{bytes[i]} << 16 | (two ? std::uint32_t{bytes[i + 1]} << 8 : 0u);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += two ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
}

// The cell of every pixel in [lo, hi) along one side, -1 where no cell holds the pixel's centre.
std::vector<std::int64_t> cellOfPixel(float origin, float extent, std::uint32_t cells, std::int64_t lo, std::int64_t hi) {
  // Pixels start as -1 and are set only within [lo, hi), so gaps and pixels before the first edge
  // keep -1. With edges 0, 2, 4 for two cells and [lo, hi) = [1, 4), the result is 0, 1, 1.
  std::vector<std::int64_t> out(static_cast<std::size_t>(hi - lo), -1);
  std::int64_t start = imageCellEdge(origin, extent, 0, cells);
  for (std::uint32_t k = 0; k < cells && start < hi; ++k) {
    const std::int64_t end = imageCellEdge(origin, extent, std::uint64_t{k} + 1, cells);
    for (std::int64_t p = std::max(start, lo); p < std::min(end, hi); ++p) out[static_cast<std::size_t>(p - lo)] = k;
    start = end;
  }
  return out;
}

// The image as the raster draws it, sampled at the canvas pixels it covers and embedded as a PNG
// of exactly those pixels: any renderer, smoothing or not, then shows the same cells.
std::string asPngImage(const SvgDocument& doc, const ImageCommand& c) {
  const RectF& r = c.rect;
  // Treating the image as one cell gives its outer pixel edges, which are then cut to the canvas.
  const std::int64_t x0 = std::max<std::int64_t>(0, imageCellEdge(r.x, r.width, 0, 1));
  const std::int64_t x1 = std::min<std::int64_t>(doc.width, imageCellEdge(r.x, r.width, 1, 1));
  const std::int64_t y0 = std::max<std::int64_t>(0, imageCellEdge(r.y, r.height, 0, 1));
  const std::int64_t y1 = std::min<std::int64_t>(doc.height, imageCellEdge(r.y, r.height, 1, 1));
  if (x0 >= x1 || y0 >= y1) return {};
  const std::vector<std::int64_t> column = cellOfPixel(r.x, r.width, c.columns, x0, x1);
  const std::vector<std::int64_t> row = cellOfPixel(r.y, r.height, c.rows, y0, y1);
  Canvas pixels;
  pixels.width = static_cast<std::int32_t>(x1 - x0);
  pixels.height = static_cast<std::int32_t>(y1 - y0);
  // Pixels with no cell stay all-zero RGBA, fully transparent.
  pixels.pixels.assign(static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height) * 4, 0);
  std::uint8_t* p = pixels.pixels.data();
  for (const std::int64_t cy : row) {
    for (const std::int64_t cx : column) {
      if (cy >= 0 && cx >= 0) {
        // Cells are row-major: cell (cx, cy) sits at cy * columns + cx.
        const Rgba v = c.cells[static_cast<std::size_t>(cy) * c.columns + static_cast<std::size_t>(cx)];
        p[0] = v.r;
        p[1] = v.g;
        p[2] = v.b;
        p[3] = v.a;
      }
      p += 4;
    }
  }
  const std::vector<std::uint8_t> png = encodePng(std::move(pixels));
  // An empty encoding reads as no PNG at all, leaving rectangles as the only form.
  if (png.empty()) return {};
  std::string out = "<image x=\"" + std::to_string(x0) + "\" y=\"" + std::to_string(y0) + "\" width=\"" +
                    std::to_string(x1 - x0) + "\" height=\"" + std::to_string(y1 - y0) +
                    "\" image-rendering=\"optimizeSpeed\" style=\"image-rendering:pixelated\" "
                    "xlink:href=\"data:image/png;base64,";
  appendBase64(out, png);
  out += "\"/>\n";
  return out;
}

// One rectangle per run of equal cells in a row, between the cells' whole-pixel edges.
std::string asRects(const SvgDocument& doc, const ImageCommand& c, std::size_t stopAfter) {
  std::string out;
  std::vector<std::int64_t> xs(c.columns + 1);
  for (std::uint32_t k = 0; k <= c.columns; ++k) xs[k] = imageCellEdge(c.rect.x, c.rect.width, k, c.columns);
  const std::int64_t w = doc.width, h = doc.height;
  for (std::uint32_t row = 0; row < c.rows; ++row) {
    // Rows and runs are cut to one pixel beyond the canvas on each side, so far-off edges still
    // print as short integers.
    const std::int64_t y0 = std::max<std::int64_t>(-1, imageCellEdge(c.rect.y, c.rect.height, row, c.rows));
    const std::int64_t y1 = std::min<std::int64_t>(h + 1, imageCellEdge(c.rect.y, c.rect.height, row + 1u, c.rows));
    if (y0 >= y1) continue;
    const Rgba* cells = c.cells.data() + std::size_t{row} * c.columns;
    for (std::uint32_t k = 0; k < c.columns;) {
      std::uint32_t end = k + 1;
      while (end < c.columns && cells[end] == cells[k]) ++end;
      const std::int64_t x0 = std::max<std::int64_t>(-1, xs[k]), x1 = std::min<std::int64_t>(w + 1, xs[end]);
      if (x0 < x1 && cells[k].a != 0) {
        out += "<path d=\"M" + std::to_string(x0) + ' ' + std::to_string(y0) + 'h' + std::to_string(x1 - x0) + 'v' +
               std::to_string(y1 - y0) + 'h' + std::to_string(x0 - x1) + "z\"";
        appendPaint(out, "fill", cells[k]);
        out += "/>\n";
        // Once the text reaches the PNG's length it cannot be the shorter form, so writing stops
        // and the caller keeps the PNG.
        if (out.size() >= stopAfter) return out;
      }
      k = end;
    }
  }
  return out;
}

}  // namespace

void writeSvgImage(SvgDocument& doc, const ImageCommand& c) {
  if (!imageDrawable(c)) return;
  // A grid whose rectangles could not be shorter than its PNG goes as the PNG at once.
  const std::string png = asPngImage(doc, c);
  // With 100 cells the threshold is 3600 bytes, so a 3000-byte PNG is taken without writing any
  // rectangles.
  if (!png.empty() && c.cells.size() * kMinRectBytes >= png.size()) {
    doc.body += png;
    return;
  }
  // With no PNG, npos sets no limit and every rectangle is written.
  std::string rects = asRects(doc, c, png.empty() ? std::string::npos : png.size());
  // A tie in length goes to the PNG.
  doc.body += png.empty() || rects.size() < png.size() ? rects : png;
}

}  // namespace Tarquell
