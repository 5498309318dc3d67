#include <algorithm>
#include <string>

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

// The image as an embedded PNG stretched over its rectangle, pixelated as the raster draws it.
std::string asPngImage(const ImageCommand& c) {
  Canvas cells;
  cells.width = static_cast<std::int32_t>(c.columns);
  cells.height = static_cast<std::int32_t>(c.rows);
  cells.pixels.resize(c.cells.size() * 4);
  for (std::size_t i = 0; i < c.cells.size(); ++i) {
    const Rgba v = c.cells[i];
    const std::size_t o = i * 4;
    cells.pixels[o] = v.r;
    cells.pixels[o + 1] = v.g;
    cells.pixels[o + 2] = v.b;
    cells.pixels[o + 3] = v.a;
  }
  const std::vector<std::uint8_t> png = encodePng(std::move(cells));
  if (png.empty()) return {};
  // Placed on the command's own rectangle, so a renderer sampling at pixel centres picks the
  // cells the raster picks.
  std::string out = "<image x=\"";
  appendNumber(out, c.rect.x);
  out += "\" y=\"";
  appendNumber(out, c.rect.y);
  out += "\" width=\"";
  appendNumber(out, c.rect.width);
  out += "\" height=\"";
  appendNumber(out, c.rect.height);
  out += "\" preserveAspectRatio=\"none\" image-rendering=\"optimizeSpeed\" "
         "style=\"image-rendering:pixelated\" xlink:href=\"data:image/png;base64,";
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
  const std::string png = asPngImage(c);
  if (!png.empty() && c.cells.size() * kMinRectBytes >= png.size()) {
    doc.body += png;
    return;
  }
  std::string rects = asRects(doc, c, png.empty() ? std::string::npos : png.size());
  doc.body += png.empty() || rects.size() < png.size() ? rects : png;
}

}  // namespace Tarquell
