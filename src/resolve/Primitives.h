/*
 * Declares the colour and alignment parsers, the text box sizing rule, text measurement and text
 * element building that Primitives.cpp defines.
 */
#pragma once
// Colour and alignment texts, text box measurement and text elements.
#include <optional>
#include <string_view>

#include "scene/Geometry.h"
#include "scene/TextElement.h"
#include "spec/PlotSpec.h"
#include "text/ITextEngine.h"
#include "text/TextTypes.h"

namespace Tarquell {

// The size a text takes on screen: width and height are already swapped for vertical text, while
// layout keeps the engine's unrotated measurement.
struct TextBox {
  // The style's box offsets, 0 when unset; not the final position.
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  TextLayout layout;
};

Rgba parseColor(std::string_view text, std::string_view path);
HAlign parseHAlign(std::string_view text, std::string_view path);
VAlign parseVAlign(std::string_view text, std::string_view path);
float resolveBoxDimension(TextBoxSizeMode mode, std::optional<float> explicitSize, float measured,
                          std::string_view path);
TextBox measureTextBox(const TextStyle& style, const ITextEngine* engine, std::string_view path);
TextElement makeTextElement(const TextStyle& style, const TextBox& box, float x, float y, std::string_view colorPath,
                            std::string_view hAlignPath, std::string_view vAlignPath);

}  // namespace Tarquell
