/*
 * Turns a command list into a complete SVG document. renderSvg visits each command in order: clip
 * pushes and pops open and close clip groups and keep the clip stack, and each drawing command is
 * charged to the work budget and handed to its writer, which appends to the definitions or body.
 * Groups still open are then closed and everything is wrapped in the svg element. Finally each id
 * mark is replaced by a prefix hashed from the marked document.
 */
#include "svg/SvgWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <type_traits>

#include "scene/ShapeGeometry.h"
#include "svg/SvgFillPath.h"
#include "svg/SvgDocument.h"
#include "svg/SvgFormat.h"

namespace Tarquell {

namespace {

// Translucent markers are separate elements up to this many per batch, so overlaps blend
// twice as in the raster; larger batches stay one path per colour run.
constexpr std::size_t kSeparateMarkersUpTo = 10000;

void appendPoint(std::string& out, PointF p) {
  appendNumber(out, p.x);
  out += ' ';
  appendNumber(out, p.y);
}

// A rectangle cut to just beyond the canvas, so huge or infinite sides stay printable;
// false when nothing of it can show.
bool visibleRect(const SvgDocument& doc, RectF r, RectF& out) {
  // NaN covers nothing, as in the raster; infinite sides still reach across the canvas.
  if (std::isnan(r.x) || std::isnan(r.y) || !(r.width > 0.0f) || !(r.height > 0.0f)) return false;
  // Cut to [-1, width + 1] x [-1, height + 1]. On a 100-pixel-wide canvas, x = -50 with width 400
  // becomes x = -1 with width 102, and an infinite width ends at 101.
  const double x0 = std::max<double>(r.x, -1.0), y0 = std::max<double>(r.y, -1.0);
  const double x1 = std::min<double>(static_cast<double>(r.x) + r.width, doc.width + 1.0);
  const double y1 = std::min<double>(static_cast<double>(r.y) + r.height, doc.height + 1.0);
  if (!(x0 < x1 && y0 < y1)) return false;
  out = {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0), static_cast<float>(y1 - y0)};
  return true;
}

// Top side as a relative h, right side as v, bottom as h back by the width; z closes the left
// side.
void appendRectPath(std::string& out, const RectF& r) {
  out += 'M';
  appendPoint(out, {r.x, r.y});
  out += 'h';
  appendNumber(out, r.width);
  out += 'v';
  appendNumber(out, r.height);
  out += 'h';
  appendNumber(out, -static_cast<double>(r.width));
  out += 'z';
}

void appendPolygonPath(std::string& out, const ConvexPolygon& poly) {
  for (int i = 0; i < poly.count; ++i) {
    out += i == 0 ? 'M' : (i == 1 ? 'L' : ' ');
    appendPoint(out, poly.points[static_cast<std::size_t>(i)]);
  }
  out += 'z';
}

bool polygonMeetsCanvas(const SvgDocument& doc, const ConvexPolygon& poly) {
  // Compares the bounding box of the points with the canvas, reading points[0] first. A polygon
  // that only touches the canvas edge, as with x1 == 0, counts as missing it.
  float x0 = poly.points[0].x, x1 = x0, y0 = poly.points[0].y, y1 = y0;
  for (int i = 1; i < poly.count; ++i) {
    x0 = std::min(x0, poly.points[static_cast<std::size_t>(i)].x);
    x1 = std::max(x1, poly.points[static_cast<std::size_t>(i)].x);
    y0 = std::min(y0, poly.points[static_cast<std::size_t>(i)].y);
    y1 = std::max(y1, poly.points[static_cast<std::size_t>(i)].y);
  }
  return x1 > 0.0f && y1 > 0.0f && x0 < static_cast<float>(doc.width) && y0 < static_cast<float>(doc.height);
}

void writeRectOutline(SvgDocument& doc, const RectF& rect, Rgba stroke, float width) {
  if (stroke.a == 0) return;
  const OutlineBands bands = rectOutlineBands(rect, width);
  std::string d;
  int drawn = 0;
  // Each band is its own element: the raster blends the corners twice.
  for (int i = 0; i < bands.count; ++i) {
    RectF band;
    if (!visibleRect(doc, bands.bands[static_cast<std::size_t>(i)], band)) continue;
    d += "<path d=\"";
    appendRectPath(d, band);
    d += "\"/>";
    ++drawn;
  }
  // The group gives all bands the stroke colour once, as their fill; when no band is visible
  // nothing is written.
  if (drawn == 0) return;
  doc.body += "<g";
  appendPaint(doc.body, "fill", stroke);
  doc.body += '>';
  doc.body += d;
  doc.body += "</g>\n";
}

void writeRect(SvgDocument& doc, const RectCommand& c) {
  RectF r;
  // The fill uses the cut rectangle, while the outline gets the original one and cuts its own
  // bands.
  if (c.fill.a != 0 && visibleRect(doc, c.rect, r)) {
    doc.body += "<path d=\"";
    appendRectPath(doc.body, r);
    doc.body += '"';
    appendPaint(doc.body, "fill", c.fill);
    doc.body += "/>\n";
  }
  writeRectOutline(doc, c.rect, c.stroke, c.strokeWidth);
}

void writePolyline(SvgDocument& doc, const PolylineCommand& c) {
  if (c.color.a == 0 || c.points.size() < 2) return;
  const std::int64_t h = stampHalf(c.width);
  std::string d;
  for (std::size_t i = 1; i < c.points.size(); ++i) {
    // Each segment becomes a convex polygon from stampedSegment with the half-width from
    // stampHalf; all visible ones share one path element and one fill.
    const ConvexPolygon poly = stampedSegment(c.points[i - 1], c.points[i], h);
    if (poly.count >= 3 && polygonMeetsCanvas(doc, poly)) appendPolygonPath(d, poly);
  }
  if (d.empty()) return;
  doc.body += "<path d=\"";
  doc.body += d;
  doc.body += '"';
  appendPaint(doc.body, "fill", c.color);
  doc.body += "/>\n";
}

bool circleMeetsCanvas(const SvgDocument& doc, PointF c, float r) {
  return c.x + r > 0.0f && c.y + r > 0.0f && c.x - r < static_cast<float>(doc.width) &&
         c.y - r < static_cast<float>(doc.height);
}

void appendDot(std::string& d, const SvgDocument& doc, const MarkerShapeArea& m) {
  if (m.kind != MarkerShapeArea::Kind::circle || !circleMeetsCanvas(doc, m.centre, m.radius)) return;
  d += 'M';
  appendPoint(d, m.centre);
  // A move followed by a zero-length line: with a round cap and a stroke width of twice the
  // radius, it shows as a filled dot.
  d += "h0";
}

// Appends one marker's outline; false when it is wholly off the canvas.
bool appendMarkerPath(std::string& d, const SvgDocument& doc, const MarkerShapeArea& m) {
  switch (m.kind) {
    case MarkerShapeArea::Kind::circle: {
      const float r = m.radius;
      if (!circleMeetsCanvas(doc, m.centre, r)) return false;
      d += 'M';
      appendPoint(d, {m.centre.x - r, m.centre.y});
      // Two half circles with relative sweeps +2r and -2r return to the start. With r = 3 at (10,
      // 10) this writes M7 10a3 3 0 1 0 6 0a3 3 0 1 0 -6 0z.
      for (const double sweep : {2.0 * r, -2.0 * r}) {
        d += 'a';
        appendNumber(d, r);
        d += ' ';
        appendNumber(d, r);
        d += " 0 1 0 ";
        appendNumber(d, sweep);
        d += " 0";
      }
      d += 'z';
      return true;
    }
    case MarkerShapeArea::Kind::rect: {
      RectF r;
      if (!visibleRect(doc, m.rect, r)) return false;
      appendRectPath(d, r);
      return true;
    }
    case MarkerShapeArea::Kind::polygon:
      if (!polygonMeetsCanvas(doc, m.polygon)) return false;
      appendPolygonPath(d, m.polygon);
      return true;
    case MarkerShapeArea::Kind::none:
      return false;
  }
  return false;
}

void writeMarkers(SvgDocument& doc, const MarkerBatch& b) {
  if (b.positions.empty()) return;
  checkMarkerBatch(b, "renderSvg");
  // Only squares with a positive stroke width get outlines, each written after its own fill.
  const bool outlined = b.shape == MarkerShape::square && b.strokeWidth > 0.0f;
  // Circles of one size are zero-length strokes with round caps: a quarter of the text of
  // two arcs, which matters at a million markers.
  const bool dots = b.shape == MarkerShape::circle && b.sizes.size() == 1;
  const float dotRadius = markerSizeRadius(b.sizes[0]);
  // Consecutive markers of one colour share a path.
  std::string d;
  Rgba runColor{};
  const auto flush = [&] {
    if (d.empty()) return;
    doc.body += "<path d=\"";
    doc.body += d;
    doc.body += '"';
    if (dots) {
      doc.body += " fill=\"none\"";
      appendPaint(doc.body, "stroke", runColor);
      doc.body += " stroke-width=\"";
      appendNumber(doc.body, 2.0 * dotRadius);
      doc.body += "\" stroke-linecap=\"round\"";
    } else {
      appendPaint(doc.body, "fill", runColor);
    }
    doc.body += "/>\n";
    d.clear();
  };
  // In batches of up to 10000, each translucent marker flushes to its own path, while opaque
  // markers of one colour still share one.
  const bool separate = b.positions.size() <= kSeparateMarkersUpTo;
  for (std::size_t i = 0; i < b.positions.size(); ++i) {
    // Centres are rounded to whole pixels before the shape is built.
    const float cx = std::round(b.positions[i].x), cy = std::round(b.positions[i].y);
    const float r = markerSizeRadius(b.sizes.size() == 1 ? b.sizes[0] : b.sizes[i]);
    const Rgba fill = b.fills.size() == 1 ? b.fills[0] : b.fills[i];
    const MarkerShapeArea m = markerShapeArea(b.shape, cx, cy, r);
    // runColor starts all-zero, so a first marker of another colour flushes an empty path, which
    // writes nothing. In a batch of five, two neighbouring markers with alpha 128 become two
    // paths; in a batch of 20000 they share one.
    if (fill != runColor || (separate && fill.a != 255)) flush();
    runColor = fill;
    if (fill.a != 0) {
      if (dots) appendDot(d, doc, m);
      else appendMarkerPath(d, doc, m);
    }
    if (outlined && m.kind == MarkerShapeArea::Kind::rect) {
      // Flushing first keeps this marker's fill ahead of its outline in the body.
      flush();
      writeRectOutline(doc, m.rect, b.stroke, b.strokeWidth);
    }
  }
  flush();
}

// "t" and eight hex digits of a hash of the document written with the mark in place of the
// prefix: two different figures in one page get different ids, one figure always the same.
std::string idPrefix(const SvgDocument& doc) {
  // A 64-bit multiply-xor hash over every byte of the definitions and then the body, taken while
  // the marks are still unreplaced.
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const std::string* part : {&doc.defs, &doc.body}) {
    for (const char c : *part) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  }
  // The canvas size is mixed in as well, so it also changes the prefix.
  hash ^= (std::uint64_t{doc.width} << 32) | doc.height;
  char text[16];
  // The two 32-bit halves are folded into eight hex digits; "t", the digits, "-" and the
  // terminator use 11 of the 16 bytes.
  std::snprintf(text, sizeof text, "t%08x-", static_cast<unsigned>((hash >> 32) ^ hash));
  return text;
}

}  // namespace

