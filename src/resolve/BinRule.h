#pragma once
// The bin of a value, shared by the 1-D and 2-D binning.
#include <cmath>
#include <cstdint>

namespace Tarquell {

// The bin of a value: [lo, hi] split into equal bins, inner edges belonging to the upper bin and hi
// to the last. A product with the precomputed scale lies within 4 ulps of the quotient's result, far
// below 1e-9 for any bin count allowed; only values that close to a bin edge take the division.
struct BinRule {
  double lo, hi, range, bins, scale;
  std::uint32_t last;

  BinRule(double lo_, double hi_, std::uint32_t binCount)
      : lo(lo_), hi(hi_), range(hi_ - lo_), bins(binCount), scale(bins / range), last(binCount - 1) {}

  std::uint32_t operator()(double v) const {
    if (v <= lo) return 0;
    if (v >= hi) return last;
    const double q = (v - lo) * scale;
    // q >= 0 here, so truncation is floor (and cheaper than a library call); NaN or huge q
    // fails the test below and takes the division.
    const double fq = q < 4503599627370496.0 ? static_cast<double>(static_cast<std::int64_t>(q)) : q;
    const double f = (q - fq > 1e-9 && q - fq < 1.0 - 1e-9) ? fq : std::floor((v - lo) / range * bins);
    return f > static_cast<double>(last) ? last : static_cast<std::uint32_t>(f);
  }
};

}  // namespace Tarquell
