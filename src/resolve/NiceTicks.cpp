#include "resolve/NiceTicks.h"

#include <charconv>
#include <cmath>

#include "resolve/DecimalPowers.h"

namespace Tarquell {

namespace {

// Multiples beyond 2^52 are no longer distinct integers in a double.
constexpr double kMaxMultiple = 4503599627370496.0;

// lo / step, rounded the same way niceMultiple builds values.
double quotient(double v, NiceStep step) {
  return step.exponent >= 0 ? v / (step.mantissa * powerOfTen(step.exponent))
                            : v * powerOfTen(-step.exponent) / step.mantissa;
}

// The largest i with multiple(i) <= v and the smallest with multiple(i) >= v, corrected against
// the values niceMultiple really gives; empty when out of the exact integer range.
std::optional<std::int64_t> floorIndex(double v, NiceStep step) {
  const double q = std::floor(quotient(v, step));
  if (!(std::fabs(q) <= kMaxMultiple)) return std::nullopt;
  auto i = static_cast<std::int64_t>(q);
  if (niceMultiple(step, i) > v) --i;
  if (niceMultiple(step, i + 1) <= v) ++i;
  return i;
}

std::optional<std::int64_t> ceilIndex(double v, NiceStep step) {
  const double q = std::ceil(quotient(v, step));
  if (!(std::fabs(q) <= kMaxMultiple)) return std::nullopt;
  auto i = static_cast<std::int64_t>(q);
  if (niceMultiple(step, i) < v) ++i;
  if (niceMultiple(step, i - 1) >= v) --i;
  return i;
}

}  // namespace

double niceMultiple(NiceStep step, std::int64_t i) {
  const double units = static_cast<double>(i) * step.mantissa;  // exact: |i| <= 2^52, mantissa 1..5
  return step.exponent >= 0 ? units * powerOfTen(step.exponent) : units / powerOfTen(-step.exponent);
}

std::optional<NiceScale> niceScale(double lo, double hi, std::uint32_t maxIntervals, bool fixedMin, bool fixedMax) {
  if (maxIntervals == 0 || !std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo)) return std::nullopt;
  const double span = hi - lo;
  if (!std::isfinite(span)) return std::nullopt;
  const double raw = span / static_cast<double>(maxIntervals);
  // Steps this small carry no readable labels and their multiples lose precision.
  if (!(raw >= 1e-300)) return std::nullopt;

  static constexpr double kMantissas[] = {1.0, 2.0, 2.5, 5.0};
  const int start = decadeOf(raw) - 1;
  for (int k = start; k <= start + 2; ++k) {
    if (k < -kMaxDecade || k > kMaxDecade) return std::nullopt;
    for (const double m : kMantissas) {
      const NiceStep step{m, k};
      if (!std::isfinite(m * powerOfTen(k))) return std::nullopt;
      // Ticks run from the first multiple at or inside a fixed end (or the one enclosing a
      // free end) to the last; their intervals are what the target bounds.
      const auto iLo = fixedMin ? ceilIndex(lo, step) : floorIndex(lo, step);
      const auto iHi = fixedMax ? floorIndex(hi, step) : ceilIndex(hi, step);
      if (!iLo || !iHi) return std::nullopt;
      if (*iHi - *iLo > static_cast<std::int64_t>(maxIntervals)) continue;
      NiceScale s;
      s.step = step;
      s.min = fixedMin ? lo : niceMultiple(step, *iLo);
      s.max = fixedMax ? hi : niceMultiple(step, *iHi);
      if (!std::isfinite(s.min) || !std::isfinite(s.max)) return std::nullopt;
      s.first = *iLo;
      s.last = *iHi;
      return s;
    }
  }
  return std::nullopt;
}

std::string niceLabel(double value, NiceStep step) {
  const int decimals = (step.exponent < 0 ? -step.exponent : 0) + (step.mantissa == 2.5 ? 1 : 0);
  // Fixed notation of a value with at most 2^52 steps of at least 1e-300: well within the buffer.
  char buffer[1024];
  const auto fixed = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  double rounded = value;
  if (fixed.ec == std::errc{}) std::from_chars(buffer, fixed.ptr, rounded);
  if (rounded == 0.0) return "0";
  const auto shortest = std::to_chars(buffer, buffer + sizeof buffer, rounded);
  return std::string(buffer, shortest.ptr);
}

}  // namespace Tarquell
