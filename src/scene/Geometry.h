#pragma once
// Colours and figure-pixel geometry shared by resolution, the command list and the renderer.
#include <cstdint>

namespace Tarquell {

// Straight (not premultiplied) alpha; 255 is opaque.
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba&) const = default;
};

// Figure pixels, origin top left, y growing downwards.
struct RectF {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
  bool operator==(const RectF&) const = default;
};

struct PointF {
  float x = 0.0f, y = 0.0f;
  bool operator==(const PointF&) const = default;
};

}  // namespace Tarquell
