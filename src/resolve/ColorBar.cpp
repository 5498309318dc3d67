/*
 * Lays out a colour bar for a ColorScale: positions along it, labelled ticks and a strip of colour
 * cells. Positions are linear in the value, or in its log10 on a log scale, through position and
 * its inverse valueAt. The domain ends are ordered first, so a reversed domain still runs low to
 * high. Ticks come from decades on a log scale and from niceScale otherwise; each is placed with
 * colorBarFraction and labelled by labelOf.
 */
#include "resolve/ColorBar.h"

#include <algorithm>
#include <cmath>

#include "resolve/AxisLayout.h"
#include "resolve/NiceTicks.h"
#include "resolve/ResolveError.h"
#include "spec/PlotSpec.h"
#include "spec/TextNormalize.h"

namespace Tarquell {

namespace {

// Non-positive values have no place on a log axis and give NaN, which callers treat as off the
// bar.
double position(const ColorScale& s, double v) {
  if (s.kind == ColorScaleKind::log) return v > 0.0 ? std::log10(v) : std::nan("");
  return v;
}

double valueAt(const ColorScale& s, double p) { return s.kind == ColorScaleKind::log ? std::pow(10.0, p) : p; }

// Only nice-scale ticks pass a step, and with an empty or "auto" format they get niceLabel. Log
// and end ticks always go through formatTickLabel with a default axis carrying this pattern, so
// pattern errors name barPath.
std::string labelOf(double value, std::string_view format, std::string_view barPath, const NiceStep* step) {
  const std::string folded = trimLower(format);
  if (step && (folded.empty() || folded == "auto")) return niceLabel(value, *step);
  AxisSpec axis;  // the axis label rules, with this bar's pattern
  axis.tickLabelFormat = std::string(format);
  return formatTickLabel(value, axis, barPath);
}

}  // namespace

double colorBarFraction(const ColorScale& scale, double value) {
  const double lo = position(scale, std::min(scale.lo, scale.hi)), hi = position(scale, std::max(scale.lo, scale.hi));
  const double p = position(scale, value);
  // The result is not clamped: values beyond the domain give fractions below 0 or above 1. On a
  // log scale from 1 to 100, the value 10 gives (1 - 0) / (2 - 0) = 0.5.
  if (std::isnan(p) || !std::isfinite(lo) || !std::isfinite(hi)) return std::nan("");
  if (lo == hi) return 0.5;
  return (p - lo) / (hi - lo);
}

std::vector<ColorBarTick> colorBarTicks(const ColorScale& scale, std::uint32_t tickCount, std::string_view format,
                                        std::string_view barPath) {
  std::vector<ColorBarTick> out;
  const double lo = std::min(scale.lo, scale.hi), hi = std::max(scale.lo, scale.hi);
  const double plo = position(scale, lo), phi = position(scale, hi);
  if (!std::isfinite(plo) || !std::isfinite(phi)) return out;
  const auto add = [&](double v, const NiceStep* step) {
    const double f = colorBarFraction(scale, v);
    // Ticks up to 1e-9 past either end still count and are clamped onto the bar, which absorbs
    // rounding in the log or step arithmetic.
    if (f >= -1e-9 && f <= 1.0 + 1e-9) out.push_back({v, std::clamp(f, 0.0, 1.0), labelOf(v, format, barPath, step)});
  };
  if (plo == phi) {
    add(lo, nullptr);
    return out;
  }
  if (scale.kind == ColorScaleKind::log) {
    // Powers of ten, every k-th decade when there are more than the ticks wanted.
    const double first = std::ceil(plo - 1e-9), last = std::floor(phi + 1e-9);
    const double decades = last - first;
    const double every = std::max(1.0, std::ceil(decades / std::max<std::uint32_t>(1, tickCount)));
    for (double e = first; e <= last; e += every) add(std::pow(10.0, e), nullptr);
    // A domain inside one decade, such as 2 to 8, holds no power of ten, so its two ends are
    // ticked instead.
    if (out.empty()) add(lo, nullptr), add(hi, nullptr);
    return out;
  }
  const std::optional<NiceScale> nice = niceScale(lo, hi, std::max<std::uint32_t>(1, tickCount), true, true);
  // Without a nice scale, only the two ends are ticked.
  if (!nice) {
    add(lo, nullptr);
    add(hi, nullptr);
    return out;
  }
  for (std::int64_t i = nice->first; i <= nice->last; ++i) add(niceMultiple(nice->step, i), &nice->step);
  return out;
}

ImageCommand colorBarStrip(const ColorScale& scale, const RectF& rect, bool vertical) {
  ImageCommand strip;
  strip.rect = rect;
  strip.columns = vertical ? 1 : kColorBarCells;
  strip.rows = vertical ? kColorBarCells : 1;
  strip.cells.resize(kColorBarCells);
  const double lo = position(scale, std::min(scale.lo, scale.hi)), hi = position(scale, std::max(scale.lo, scale.hi));
  for (std::uint32_t k = 0; k < kColorBarCells; ++k) {
    const double t = (static_cast<double>(k) + 0.5) / kColorBarCells;
    // Cell centres are interpolated on the position axis, so a log bar spaces its colours by
    // decade. A degenerate or unusable domain paints every cell with scale.lo.
    const double v = std::isfinite(lo) && std::isfinite(hi) && lo != hi ? valueAt(scale, lo + (hi - lo) * t) : scale.lo;
    // A value with no colour, such as scale.lo <= 0 on a log scale, falls back to the ramp's
    // middle.
    const Rgba c = colorOf(scale, v).value_or(rampColor(scale.scheme, 0.5));
    // Images run top row first: a vertical bar has its high end at the top.
    strip.cells[vertical ? kColorBarCells - 1 - k : k] = c;
  }
  return strip;
}

}  // namespace Tarquell
