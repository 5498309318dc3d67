#pragma once
// Where a text command's glyphs go: its layout along the box's main direction and the
// alignment offsets. Shared by every backend, so they cannot place a text differently.
#include <algorithm>
#include <limits>

#include "scene/TextElement.h"
#include "text/StbTextEngine.h"

namespace Tarquell {

struct TextPlacement {
  TextLayout layout;
  float dx = 0.0f, dy = 0.0f;  // alignment offsets along the main and cross directions
  bool vertical = false;
};

// Lays the text out (its errors pass through) and aligns it in its box.
inline TextPlacement placeText(const TextElement& t, const StbTextEngine& engine) {
  TextPlacement p;
  p.vertical = t.orientation == TextOrientation::verticalClockwise ||
               t.orientation == TextOrientation::verticalCounterClockwise;
  const float main = p.vertical ? t.box.height : t.box.width;
  const float cross = p.vertical ? t.box.width : t.box.height;
  TextWrap wrap;
  wrap.mode = t.wrapMode;
  wrap.maxWidthPx = t.wrapMode != TextWrapMode::none ? std::max(0.0f, main) : std::numeric_limits<float>::infinity();
  p.layout = engine.layoutText(t.fontFamily, t.fontWeight, t.fontStyle, t.fontSize, t.text, wrap);
  if (t.hAlign == HAlign::center) p.dx = (main - p.layout.width) * 0.5f;
  else if (t.hAlign == HAlign::right) p.dx = main - p.layout.width;
  if (t.vAlign == VAlign::middle) p.dy = (cross - p.layout.height) * 0.5f;
  else if (t.vAlign == VAlign::bottom) p.dy = cross - p.layout.height;
  return p;
}

}  // namespace Tarquell