SvgPixelBox SvgDocument::pixelBounds(const RectF& r) const {
  // Rounds outward to whole pixels: x = 2.5 with width 3 gives columns [2, 6).
  const float fx0 = std::floor(r.x), fy0 = std::floor(r.y);
  const float fx1 = std::ceil(r.x + r.width), fy1 = std::ceil(r.y + r.height);
  if (std::isnan(fx0) || std::isnan(fy0) || std::isnan(fx1) || std::isnan(fy1)) return {};
  const auto cut = [](float v, double lo, double hi) {
    return static_cast<std::int64_t>(std::clamp(static_cast<double>(v), lo, hi));
  };
  // Starts clamp to [0, size] and ends to [-1, size]. A rectangle wholly left of the canvas, x =
  // -10 with width 3, gives x0 = 0 and x1 = -1, an invalid box.
  return {cut(fx0, 0.0, width), cut(fy0, 0.0, height), cut(fx1, -1.0, width), cut(fy1, -1.0, height)};
}

void SvgDocument::openClipGroup(const SvgPixelBox& box) {
  // Each call takes a new id, so no two clip groups share a definition; the caller must close the
  // group with </g>.
  const int id = nextClipId++;
  defs += "<clipPath id=\"" + std::string(kSvgIdMark) + "c" + std::to_string(id) + "\"><rect x=\"" + std::to_string(box.x0) + "\" y=\"" +
          std::to_string(box.y0) + "\" width=\"" + std::to_string(box.x1 - box.x0) + "\" height=\"" +
          std::to_string(box.y1 - box.y0) + "\"/></clipPath>\n";
  body += "<g clip-path=\"url(#" + std::string(kSvgIdMark) + "c" + std::to_string(id) + ")\">\n";
}

