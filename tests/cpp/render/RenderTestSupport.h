/*
 * Helpers for render tests that build RGBA canvases filled with one background colour, read single
 * pixels, and count or locate pixels that differ from a colour or from another canvas. Pixels are
 * stored row-major at four bytes each in r, g, b, a order, and every reader indexes them as (y *
 * width + x) * 4. PrintTo lets gtest show Rgba values in failure messages through describe.
 */
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "render/CpuRenderer.h"

namespace RenderTest {

using namespace Tarquell;

inline const Rgba kWhite{255, 255, 255, 255};

inline Canvas makeCanvas(int w, int h, Rgba bg = kWhite) {
  Canvas c;
  c.width = w;
  c.height = h;
  // The casts make w * h * 4 be computed in size_t rather than int, so large canvases do not
  // overflow the multiplication.
  c.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  for (std::size_t i = 0; i < c.pixels.size(); i += 4) {
    c.pixels[i] = bg.r;
    c.pixels[i + 1] = bg.g;
    c.pixels[i + 2] = bg.b;
    c.pixels[i + 3] = bg.a;
  }
  return c;
}

inline Rgba pixel(const Canvas& c, int x, int y) {
  // No bounds check: x must lie in 0..width-1 and y in 0..height-1, or this reads outside the
  // pixel vector.
  const std::uint8_t* p = &c.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(c.width) +
                                     static_cast<std::size_t>(x)) * 4];
  return Rgba{p[0], p[1], p[2], p[3]};
}

inline int countNot(const Canvas& c, Rgba value) {
  int n = 0;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) n += pixel(c, x, y) != value;
  return n;
}

// Number of changed pixels in each row, top to bottom, skipping unchanged rows.
inline std::vector<int> changedRowWidths(const Canvas& c, Rgba bg) {
  std::vector<int> rows;
  for (int y = 0; y < c.height; ++y) {
    int n = 0;
    for (int x = 0; x < c.width; ++x) n += pixel(c, x, y) != bg;
    if (n) rows.push_back(n);
  }
  return rows;
}

inline std::string describe(Rgba c) {
  // 24 bytes fits the longest output, "(255,255,255,255)", which is 17 characters plus the
  // terminator.
  char text[24];
  std::snprintf(text, sizeof text, "(%d,%d,%d,%d)", c.r, c.g, c.b, c.a);
  return text;
}

// First differing pixel as text, or "" when both canvases are equal.
inline std::string firstDifference(const Canvas& a, const Canvas& b) {
  // Sizes are compared first, because indexing b with a's dimensions could read outside b.
  if (a.width != b.width || a.height != b.height) return "sizes differ";
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (pixel(a, x, y) != pixel(b, x, y))
        return "at (" + std::to_string(x) + "," + std::to_string(y) + "): " + describe(pixel(a, x, y)) + " vs " +
               describe(pixel(b, x, y));
  return "";
}

}  // namespace RenderTest

namespace Tarquell {
inline void PrintTo(const Rgba& c, std::ostream* os) { *os << RenderTest::describe(c); }
}  // namespace Tarquell
