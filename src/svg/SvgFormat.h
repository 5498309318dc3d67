#pragma once
// Pieces of SVG text: numbers rounded to two decimals, colours, and XML-safe strings.
#include <string>
#include <string_view>

#include "scene/Geometry.h"

namespace Tarquell {

// To the nearest hundredth, halves away from zero, without trailing zeros ("12.5", "3",
// "-0.25"); never "-0".
void appendNumber(std::string& out, double v);

// ` fill="#rrggbb"` and, unless opaque, ` fill-opacity="a"` (or `stroke` for the prefix).
void appendPaint(std::string& out, std::string_view attribute, Rgba color);

// Text for an attribute value or element content: markup characters as entities, line
// breaks and tabs as character references, other control characters, non-characters and
// bytes that are not UTF-8 as U+FFFD, so the document stays well-formed.
void appendXmlText(std::string& out, std::string_view text);

}  // namespace Tarquell