std::string renderSvg(const CommandList& commands, const StbTextEngine& engine, WorkBudget* budget) {
  SvgDocument doc;
  // A budget with a zero limit is dropped, so chargeWork receives null for it.
  doc.budget = budget && budget->limit ? budget : nullptr;
  doc.width = commands.width;
  doc.height = commands.height;
  // The background is a full-canvas rect, written only when it is visible and the canvas has area.
  if (commands.background.a != 0 && doc.width > 0 && doc.height > 0) {
    doc.body += "<rect width=\"" + std::to_string(doc.width) + "\" height=\"" + std::to_string(doc.height) + '"';
    appendPaint(doc.body, "fill", commands.background);
    doc.body += "/>\n";
  }
  for (const DrawCommand& command : commands.commands) {
    std::visit(
        [&](const auto& c) {
          using T = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<T, PushClipRect>) {
            // Each push is intersected with the clip around it. An empty result opens no group but
            // is still pushed, so hidden() skips drawing until the matching pop.
            SvgDocument::Clip clip{doc.pixelBounds(c.rect), false};
            if (const auto outer = doc.currentClip()) {
              clip.box = {std::max(clip.box.x0, outer->x0), std::max(clip.box.y0, outer->y0),
                          std::min(clip.box.x1, outer->x1), std::min(clip.box.y1, outer->y1)};
            }
            if (clip.box.valid()) {
              doc.openClipGroup(clip.box);
              clip.group = true;
            }
            doc.clips.push_back(clip);
          } else if constexpr (std::is_same_v<T, PopClipRect>) {
            // A pop with nothing pushed is ignored; only pushes that opened a group close one.
            if (doc.clips.empty()) return;
            if (doc.clips.back().group) doc.body += "</g>\n";
            doc.clips.pop_back();
          } else {
            // Commands under an empty clip are skipped before any work is charged.
            if (doc.hidden()) return;
            // Polylines and marker batches cost one plus their point count; other commands cost
            // one.
            if constexpr (std::is_same_v<T, PolylineCommand>) chargeWork(doc.budget, 1 + c.points.size());
            else if constexpr (std::is_same_v<T, MarkerBatch>) chargeWork(doc.budget, 1 + c.positions.size());
            else chargeWork(doc.budget, 1);
            // Any alternative not named in this chain goes to writeSvgText.
            if constexpr (std::is_same_v<T, RectCommand>) writeRect(doc, c);
            else if constexpr (std::is_same_v<T, PolylineCommand>) writePolyline(doc, c);
            else if constexpr (std::is_same_v<T, MarkerBatch>) writeMarkers(doc, c);
            else if constexpr (std::is_same_v<T, ImageCommand>) writeSvgImage(doc, c);
            else if constexpr (std::is_same_v<T, FillPathCommand>) writeFillPath(doc, c);
            else writeSvgText(doc, c, engine);
          }
        },
        command);
  }
  // Pushes that were never popped still get their groups closed, so every opened g ends.
  for (const SvgDocument::Clip& clip : doc.clips)
    if (clip.group) doc.body += "</g>\n";

  // The prefix is hashed before the outer markup is added, from the definitions and body alone.
  const std::string prefix = idPrefix(doc);
  std::string out;
  out.reserve(doc.defs.size() + doc.body.size() + 256);
  const std::string w = std::to_string(doc.width), h = std::to_string(doc.height);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" + w +
         "\" height=\"" + h + "\" viewBox=\"0 0 " + w + ' ' + h + "\">\n";
  if (!doc.defs.empty()) {
    out += "<defs>\n";
    out += doc.defs;
    out += "</defs>\n";
  }
  out += doc.body;
  out += "</svg>\n";
  std::string marked;
  marked.swap(out);
  out.reserve(marked.size() + 256);
  // Each mark byte is replaced by the prefix, so a clip id written as mark + "c3" becomes prefix +
  // "c3" in both its definition and its url reference.
  for (std::size_t from = 0;;) {
    const std::size_t at = marked.find(kSvgIdMark[0], from);
    out.append(marked, from, at == std::string::npos ? std::string::npos : at - from);
    if (at == std::string::npos) break;
    out += prefix;
    from = at + 1;
  }
  return out;
}

}  // namespace Tarquell
