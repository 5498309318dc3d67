#pragma once
// Coverage of exact shapes on a fixed 4 x 4 grid of samples per pixel (16 levels), and
// the blend sources of each level for one colour.
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "render/Blend.h"
#include "scene/ShapeGeometry.h"

namespace Tarquell {

inline constexpr int kSamplesPerSide = 4;
inline constexpr int kCoverageLevels = kSamplesPerSide * kSamplesPerSide;

struct Span {
  float x0, x1;  // samples with x0 <= x < x1 are inside
};

// Where the horizontal line at y crosses a convex polygon.
inline std::optional<Span> polygonSpan(const ConvexPolygon& poly, float y) {
  float lo = INFINITY, hi = -INFINITY;
  for (int i = 0; i < poly.count; ++i) {
    const PointF a = poly.points[static_cast<std::size_t>(i)];
    const PointF b = poly.points[static_cast<std::size_t>((i + 1) % poly.count)];
    if ((y < a.y && y < b.y) || (y > a.y && y > b.y) || a.y == b.y) continue;
    const float x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  if (!(lo < hi)) return std::nullopt;
  return Span{lo, hi};
}

inline std::optional<Span> markerSpan(const MarkerShapeArea& m, float y) {
  switch (m.kind) {
    case MarkerShapeArea::Kind::circle: {
      const float d = y - m.centre.y;
      const float q = m.radius * m.radius - d * d;
      if (!(q > 0.0f)) return std::nullopt;
      const float w = std::sqrt(q);
      return Span{m.centre.x - w, m.centre.x + w};
    }
    case MarkerShapeArea::Kind::rect:
      if (!(y >= m.rect.y && y < m.rect.y + m.rect.height)) return std::nullopt;
      return Span{m.rect.x, m.rect.x + m.rect.width};
    case MarkerShapeArea::Kind::polygon: return polygonSpan(m.polygon, y);
    case MarkerShapeArea::Kind::none: return std::nullopt;
  }
  return std::nullopt;
}

// The sample bits (row-major, 4 per sample row) of pixel column px covered by a span on
// sample row `row`.
inline std::uint16_t spanBits(const Span& s, std::int64_t px, int row) {
  std::uint16_t bits = 0;
  for (int j = 0; j < kSamplesPerSide; ++j) {
    const float x = static_cast<float>(px) + (static_cast<float>(j) + 0.5f) / kSamplesPerSide;
    if (s.x0 <= x && x < s.x1) bits = static_cast<std::uint16_t>(bits | (1u << (row * kSamplesPerSide + j)));
  }
  return bits;
}

inline float sampleY(std::int64_t py, int row) {
  return static_cast<float>(py) + (static_cast<float>(row) + 0.5f) / kSamplesPerSide;
}

// Blend sources at alpha = round(level / 16 x colour alpha) for every level.
struct LevelSources {
  std::array<BlendSource, kCoverageLevels + 1> source;
  Rgba color{0, 0, 0, 0};
  bool ready = false;
  void prepare(Rgba c) {
    if (ready && c == color) return;
    ready = true;
    color = c;
    for (int l = 0; l <= kCoverageLevels; ++l) {
      const float a = static_cast<float>(l) / kCoverageLevels * static_cast<float>(c.a);
      source[static_cast<std::size_t>(l)] = makeBlendSource(Rgba{c.r, c.g, c.b, roundToByte(a)});
    }
  }
  void blend(std::uint8_t* p, int level) const {
    const BlendSource& s = source[static_cast<std::size_t>(level)];
    if (s.color.a == 0) return;
    if (s.color.a == 255) {
      p[0] = s.color.r, p[1] = s.color.g, p[2] = s.color.b, p[3] = 255;
      return;
    }
    blendGeneral(p, s);
  }
};

}  // namespace Tarquell
