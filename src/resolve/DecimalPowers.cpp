#include "resolve/DecimalPowers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace Tarquell {

namespace {

constexpr std::size_t kPowers = static_cast<std::size_t>(kMaxDecade - kMinDecade + 1);

// from_chars rounds correctly, so each entry is the double nearest to its power of ten.
std::array<double, kPowers> makePowers() {
  std::array<double, kPowers> table{};
  for (int k = kMinDecade; k <= kMaxDecade; ++k) {
    const std::string text = "1e" + std::to_string(k);
    double v = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    table[static_cast<std::size_t>(k - kMinDecade)] = v;
  }
  return table;
}

const std::array<double, kPowers>& powers() {
  static const std::array<double, kPowers> table = makePowers();
  return table;
}

// ln 2 split so that n * kLn2Hi is exact for the exponents of a double.
constexpr double kLn2Hi = 6.93147180369123816490e-01;
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kLn10 = 2.30258509299404568402;
constexpr double kSqrtHalf = 0.70710678118654752440;

// ln x for finite x > 0: x = m 2^e with m in [sqrt(1/2), sqrt(2)), ln m = 2 atanh((m-1)/(m+1)).
double lnExact(double x) {
  int e = 0;
  double m = std::frexp(x, &e);
  if (m < kSqrtHalf) {
    m = m * 2.0;
    e -= 1;
  }
  const double s = (m - 1.0) / (m + 1.0);  // |s| <= 0.1716
  const double s2 = s * s;
  double sum = 0.0;
  for (int k = 27; k >= 3; k -= 2) sum = (sum + 1.0 / k) * s2;  // Horner form of s^2/3 + s^4/5 + ...
  const double lnM = 2.0 * s + 2.0 * s * sum;
  const double n = static_cast<double>(e);
  return n * kLn2Hi + (n * kLn2Lo + lnM);
}

}  // namespace

double powerOfTen(int k) {
  k = std::clamp(k, kMinDecade, kMaxDecade);
  return powers()[static_cast<std::size_t>(k - kMinDecade)];
}

int decadeOf(double x) {
  const auto& table = powers();
  const auto it = std::upper_bound(table.begin(), table.end(), x);
  if (it == table.begin()) return kMinDecade;
  return static_cast<int>(it - table.begin()) - 1 + kMinDecade;
}

double log10Exact(double x) {
  const int k = decadeOf(x);
  if (powerOfTen(k) == x) return static_cast<double>(k);
  return lnExact(x) / kLn10;
}

double pow10Exact(double y) {
  if (y == std::floor(y) && y >= kMinDecade && y <= kMaxDecade) return powerOfTen(static_cast<int>(y));
  if (y > kMaxDecade + 1.0) return HUGE_VAL;
  if (y < kMinDecade - 1.0) return 0.0;
  // 10^y = 2^n e^r with y ln 10 = n ln 2 + r, |r| <= ln 2 / 2.
  const double t = y * kLn10;
  const double n = std::floor(t / (kLn2Hi + kLn2Lo) + 0.5);
  const double r = (t - n * kLn2Hi) - n * kLn2Lo;
  double term = 1.0, sum = 1.0;
  for (int k = 1; k <= 20; ++k) {
    term = term * r / k;
    sum = sum + term;
  }
  return std::ldexp(sum, static_cast<int>(n));
}

}  // namespace Tarquell
