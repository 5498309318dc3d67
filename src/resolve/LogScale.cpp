/*
 * Builds base-10 log axes. paddedDomain turns a data or bin range and any fixed ends into
 * log-space ends and matching value-space ends. logFraction places a value between those log ends.
 * logTicks puts major ticks at powers of ten, thinned by a stride, and minor ticks at 2..9 times
 * each decade. logAxisTicks places both kinds along the axis. checkLogEnds rejects fixed ends that
 * have no logarithm, because the domain builders take log10Exact of those ends without checking
 * them.
 */
#include "resolve/LogScale.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "resolve/DecimalPowers.h"
#include "resolve/ResolveError.h"

namespace Tarquell {

namespace {

// Multiples of `stride` in [lo, hi].
std::int64_t multiplesIn(std::int64_t lo, std::int64_t hi, std::int64_t stride) {
  // Floor division for a positive divisor, since C++ / truncates toward zero: a = -3, b = 2 gives
  // -((3 + 1) / 2) = -2, not -1.
  const auto floorDiv = [](std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  // ceil(lo / stride) is computed as -floor(-lo / stride). For lo -3, hi 3, stride 2: first is -1
  // and last is 1, so the multiples -2, 0 and 2 count 3.
  const std::int64_t first = -floorDiv(-lo, stride);
  const std::int64_t last = floorDiv(hi, stride);
  return last >= first ? last - first + 1 : 0;
}

bool inside(double logValue, const AxisDomain& d) { return logValue >= d.logMin && logValue <= d.logMax; }

// Log-space ends from data ends and padding, as the linear rule does in value space.
AxisDomain paddedDomain(const AxisSpec& axis, std::optional<std::pair<double, double>> range, float loPadding,
                        float hiPadding, const std::string& axisPath) {
  AxisDomain d;
  d.kind = ScaleKind::log;
  if (range) {
    const double lo = log10Exact(range->first), hi = log10Exact(range->second);
    double span = hi - lo;
    // A range holding a single value still spans at least one decade, or |lo| decades when that is
    // larger. Padding therefore still opens the axis: 100..100 gives lo 2 and span 2.
    if (span == 0.0) span = std::max(1.0, std::fabs(lo));
    d.logMin = lo - static_cast<double>(loPadding) * span;
    d.logMax = static_cast<double>(hiPadding) * span + hi;
  } else {
    d.logMin = 0.0;
    d.logMax = 1.0;
  }
  // Fixed ends replace the padded ones. With no data, a single fixed end gets one decade on its
  // other side.
  if (axis.min) d.logMin = log10Exact(*axis.min);
  if (axis.max) d.logMax = log10Exact(*axis.max);
  if (!range && axis.min && !axis.max) d.logMax = d.logMin + 1.0;
  if (!range && axis.max && !axis.min) d.logMin = d.logMax - 1.0;
  // A fixed end keeps its given value exactly; a free end is converted back from log space.
  d.min = axis.min ? static_cast<double>(*axis.min) : pow10Exact(d.logMin);
  d.max = axis.max ? static_cast<double>(*axis.max) : pow10Exact(d.logMax);
  // The order is checked only after the fixed ends have replaced the padded ones.
  if (d.logMin > d.logMax) failResolve("axis min must be <= max at '" + axisPath + "'");
  return d;
}

}  // namespace

void checkLogEnds(const AxisSpec& axis, const std::string& axisPath) {
  if (axis.min && !(*axis.min > 0.0f)) failResolve("log axis min must be > 0 at '" + axisPath + ".min'");
  if (axis.max && !(*axis.max > 0.0f)) failResolve("log axis max must be > 0 at '" + axisPath + ".max'");
}

AxisDomain logDataDomain(const AxisSpec& axis, const DataExtent& e, const std::string& axisPath) {
  return paddedDomain(axis, e.any ? std::optional(std::pair{e.lo, e.hi}) : std::nullopt, e.loPadding, e.hiPadding,
                      axisPath);
}

AxisDomain logDerivedDomain(const AxisSpec& axis, const DerivedExtent& e, const std::string& axisPath) {
  std::optional<std::pair<double, double>> range;
  // Only positive values can sit on the axis. If there are none, the range stays empty and the
  // domain falls back to 1..10, or to the fixed ends.
  if (e.any && e.minPositive > 0.0) range = std::pair{e.minPositive, e.max};
  return paddedDomain(axis, range, e.padding, e.padding, axisPath);
}

double logFraction(double value, const AxisDomain& domain) {
  const double span = domain.logMax - domain.logMin;
  if (span == 0.0) return 0.5;
  // Zero, negative values and NaN map to the min end instead of taking a logarithm.
  if (!(value > 0.0)) return 0.0;
  return (log10Exact(value) - domain.logMin) / span;
}

LogTicks logTicks(const AxisDomain& d, std::uint32_t maxTicks, bool withMinor) {
  LogTicks out;
  // Major ticks go at the whole exponents inside [logMin, logMax], clamped to
  // kMinDecade..kMaxDecade.
  const auto lo = static_cast<std::int64_t>(std::max(std::ceil(d.logMin), static_cast<double>(kMinDecade)));
  const auto hi = static_cast<std::int64_t>(std::min(std::floor(d.logMax), static_cast<double>(kMaxDecade)));
  std::int64_t stride = 1;
  // The stride grows until at most maxTicks multiples fit. For decades 0..10 and maxTicks 4:
  // stride 1 gives 11, stride 2 gives 6, and stride 3 gives 4 (0, 3, 6, 9). A stride of 0 means no
  // major ticks.
  if (maxTicks == 0 || hi < lo) {
    stride = 0;
  } else {
    while (multiplesIn(lo, hi, stride) > static_cast<std::int64_t>(maxTicks)) ++stride;
  }
  for (std::int64_t k = lo; stride > 0 && k <= hi; ++k) {
    if (k % stride == 0) out.major.push_back(powerOfTen(static_cast<int>(k)));
  }
  if (!withMinor) return out;
  // Minor ticks start at the floor of logMin, so the 2..9 multiples of the partial decade below
  // the first power are still drawn.
  const auto first = static_cast<std::int64_t>(std::max(std::floor(d.logMin), static_cast<double>(kMinDecade)));
  for (std::int64_t k = first; k <= hi; ++k) {
    const int decade = static_cast<int>(k);
    // Powers of ten that the stride skipped become minor ticks.
    if (k >= lo && (stride == 0 || k % stride != 0)) out.minor.push_back(powerOfTen(decade));
    for (int digit = 2; digit <= 9; ++digit) {
      // Dividing by an exact 10^22 or less gives the double nearest to digit x 10^decade.
      const double v = (decade >= 0 || decade < -22) ? digit * powerOfTen(decade) : digit / powerOfTen(-decade);
      // A candidate is kept only when its logarithm lies inside the domain.
      if (inside(log10Exact(v), d)) out.minor.push_back(v);
    }
  }
  return out;
}

AxisTicks logAxisTicks(const AxisSpec& axis, const AxisDomain& domain, float length, bool withMinor) {
  AxisTicks t;
  // Up to tickCount + 1 powers are allowed, one per end of tickCount intervals. A tickCount of 0
  // stays 0 and gives no major ticks.
  LogTicks log = logTicks(domain, axis.tickCount == 0 ? 0u : axis.tickCount + 1u, withMinor);
  placeTickValues(t, std::move(log.major), domain, length, axis.invert);
  t.minor = tickOffsets(log.minor, domain, length, axis.invert);
  return t;
}

}  // namespace Tarquell
