#pragma once
// The bin of a value, shared by the 1-D and 2-D binning.
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace Tarquell {

// The bin of a value: [lo, hi] split into equal bins, inner edges belonging to the upper bin and hi
// to the last. A product with the precomputed scale lies within 4 ulps of the quotient's result, far
// below 1e-9 for any bin count allowed; only values that close to a bin edge take the division.
// With `dropOutside` set, values beyond [lo, hi] go to one extra cell past the last bin, left out later.
struct BinRule {
  double lo, hi, range, bins, scale;
  std::uint32_t last;
  std::uint32_t outside;  // last + 1 when values outside are dropped, else 0 (never used)
  std::size_t stride;     // cells per series

  BinRule(double lo_, double hi_, std::uint32_t binCount, bool dropOutside = false)
      : lo(lo_), hi(hi_), range(hi_ - lo_), bins(binCount), scale(bins / range), last(binCount - 1),
        outside(dropOutside ? binCount : 0), stride(std::size_t{binCount} + (dropOutside ? 1 : 0)) {}

  std::uint32_t operator()(double v) const {
    if (outside != 0 && (v < lo || v > hi)) return outside;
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
