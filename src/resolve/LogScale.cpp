#include "resolve/LogScale.h"

#include <cmath>

#include "resolve/DecimalPowers.h"

namespace Tarquell {

namespace {

// Multiples of `stride` in [lo, hi].
std::int64_t multiplesIn(std::int64_t lo, std::int64_t hi, std::int64_t stride) {
  const auto floorDiv = [](std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  const std::int64_t first = -floorDiv(-lo, stride);
  const std::int64_t last = floorDiv(hi, stride);
  return last >= first ? last - first + 1 : 0;
}

bool inside(double logValue, const AxisDomain& d) { return logValue >= d.logMin && logValue <= d.logMax; }

}  // namespace

double logFraction(double value, const AxisDomain& domain) {
  const double span = domain.logMax - domain.logMin;
  if (span == 0.0) return 0.5;
  if (!(value > 0.0)) return 0.0;
  return (log10Exact(value) - domain.logMin) / span;
}

LogTicks logTicks(const AxisDomain& d, std::uint32_t maxTicks, bool withMinor) {
  LogTicks out;
  const auto lo = static_cast<std::int64_t>(std::max(std::ceil(d.logMin), static_cast<double>(kMinDecade)));
  const auto hi = static_cast<std::int64_t>(std::min(std::floor(d.logMax), static_cast<double>(kMaxDecade)));
  std::int64_t stride = 1;
  if (maxTicks == 0 || hi < lo) {
    stride = 0;
  } else {
    while (multiplesIn(lo, hi, stride) > static_cast<std::int64_t>(maxTicks)) ++stride;
  }
  for (std::int64_t k = lo; stride > 0 && k <= hi; ++k) {
    if (k % stride == 0) out.major.push_back(powerOfTen(static_cast<int>(k)));
  }
  if (!withMinor) return out;
  const auto first = static_cast<std::int64_t>(std::max(std::floor(d.logMin), static_cast<double>(kMinDecade)));
  for (std::int64_t k = first; k <= hi; ++k) {
    const int decade = static_cast<int>(k);
    if (k >= lo && (stride == 0 || k % stride != 0)) out.minor.push_back(powerOfTen(decade));
    for (int digit = 2; digit <= 9; ++digit) {
      // Dividing by an exact 10^22 or less gives the double nearest to digit x 10^decade.
      const double v = (decade >= 0 || decade < -22) ? digit * powerOfTen(decade) : digit / powerOfTen(-decade);
      if (inside(log10Exact(v), d)) out.minor.push_back(v);
    }
  }
  return out;
}

}  // namespace Tarquell
