#include "scene/ScaleCommands.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "spec/Limits.h"

namespace Tarquell {

namespace {

std::string numberText(double v) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc{} ? std::string(buf, end) : std::string("?");
}

struct Scaler {
  double s;
  float operator()(float v) const { return static_cast<float>(static_cast<double>(v) * s); }
  RectF operator()(const RectF& r) const { return {(*this)(r.x), (*this)(r.y), (*this)(r.width), (*this)(r.height)}; }
  PointF operator()(const PointF& p) const { return {(*this)(p.x), (*this)(p.y)}; }
};

}  // namespace

CommandList scaleCommands(const CommandList& commands, double scale, std::string_view caller) {
  const std::string name(caller);
  if (!std::isfinite(scale) || !(scale > 0.0)) {
    throw std::invalid_argument(name + "() scale must be finite and greater than 0, got '" + numberText(scale) + "'");
  }
  const double w = std::round(static_cast<double>(commands.width) * scale);
  const double h = std::round(static_cast<double>(commands.height) * scale);
  const double limit = static_cast<double>(kMaxCanvasPixels);
  // Each side alone too: a zero side would hide an unrepresentable other one.
  if (w > limit || h > limit || w * h > limit) {
    throw std::invalid_argument(name + "() scale '" + numberText(scale) + "' makes the canvas " + numberText(w) + "x" +
                                numberText(h) + ", more than " + std::to_string(kMaxCanvasPixels) + " pixels");
  }
  if (scale == 1.0) return commands;

  const Scaler sc{scale};
  CommandList out;
  out.width = static_cast<std::uint32_t>(w);
  out.height = static_cast<std::uint32_t>(h);
  out.background = commands.background;
  out.commands.reserve(commands.commands.size());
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
