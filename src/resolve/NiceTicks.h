#pragma once
// Round tick steps: the smallest step of {1, 2, 2.5, 5} x 10^k whose ticks over a range make at
// most the target number of intervals, free ends widened to its multiples, and the tick labels.
#include <cstdint>
#include <optional>
#include <string>

namespace Tarquell {

struct NiceStep {
  double mantissa = 1.0;  // 1, 2, 2.5 or 5
  int exponent = 0;       // step = mantissa x 10^exponent
};

struct NiceScale {
  double min = 0.0;
  double max = 1.0;
  NiceStep step;
  std::int64_t first = 0;  // ticks at the multiples first..last of the step
  std::int64_t last = 0;
};

// Empty when no step fits: no intervals wanted, an empty or non-finite range, or a step that
// would underflow, overflow or lose integer precision. Callers then keep the evenly spaced rule.
// Fixed ends stay as given, with ticks at the multiples inside them; free ends move out to the
// enclosing multiples, which are ticks too.
std::optional<NiceScale> niceScale(double lo, double hi, std::uint32_t maxIntervals, bool fixedMin, bool fixedMax);

// The i-th multiple of the step, as the double nearest to the decimal value when 10^|exponent|
// is exact (so 3 x 0.1 is 0.3, not 0.30000000000000004).
double niceMultiple(NiceStep step, std::int64_t i);

// Shortest text that reads back as the value rounded to the step's decimals; never "-0".
std::string niceLabel(double value, NiceStep step);

}  // namespace Tarquell
