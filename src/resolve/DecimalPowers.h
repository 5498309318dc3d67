#pragma once
// Powers of ten and base-10 logarithms from exactly rounded operations only (+ - * /, frexp,
// ldexp), so every machine computes the same bits; libm's log10 and pow differ between platforms.
#include <optional>

namespace Tarquell {

inline constexpr int kMinDecade = -323;  // 1e-323 is the smallest power of ten a double holds
inline constexpr int kMaxDecade = 308;

// The double nearest to 10^k, for kMinDecade <= k <= kMaxDecade.
double powerOfTen(int k);
// The k with powerOfTen(k) <= x < powerOfTen(k + 1), for finite x > 0 (clamped to the table).
int decadeOf(double x);
// Base-10 logarithm of a finite x > 0; exact integers at the tabled powers of ten.
double log10Exact(double x);
// 10^y for finite y; powerOfTen(y) when y is a tabled integer. Overflow gives infinity.
double pow10Exact(double y);

}  // namespace Tarquell
