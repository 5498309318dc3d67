// Text as glyph outlines placed where the rasteriser puts their bitmaps; each glyph's
// path is defined once in font units and placed with a transform.
#include <cmath>
#include <limits>
#include <string>

#include <charconv>

#include "render/TextPlacement.h"
#include "svg/SvgDocument.h"
#include "svg/SvgFormat.h"
#include "text/TextTypes.h"

namespace Tarquell {

namespace {

// Transform entries keep six significant digits: a glyph scale is a small fraction.
void appendPrecise(std::string& out, double v) {
  if (!std::isfinite(v)) v = 0.0;
  if (std::fabs(v) >= 1.0) {
    appendNumber(out, v);
    return;
  }
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
  (void)ec;
  out.append(buf, static_cast<std::size_t>(end - buf));
}

std::string glyphPath(const GlyphOutline& outline) {
  std::string d;
  bool open = false;
  const auto point = [&](int x, int y) {
    d += std::to_string(x);
    d += ' ';
    d += std::to_string(y);
  };
  for (const OutlineVertex& v : outline.vertices) {
    switch (v.kind) {
      case OutlineVertex::move:
        if (open) d += 'z';
        d += 'M';
        open = true;
        break;
      case OutlineVertex::line: d += 'L'; break;
      case OutlineVertex::quad:
        d += 'Q';
        point(v.cx, v.cy);
        d += ' ';
        break;
      case OutlineVertex::cubic:
        d += 'C';
        point(v.cx, v.cy);
        d += ' ';
        point(v.cx1, v.cy1);
        d += ' ';
        break;
      default: continue;
    }
    point(v.x, v.y);
  }
  if (open) d += 'z';
  return d;
}

const SvgDocument::PlacedGlyph& placedGlyph(SvgDocument& doc, const TextElement& t, std::uint32_t codepoint,
                                            const StbTextEngine& engine) {
  SvgDocument::GlyphKey key{t.fontFamily, t.fontWeight, t.fontStyle, codepoint, t.fontSize};
  const auto found = doc.glyphs.find(key);
  if (found != doc.glyphs.end()) return found->second;
  const GlyphOutline outline = engine.glyphOutline(t.fontFamily, t.fontWeight, t.fontStyle, codepoint, t.fontSize);
  SvgDocument::PlacedGlyph placed;
  placed.scale = outline.scale;
  placed.box = outline.box;
  if (!outline.vertices.empty() && outline.box.width > 0 && outline.box.height > 0) {
    const int next = static_cast<int>(doc.glyphIds.size());
    const auto [it, added] = doc.glyphIds.try_emplace({outline.font, outline.glyph}, next);
    if (added) {
      doc.defs += "<path id=\"" + std::string(kSvgIdMark) + "g" + std::to_string(it->second) + "\" d=\"" + glyphPath(outline) + "\"/>\n";
    }
    placed.id = it->second;
  }
  return doc.glyphs.emplace(std::move(key), placed).first->second;
}

// Whether a turned glyph spanning [x0, x1] x [y0, y1] can show on the canvas; a pixel of
// margin each way allows for the raster's rounding. Off-canvas glyphs are left out, as they
// are for horizontal text.
bool verticalGlyphMeets(const SvgDocument& doc, double x0, double x1, double y0, double y1) {
  if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) return false;
  return x1 + 1.0 >= 0.0 && x0 - 1.0 < static_cast<double>(doc.width) && y1 + 1.0 >= 0.0 &&
         y0 - 1.0 < static_cast<double>(doc.height);
}

}  // namespace

void writeSvgText(SvgDocument& doc, const TextElement& t, const StbTextEngine& engine) {
  if (t.text.empty()) return;
  chargeWork(doc.budget, t.text.size());
  const TextPlacement placed = placeText(t, engine);
  const TextLayout& layout = placed.layout;
  const float dx = placed.dx, dy = placed.dy;
  if (t.color.a == 0) return;

  // Clip to the box as the raster does: not drawn at all when the box misses the clip.
  SvgPixelBox box{};
  if (t.clipToBox) box = doc.pixelBounds(t.box);
  if (box.valid()) {
    if (const auto outer = doc.currentClip()) {
      const SvgPixelBox cut{std::max(box.x0, outer->x0), std::max(box.y0, outer->y0), std::min(box.x1, outer->x1),
                            std::min(box.y1, outer->y1)};
      if (!cut.valid()) return;
    }
  }

  std::string uses;
  for (const PositionedGlyph& g : layout.glyphs) {
    chargeWork(doc.budget, 1);
    const SvgDocument::PlacedGlyph& p = placedGlyph(doc, t, g.codepoint, engine);
    if (p.id < 0) continue;
    const double s = p.scale;
    double m[6];
    if (t.orientation == TextOrientation::verticalClockwise) {
      m[0] = 0.0, m[1] = s, m[2] = s, m[3] = 0.0;
      m[4] = static_cast<double>(t.box.x + t.box.width - dy - g.baselineY);
      m[5] = static_cast<double>(t.box.y + dx + g.x);
      // The glyph's box turned a quarter clockwise: columns from its rows, rows from its columns.
      if (!verticalGlyphMeets(doc, m[4] - p.box.yoff - p.box.height, m[4] - p.box.yoff, m[5] + p.box.xoff,
                              m[5] + p.box.xoff + p.box.width))
        continue;
    } else if (t.orientation == TextOrientation::verticalCounterClockwise) {
      m[0] = 0.0, m[1] = -s, m[2] = -s, m[3] = 0.0;
      m[4] = static_cast<double>(t.box.x + dy + g.baselineY);
      m[5] = static_cast<double>(t.box.y + t.box.height - dx - g.x);
      if (!verticalGlyphMeets(doc, m[4] + p.box.yoff, m[4] + p.box.yoff + p.box.height, m[5] - p.box.xoff - p.box.width,
                              m[5] - p.box.xoff))
        continue;
    } else {
      // The bitmap's top-left pixel is rounded once per glyph.
      const float x = std::round(dx + g.x + static_cast<float>(p.box.xoff) + t.box.x);
      const float y = std::round(dy + g.baselineY + static_cast<float>(p.box.yoff) + t.box.y);
      if (!std::isfinite(x) || !std::isfinite(y)) continue;
      if (x >= static_cast<float>(doc.width) || x + static_cast<float>(p.box.width) <= 0.0f ||
          y >= static_cast<float>(doc.height) || y + static_cast<float>(p.box.height) <= 0.0f)
        continue;
      m[0] = s, m[1] = 0.0, m[2] = 0.0, m[3] = -s;
      m[4] = static_cast<double>(x) - p.box.xoff;
      m[5] = static_cast<double>(y) - p.box.yoff;
    }
    uses += "<use xlink:href=\"#" + std::string(kSvgIdMark) + "g" + std::to_string(p.id) + "\" transform=\"matrix(";
    for (int i = 0; i < 6; ++i) {
      if (i) uses += ' ';
      if (i < 4) appendPrecise(uses, m[i]);
      else appendNumber(uses, m[i]);
    }
    uses += ")\"/>";
  }
  if (uses.empty()) return;
  if (box.valid()) doc.openClipGroup(box);
  doc.body += "<g role=\"img\" aria-label=\"";
  appendXmlText(doc.body, t.text);
  doc.body += '"';
  appendPaint(doc.body, "fill", t.color);
  doc.body += '>';
  doc.body += uses;
  doc.body += "</g>\n";
  if (box.valid()) doc.body += "</g>\n";
}

}  // namespace Tarquell
