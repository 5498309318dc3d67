/*
 * Turns the colour hex texts and alignment words of a plot spec into scene values, measures a
 * styled text through the text engine, and builds the TextElement that a caller has placed.
 * measureTextBox gives a TextBox whose width and height the caller uses to choose a position;
 * makeTextElement then takes that box with the chosen x and y. Nothing is kept between calls.
 * Every failure throws std::runtime_error whose message starts with "resolvePlotIR: " and names
 * the offending spec path, so the message points at the setting to change.
 */
#include "resolve/Primitives.h"

#include "resolve/TemplatePaths.h"
#include <limits>
#include <stdexcept>
#include <string>

#include "spec/Limits.h"
#include "spec/TextNormalize.h"

namespace Tarquell {

namespace {


// Returns -1 for any character that is not a hex digit; parseColor treats a negative result as an
// invalid colour.
int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Checks the text from the cheapest test to the costliest: empty, then the leading '#', then the
// length, then each digit pair. For example "#FF8000" has 3 pairs and gives r=255, g=128, b=0,
// a=255, while "#FF800080" has 4 pairs and gives the same colour with a=128.
Rgba parseColor(std::string_view text, std::string_view path) {
  if (text.empty()) throw std::runtime_error("resolvePlotIR: " + inQuotes(path) + " color must not be empty");
  if (text[0] != '#') throw std::runtime_error("resolvePlotIR: " + inQuotes(path) + " color must start with '#'");
  if (text.size() != 7 && text.size() != 9) {
    throw std::runtime_error("resolvePlotIR: " + inQuotes(path) + " color must be '#RRGGBB' or '#RRGGBBAA' (got " +
                             inQuotes(text) + ")");
  }
  // Alpha starts at 255, so the 7-character form is always fully opaque.
  std::uint8_t channels[4] = {0, 0, 0, 255};
  // 7 characters give (7-1)/2 = 3 channels and 9 characters give 4; the length check above allows
  // no other count.
  const std::size_t channelCount = (text.size() - 1) / 2;
  for (std::size_t c = 0; c < channelCount; ++c) {
    const int hi = hexDigitValue(text[1 + 2 * c]);
    const int lo = hexDigitValue(text[2 + 2 * c]);
    if (hi < 0 || lo < 0) {
      throw std::runtime_error("resolvePlotIR: " + inQuotes(path) + " has invalid color " + inQuotes(text));
    }
    // The high digit weighs 16: "8" then "0" give 16*8+0 = 128.
    channels[c] = static_cast<std::uint8_t>(16 * hi + lo);
  }
  return Rgba{channels[0], channels[1], channels[2], channels[3]};
}

HAlign parseHAlign(std::string_view text, std::string_view path) {
  // Trimmed and lower-cased first, so " Left " and "LEFT" both match; "center" and "middle" are
  // accepted as the same value here and in parseVAlign.
  const std::string n = trimLower(text);
  if (n == "left") return HAlign::left;
  if (n == "center" || n == "middle") return HAlign::center;
  if (n == "right") return HAlign::right;
  throw std::runtime_error("resolvePlotIR: unsupported horizontal align " + inQuotes(text) + " at " + inQuotes(path));
}

VAlign parseVAlign(std::string_view text, std::string_view path) {
  const std::string n = trimLower(text);
  if (n == "top") return VAlign::top;
  if (n == "middle" || n == "center") return VAlign::middle;
  if (n == "bottom") return VAlign::bottom;
  throw std::runtime_error("resolvePlotIR: unsupported vertical align " + inQuotes(text) + " at " + inQuotes(path));
}

// A negative explicit size is rejected in every mode, including those that would not use it. fixed
// needs an explicit value; max caps the measured size, so measured 120 with explicit 80 gives 80
// and measured 50 gives 50; autoSize, and any mode not listed, prefers the explicit value and
// falls back to the measured one.
float resolveBoxDimension(TextBoxSizeMode mode, std::optional<float> explicitSize, float measured,
                          std::string_view path) {
  if (explicitSize && *explicitSize < 0.0f) {
    throw std::runtime_error("resolvePlotIR: text box size must be non-negative at " + inQuotes(path));
  }
  switch (mode) {
    case TextBoxSizeMode::fixed:
      if (!explicitSize) {
        throw std::runtime_error("resolvePlotIR: fixed text box size requires an explicit value at " + inQuotes(path));
      }
      return *explicitSize;
    case TextBoxSizeMode::max:
      if (!explicitSize) return measured;
      return measured < *explicitSize ? measured : *explicitSize;
    case TextBoxSizeMode::autoSize:
    default:
      return explicitSize ? *explicitSize : measured;
  }
}

TextBox measureTextBox(const TextStyle& style, const ITextEngine* engine, std::string_view path) {
  // Throws instead of measuring nothing, so a text that needs layout can never quietly get a
  // zero-sized box.
  if (engine == nullptr) {
    throw std::runtime_error("resolvePlotIR: " + inQuotes(path) +
                             " requires text measurement but no text engine is set");
  }
  // Glyph bitmaps grow with the square of the size; NaN is left to the engine, which
  // rejects it as not positive.
  if (style.fontSize > kMaxFontSizePx) {
    throw std::runtime_error("resolvePlotIR: font size exceeds the limit of " +
                             std::to_string(static_cast<int>(kMaxFontSizePx)) + " pixels at '" + std::string(path) +
                             ".fontSize'");
  }
  // Vertical orientations swap the roles of width and height, both for the wrap limit and for the
  // measured size below.
  const bool vertical = style.orientation == TextOrientation::verticalClockwise ||
                        style.orientation == TextOrientation::verticalCounterClockwise;
  TextWrap wrap;
  wrap.mode = style.wrapMode;
  // An infinite width means "never wrap"; it is replaced only when wrapping is on and the matching
  // box side has an explicit value.
  wrap.maxWidthPx = std::numeric_limits<float>::infinity();
  if (style.wrapMode != TextWrapMode::none) {
    // A vertical text runs along the box height, so that is the length it wraps against.
    const std::optional<float>& limit = vertical ? style.box.height : style.box.width;
    if (limit) wrap.maxWidthPx = *limit;
  }

  TextBox box;
  box.layout = engine->layoutText(style.fontFamily, style.fontWeight, parseFontStyle(style.fontStyle), style.fontSize,
                                  style.text, wrap);
  // The engine measures the text unrotated, so for a vertical text a layout 200 wide and 20 high
  // gives a box measured 20 wide and 200 high.
  const float measuredWidth = vertical ? box.layout.height : box.layout.width;
  const float measuredHeight = vertical ? box.layout.width : box.layout.height;

  const std::string base(path);
  box.width = resolveBoxDimension(style.widthMode, style.box.width, measuredWidth, base + ".box.width");
  box.height = resolveBoxDimension(style.heightMode, style.box.height, measuredHeight, base + ".box.height");
  // x and y are only the style's own offsets (0 when unset); the caller decides the final place
  // and passes it to makeTextElement.
  box.x = style.box.x.value_or(0.0f);
  box.y = style.box.y.value_or(0.0f);
  return box;
}

// The element's rectangle uses the caller's x and y with the box's resolved size. Colour and both
// alignments are parsed here, so an invalid colour or alignment word fails only when the element
// is built, with the three paths the caller gives for the error messages.
TextElement makeTextElement(const TextStyle& style, const TextBox& box, float x, float y, std::string_view colorPath,
                            std::string_view hAlignPath, std::string_view vAlignPath) {
  TextElement e;
  e.box = RectF{x, y, box.width, box.height};
  e.text = style.text;
  e.fontFamily = style.fontFamily;
  e.fontSize = style.fontSize;
  e.fontWeight = style.fontWeight;
  e.fontStyle = parseFontStyle(style.fontStyle);
  e.color = parseColor(style.color, colorPath);
  e.hAlign = parseHAlign(style.hAlign, hAlignPath);
  e.vAlign = parseVAlign(style.vAlign, vAlignPath);
  e.orientation = style.orientation;
  e.wrapMode = style.wrapMode;
  e.clipToBox = style.clip;
  return e;
}

}  // namespace Tarquell
