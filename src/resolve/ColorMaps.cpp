#include "resolve/ColorMaps.h"

#include <algorithm>
#include <cmath>

namespace Tarquell {

namespace {

// Position of v in [lo, hi] on the scale's own axis (log10 for log scales); NaN when undefined.
double scalePosition(ColorScaleKind kind, double v) {
  if (kind == ColorScaleKind::log) return v > 0.0 ? std::log10(v) : std::nan("");
  return v;
}

double between(double v, double lo, double hi) {
  if (lo == hi) return 0.5;
  return (v - lo) / (hi - lo);
}

}  // namespace

std::optional<double> colorFraction(const ColorScale& scale, double value) {
  const double v = scalePosition(scale.kind, value);
  if (std::isnan(v)) return std::nullopt;
  double lo = scalePosition(scale.kind, scale.lo);
  double hi = scalePosition(scale.kind, scale.hi);
  if (!std::isfinite(lo) || !std::isfinite(hi)) return 0.5;  // no usable domain: one colour for all
  if (hi < lo) std::swap(lo, hi);
  double t;
  const double mid = scale.midpoint ? scalePosition(scale.kind, *scale.midpoint) : std::nan("");
  if (std::isfinite(mid) && mid > lo && mid < hi) {
    // Each side of the midpoint takes half of the ramp, whatever its span.
    t = v < mid ? 0.5 * between(v, lo, mid) : 0.5 + 0.5 * between(v, mid, hi);
  } else {
    t = between(v, lo, hi);
  }
  if (std::isnan(t)) t = 0.5;  // an infinite domain end
  t = std::clamp(t, 0.0, 1.0);
  return scale.reverse ? 1.0 - t : t;
}

Rgba rampColor(ColorScheme scheme, double fraction) {
  const auto s = static_cast<std::size_t>(scheme);
  const ColorRamp& ramp = kColorRamps[s < kColorSchemeCount ? s : 0];
  const double f = std::isnan(fraction) ? 0.5 : std::clamp(fraction, 0.0, 1.0);
  const auto i = std::min<std::size_t>(kColorRampSize - 1, static_cast<std::size_t>(f * kColorRampSize));
  return Rgba{ramp[i].r, ramp[i].g, ramp[i].b, 255};
}

std::optional<Rgba> colorOf(const ColorScale& scale, double value) {
  const std::optional<double> t = colorFraction(scale, value);
  if (!t) return std::nullopt;
  return rampColor(scale.scheme, *t);
}

}  // namespace Tarquell
