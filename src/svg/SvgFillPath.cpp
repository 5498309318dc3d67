#include "svg/SvgFillPath.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "svg/SvgFormat.h"

namespace Tarquell {

namespace {

struct Point2 {
  double x, y;
};

// One side of the cut: keeps the part of the ring where `inside` holds (Sutherland-Hodgman).
// Against a convex box, cutting every ring this way keeps each point's winding number inside
// the box, whatever the fill rule.
template <class Inside, class Cross>
void cutRing(const std::vector<Point2>& in, std::vector<Point2>& out, Inside inside, Cross cross) {
  out.clear();
  if (in.empty()) return;
  Point2 prev = in.back();
  bool prevIn = inside(prev);
  for (const Point2& p : in) {
    const bool pIn = inside(p);
    if (pIn != prevIn) out.push_back(cross(prev, p));
    if (pIn) out.push_back(p);
    prev = p;
    prevIn = pIn;
  }
}

void cutToBox(std::vector<Point2>& ring, std::vector<Point2>& scratch, double x0, double y0, double x1, double y1) {
  const auto atX = [](double x) {
    return [x](Point2 a, Point2 b) { return Point2{x, a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x)}; };
  };
  const auto atY = [](double y) {
    return [y](Point2 a, Point2 b) { return Point2{a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y), y}; };
  };
  cutRing(ring, scratch, [&](Point2 p) { return p.x >= x0; }, atX(x0));
  cutRing(scratch, ring, [&](Point2 p) { return p.x <= x1; }, atX(x1));
  cutRing(ring, scratch, [&](Point2 p) { return p.y >= y0; }, atY(y0));
  cutRing(scratch, ring, [&](Point2 p) { return p.y <= y1; }, atY(y1));
}

}  // namespace

void writeFillPath(SvgDocument& doc, const FillPathCommand& path) {
  if (path.fill.a == 0) return;
  const double x0 = -1.0, y0 = -1.0, x1 = doc.width + 1.0, y1 = doc.height + 1.0;
  std::string d;
  std::vector<Point2> ring, scratch;
  std::size_t begin = 0;
  for (const std::uint32_t endIndex : path.ringEnds) {
    const std::size_t end = std::min<std::size_t>(endIndex, path.points.size());
    ring.clear();
    bool finite = true;
    for (std::size_t i = begin; i < end; ++i) {
      const PointF p = path.points[i];
      finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
      ring.push_back({p.x, p.y});
    }
    begin = std::max(begin, end);
    // As in the raster: a ring with a point that is not a number has no shape.
    if (!finite || ring.size() < 3) continue;
    cutToBox(ring, scratch, x0, y0, x1, y1);
    if (ring.size() < 3) continue;
    for (std::size_t i = 0; i < ring.size(); ++i) {
      d += i == 0 ? 'M' : (i == 1 ? 'L' : ' ');
      appendNumber(d, ring[i].x);
      d += ' ';
      appendNumber(d, ring[i].y);
    }
    d += 'z';
  }
  if (d.empty()) return;
  doc.body += "<path d=\"";
  doc.body += d;
  doc.body += '"';
  appendPaint(doc.body, "fill", path.fill);
  if (path.rule == FillRule::evenOdd) doc.body += " fill-rule=\"evenodd\"";
  doc.body += "/>\n";
}

}  // namespace Tarquell
