/*
 * Checks a scale factor and builds a command list drawn at that scale. scaleCommands first rejects
 * scales that are not finite and positive, and canvases over the pixel limit. It returns the list
 * itself at scale 1, and otherwise lets checkScaleFits reject empty canvases and oversized text.
 * Each command is then copied with its geometry multiplied through Scaler. Every message names the
 * calling method and shows numbers through numberText.
 */
#include "scene/ScaleCommands.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "spec/Limits.h"

namespace Tarquell {

namespace {

// With no format argument, to_chars writes the shortest text that reads back as the same double,
// so 0.1 appears as "0.1". A failed conversion shows "?" instead of stopping the message being
// built.
std::string numberText(double v) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc{} ? std::string(buf, end) : std::string("?");
}

// The multiply happens in double and the result is narrowed to float once, so 3.0f times 1.5 gives
// exactly 4.5f. A rectangle's position and size use the same factor, so its edges move together.
struct Scaler {
  double s;
  float operator()(float v) const { return static_cast<float>(static_cast<double>(v) * s); }
  RectF operator()(const RectF& r) const { return {(*this)(r.x), (*this)(r.y), (*this)(r.width), (*this)(r.height)}; }
  PointF operator()(const PointF& p) const { return {(*this)(p.x), (*this)(p.y)}; }
};

// The largest text size of the list; 0 without text.
float largestFontSize(const CommandList& commands) {
  float largest = 0.0f;
  for (const DrawCommand& command : commands.commands) {
    if (const auto* text = std::get_if<TextElement>(&command)) largest = std::max(largest, text->fontSize);
  }
  return largest;
}

// Scales that would make an empty image or text no glyph bitmap can hold are refused here,
// naming the scale and the range this plot supports, before anything is drawn.
void checkScaleFits(const CommandList& commands, double scale, double w, double h, const std::string& name) {
  // w and h arrive already rounded, so a 100 x 50 canvas at scale 0.009 gives h = round(0.45) = 0
  // and is refused here.
  if (w < 1.0 || h < 1.0) {
    // The suggested scale is for the shorter side, clamped to at least 1. It starts at 0.5 / side,
    // where round(side * scale) is 0.5, which rounds up to 1. nextafter steps upward only while
    // float error keeps the product just under one half. For side 50, 0.5 / 50 = 0.01 gives 0.5
    // and then 1, so the loop does not run.
    const double side = static_cast<double>(std::max<std::uint32_t>(1, std::min(commands.width, commands.height)));
    double smallest = 0.5 / side;
    while (std::round(side * smallest) < 1.0) smallest = std::nextafter(smallest, 1.0);
    throw std::invalid_argument(name + "() scale '" + numberText(scale) + "' makes the canvas " + numberText(w) + "x" +
                                numberText(h) + ", an empty image; this plot needs a scale of at least " +
                                numberText(smallest));
  }
  // A list without text gives font 0, so the product is 0 and this check never fails. For 20 px
  // text against the limit, the message suggests kMaxFontSizePx / 20 as the largest scale.
  const double font = static_cast<double>(largestFontSize(commands));
  if (font * scale > static_cast<double>(kMaxFontSizePx)) {
    throw std::invalid_argument(name + "() scale '" + numberText(scale) + "' makes text of " +
                                numberText(font * scale) + " px, more than " + numberText(kMaxFontSizePx) +
                                " px; this plot's largest text (" + numberText(font) + " px) allows a scale of at most " +
                                numberText(static_cast<double>(kMaxFontSizePx) / font));
  }
}

}  // namespace

CommandList scaleCommands(const CommandList& commands, double scale, std::string_view caller) {
  const std::string name(caller);
  // Zero, negative, infinite and NaN scales all stop here, before any canvas size is computed from
  // them.
  if (!std::isfinite(scale) || !(scale > 0.0)) {
    throw std::invalid_argument(name + "() scale must be finite and greater than 0, got '" + numberText(scale) + "'");
  }
  // Sides round to the nearest pixel: 640 x 1.5 gives 960, and 333 x 1.5 = 499.5 gives 500.
  const double w = std::round(static_cast<double>(commands.width) * scale);
  const double h = std::round(static_cast<double>(commands.height) * scale);
  const double limit = static_cast<double>(kMaxCanvasPixels);
  // Each side alone too: a zero side would hide an unrepresentable other one.
  if (w > limit || h > limit || w * h > limit) {
    throw std::invalid_argument(name + "() scale '" + numberText(scale) + "' makes the canvas " + numberText(w) + "x" +
                                numberText(h) + ", more than " + std::to_string(kMaxCanvasPixels) + " pixels");
  }
  // The pixel-limit check above runs even at scale 1, but checkScaleFits does not; the list is
  // returned as a copy.
  if (scale == 1.0) return commands;
  checkScaleFits(commands, scale, w, h, name);

  const Scaler sc{scale};
  CommandList out;
  // w and h are whole numbers at this point, so the conversion drops no fraction.
  out.width = static_cast<std::uint32_t>(w);
  out.height = static_cast<std::uint32_t>(h);
  out.background = commands.background;
  out.commands.reserve(commands.commands.size());
  // Every command is copied whole, and only its geometry fields are then overwritten from the
  // original. Colours, text, image cells and alternatives absent from the chain, such as
  // PopClipRect, pass through unchanged.
  for (const DrawCommand& command : commands.commands) {
    std::visit(
        [&](const auto& c) {
          using T = std::decay_t<decltype(c)>;
          T copy = c;
          if constexpr (std::is_same_v<T, RectCommand>) {
            copy.rect = sc(c.rect);
            copy.strokeWidth = sc(c.strokeWidth);
          } else if constexpr (std::is_same_v<T, PolylineCommand>) {
            for (PointF& p : copy.points) p = sc(p);
            copy.width = sc(c.width);
          } else if constexpr (std::is_same_v<T, TextElement>) {
            copy.box = sc(c.box);
            copy.fontSize = sc(c.fontSize);
          } else if constexpr (std::is_same_v<T, MarkerBatch>) {
            for (PointF& p : copy.positions) p = sc(p);
            for (float& v : copy.sizes) v = sc(v);
            copy.strokeWidth = sc(c.strokeWidth);
          } else if constexpr (std::is_same_v<T, PushClipRect> || std::is_same_v<T, ImageCommand>) {
            copy.rect = sc(c.rect);
          } else if constexpr (std::is_same_v<T, FillPathCommand>) {
            for (PointF& p : copy.points) p = sc(p);
          }
          out.commands.emplace_back(std::move(copy));
        },
        command);
  }
  return out;
}

}  // namespace Tarquell
