#include "scene/Dashes.h"

#include <cmath>
#include <utility>

namespace Tarquell {

void appendDashed(PolylineCommand&& line, std::span<const float> dash, std::vector<DrawCommand>& out) {
  if (dash.empty()) {
    out.emplace_back(std::move(line));
    return;
  }
  std::size_t entry = 0;                    // the pattern entry being walked; even entries are "on"
  double left = dash[0];                    // what remains of it
  PolylineCommand piece{{}, line.color, line.width, line.cap, line.join};
  // A piece of no length draws nothing, as a butt-capped dash of length 0.
  const auto flush = [&] {
    bool extent = false;
    for (std::size_t k = 1; k < piece.points.size() && !extent; ++k) extent = !(piece.points[k] == piece.points[0]);
    if (extent) out.emplace_back(piece);
    piece.points.clear();
  };
  const auto advance = [&] {
    entry = (entry + 1) % dash.size();
    left = dash[entry];
  };
  for (std::size_t n = 0; left == 0.0 && n < dash.size(); ++n) advance();  // leading zero entries
  if (entry % 2 == 0 && !line.points.empty()) piece.points.push_back(line.points[0]);
  for (std::size_t i = 1; i < line.points.size(); ++i) {
    const PointF a = line.points[i - 1], b = line.points[i];
    const double length = std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
    if (!std::isfinite(length)) {
      // No distance can be measured along it: the piece ends here.
      flush();
      continue;
    }
    double at = 0.0;  // distance walked along this segment
    while (length - at > left) {
      at += left;
      const double t = at / length;
      const PointF p{static_cast<float>(a.x + t * (static_cast<double>(b.x) - a.x)),
                     static_cast<float>(a.y + t * (static_cast<double>(b.y) - a.y))};
      if (entry % 2 == 0) {
        piece.points.push_back(p);
        flush();
      }
      advance();
      if (entry % 2 == 0) piece.points.push_back(p);
    }
    left -= length - at;
    if (entry % 2 == 0) piece.points.push_back(b);
  }
  flush();
}

}  // namespace Tarquell
