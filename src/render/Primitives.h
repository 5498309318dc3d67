#pragma once
// Canvas operations of the CPU renderer: pixel bounds, the clip stack and the whole-pixel
// primitives. Every primitive bounds its pixel loops by the canvas and the clip before it
// starts, so off-canvas, huge or non-finite geometry costs no more than filling the canvas.
#include <cstdint>
#include <optional>
#include <vector>

#include "render/CpuRenderer.h"
#include "scene/Geometry.h"

namespace Tarquell {

// Half-open pixel ranges x0 <= x < x1, y0 <= y < y1.
struct PixelRect {
  std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool valid() const { return x0 < x1 && y0 < y1; }
  bool operator==(const PixelRect&) const = default;
};

// The last element is the current clip; empty means only the canvas bounds apply.
using ClipStack = std::vector<PixelRect>;

std::optional<PixelRect> currentClip(const ClipStack& stack);

// floor/ceil of the rectangle clamped to the canvas; not valid when it touches no pixel.
PixelRect pixelBounds(const Canvas& canvas, const RectF& rect);

void pushClipRect(ClipStack& stack, const Canvas& canvas, const RectF& rect);
void popClipRect(ClipStack& stack);  // no effect on an empty stack

void blendPixel(Canvas& canvas, std::int32_t x, std::int32_t y, Rgba color, const std::optional<PixelRect>& clip);
void fillRect(Canvas& canvas, const RectF& rect, Rgba color, const std::optional<PixelRect>& clip);
void strokeRect(Canvas& canvas, const RectF& rect, Rgba color, float width, const std::optional<PixelRect>& clip);
// With a budget, the blends a line takes are charged before it is drawn: its stamps' pixels,
// or, where stamps are counted per pixel, the box they span once per pass and each stamp.
void drawPolyline(Canvas& canvas, const std::vector<PointF>& points, Rgba color, float width,
                  const std::optional<PixelRect>& clip, WorkBudget* budget = nullptr);

// Polylines of one colour drawn one after another, as drawPolyline draws each in turn.
struct PolylineRef {
  const std::vector<PointF>* points = nullptr;
  float width = 0.0f;
};
void drawPolylines(Canvas& canvas, const std::vector<PolylineRef>& lines, Rgba color,
                   const std::optional<PixelRect>& clip, WorkBudget* budget = nullptr);

}  // namespace Tarquell
