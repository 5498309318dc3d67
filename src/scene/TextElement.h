#pragma once
// A fully resolved text, as stored in the resolved figure and carried by a "text" command.
#include <cstdint>
#include <string>

#include "scene/Geometry.h"
#include "spec/Enums.h"

namespace Tarquell {

enum class HAlign : std::uint8_t { left = 0, center = 1, right = 2 };
enum class VAlign : std::uint8_t { top = 0, middle = 1, bottom = 2 };

struct TextElement {
  RectF box;
  std::string text;
  Rgba color{0, 0, 0, 255};
  std::string fontFamily = "Default";
  float fontSize = 12.0f;
  std::uint16_t fontWeight = 400;
  FontStyle fontStyle = FontStyle::normal;
  HAlign hAlign = HAlign::left;
  VAlign vAlign = VAlign::top;
  TextOrientation orientation = TextOrientation::horizontal;
  TextWrapMode wrapMode = TextWrapMode::none;
  bool clipToBox = true;
};

}  // namespace Tarquell
