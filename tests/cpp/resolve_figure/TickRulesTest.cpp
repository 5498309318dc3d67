// The rules behind nice ticks, log axes and tick label patterns, as tables of cases.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "resolve/AxisTicks.h"
#include "resolve/DecimalPowers.h"
#include "resolve/LogScale.h"
#include "resolve/NiceTicks.h"
#include "resolve/TickFormat.h"

using namespace Tarquell;

namespace {

// One row of the nice-tick table: the data range lo..hi, the wanted number of intervals, which
// ends stay pinned, the expected domain and the expected labels from first to last tick.
struct NiceCase {
  const char* name;
  double lo, hi;
  std::uint32_t target;
  bool fixedMin, fixedMax;
  std::optional<std::pair<double, double>> domain;  // empty: no round step fits
  std::vector<const char*> labels;
};

// Turns every tick index from first to last inclusive into its value with niceMultiple and formats
// it at the scale's step, so a scale with first 0 and last 5 yields six labels.
std::vector<std::string> labelsOf(const NiceScale& s) {
  std::vector<std::string> out;
  for (std::int64_t i = s.first; i <= s.last; ++i) out.push_back(niceLabel(niceMultiple(s.step, i), s.step));
  return out;
}

}  // namespace

// With free ends the range widens to step multiples: 1.5..12.5 with target 5 takes step 5 and
// becomes 0..15. With both ends fixed the domain stays 1.5..12.5, and step 2 fits because only the
// ticks inside, 2 to 12, are counted. Zero spans, a target of 0, overflowing spans, underflowing
// steps and multiples too large for exact doubles all give no scale.
TEST(NiceTicks, SmallestRoundStepWithinTheTarget) {
  const NiceCase cases[] = {
      {"plain", 0, 10, 5, false, false, std::pair{0.0, 10.0}, {"0", "2", "4", "6", "8", "10"}},
      {"free ends widen", 1.4999999925, 12.5000000075, 5, false, false, std::pair{0.0, 15.0}, {"0", "5", "10", "15"}},
      {"tiny", 1e-9, 5e-9, 4, false, false, std::pair{1e-9, 5e-9}, {"1e-09", "2e-09", "3e-09", "4e-09", "5e-09"}},
      {"huge", 0, 3.7e12, 5, false, false, std::pair{0.0, 4e12}, {"0", "1e+12", "2e+12", "3e+12", "4e+12"}},
      {"negative", -7.3, -2.1, 5, false, false, std::pair{-8.0, -2.0}, {"-8", "-6", "-4", "-2"}},
      {"decimal steps read as written", 0.1, 0.7, 6, false, false, std::pair{0.1, 0.7},
       {"0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7"}},
      {"2.5 keeps its decimal", 0.2, 1.0, 3, true, true, std::pair{0.2, 1.0}, {"0.25", "0.5", "0.75", "1"}},
      {"fixed ends count the ticks inside", 1.5, 12.5, 5, true, true, std::pair{1.5, 12.5},
       {"2", "4", "6", "8", "10", "12"}},
      {"one-sided: fixed min", 0, 7.3, 4, true, false, std::pair{0.0, 8.0}, {"0", "2", "4", "6", "8"}},
      {"one-sided: fixed max", -7.3, 0, 4, false, true, std::pair{-8.0, 0.0}, {"-8", "-6", "-4", "-2", "0"}},
      {"crosses zero", -1, 1, 2, false, false, std::pair{-1.0, 1.0}, {"-1", "0", "1"}},
      {"zero span", 5, 5, 5, false, false, std::nullopt, {}},
      {"no intervals wanted", 0, 10, 0, false, false, std::nullopt, {}},
      {"span overflows", -1e308, 1e308, 5, false, false, std::nullopt, {}},
      {"step underflows", 1e-310, 2e-310, 5, false, false, std::nullopt, {}},
      {"multiples beyond 2^52", 1e17, 1e17 + 64, 5, false, false, std::nullopt, {}},
      {"near the largest double", 1e308, 1.7e308, 5, false, false, std::nullopt, {}},
  };
  for (const NiceCase& c : cases) {
    const auto s = niceScale(c.lo, c.hi, c.target, c.fixedMin, c.fixedMax);
    // ASSERT rather than EXPECT, because the lines below dereference both the scale and the
    // expected domain; a mismatch ends the test at the first failing row.
    ASSERT_EQ(s.has_value(), c.domain.has_value()) << c.name;
    if (!s) continue;
    EXPECT_EQ(s->min, c.domain->first) << c.name;
    EXPECT_EQ(s->max, c.domain->second) << c.name;
    // last - first counts the intervals between the outer ticks, and it may exceed the target by
    // one. For "plain", first 0 and last 5 give 5, within 6.
    EXPECT_LE(s->last - s->first, static_cast<std::int64_t>(c.target) + 1) << c.name;
    EXPECT_EQ(labelsOf(*s), std::vector<std::string>(c.labels.begin(), c.labels.end())) << c.name;
  }
}

// A value within rounding error of a multiple of the step prints as that multiple. Both -1e-17 and
// -0.0 print "0", 0.1 + 0.2 prints "0.3", and 1e6 switches to exponent form while 250000 stays
// plain.
TEST(NiceTicks, LabelsRoundToTheStepAndNeverShowMinusZero) {
  EXPECT_EQ(niceLabel(-1e-17, {1.0, -1}), "0");
  EXPECT_EQ(niceLabel(-0.0, {1.0, 0}), "0");
  EXPECT_EQ(niceLabel(0.1 + 0.2, {1.0, -1}), "0.3");
  EXPECT_EQ(niceLabel(2.5000000001, {2.5, 0}), "2.5");
  EXPECT_EQ(niceLabel(1e6, {5.0, 5}), "1e+06");
  EXPECT_EQ(niceLabel(250000, {5.0, 4}), "250000");
}

// decadeOf is the floor of log10, exact at the powers themselves: 9.999 gives 0, 10 gives 1, and
// 0.0999 gives -2. The subnormals 1e-323 and 5e-324 both fall in decade -323. The loop checks that
// every decade in the supported range round-trips exactly through log10Exact and pow10Exact.
TEST(DecimalPowers, ExactAtPowersOfTen) {
  const std::pair<double, int> decades[] = {{1, 0},        {9.999, 0},     {10, 1},       {0.1, -1},
                                            {0.0999, -2},  {1e-323, -323}, {5e-324, -323}, {DBL_MAX, 308},
                                            {1e22, 22},    {1e23, 23},     {123456, 5}};
  for (const auto& [x, k] : decades) EXPECT_EQ(decadeOf(x), k) << x;
  for (int k = kMinDecade; k <= kMaxDecade; ++k) {
    ASSERT_EQ(log10Exact(powerOfTen(k)), k) << k;
    ASSERT_EQ(pow10Exact(k), powerOfTen(k)) << k;
  }
  // The table value must equal the literal itself, so 1e-3 and 1e23 are the nearest doubles and
  // not products of repeated multiplication.
  EXPECT_EQ(powerOfTen(-3), 0.001);
  EXPECT_EQ(powerOfTen(23), 1e23);
}

TEST(DecimalPowers, LogarithmsBetweenThePowers) {
  const std::pair<double, double> logs[] = {{2, 0.3010299956639812},    {5e-7, -6.301029995663981},
                                            {3.7e12, 12.568201724066995}, {DBL_MAX, 308.25471555991675},
                                            {5e-324, -323.3062153431158},  {0.999999, -4.34294699063126e-07}};
  // The tolerance is relative, 1e-15 of the expected value, so it tightens near log 0. For
  // 0.999999 it is about 4e-22.
  for (const auto& [x, expected] : logs) EXPECT_NEAR(log10Exact(x), expected, std::fabs(expected) * 1e-15) << x;
  for (const double y : {0.5, -2.25, 7.9, 307.5, -300.1}) {
    const double v = pow10Exact(y);
    EXPECT_NEAR(log10Exact(v), y, 1e-13) << y;
  }
  // Exponents outside the double range saturate to infinity or zero instead of failing.
  EXPECT_EQ(pow10Exact(400), HUGE_VAL);
  EXPECT_EQ(pow10Exact(-400), 0.0);
}

TEST(LogTicks, PowersOfTenThinnedToTheTarget) {
  // A log-axis case given by the base-10 exponents of its ends, with maxTicks capping the number
  // of major ticks.
  struct Case {
    double logMin, logMax;
    std::uint32_t maxTicks;
    std::vector<double> major;
  };
  const Case cases[] = {
      {-2, 4, 7, {0.01, 0.1, 1, 10, 100, 1000, 10000}},
      {-2, 4, 6, {0.01, 1, 100, 10000}},  // every second decade, aligned on 10^0
      {-2.5, 1.2, 10, {0.01, 0.1, 1, 10}},
      {0.3, 0.9, 5, {}},                   // 2..8: no power of ten inside
      {2, 2, 5, {100}},                    // zero span
      {-300, 300, 4, {1e-151, 1, 1e151}},
      {-2, 4, 0, {}},
  };
  for (const Case& c : cases) {
    // The domain carries both the ends and their logarithms, built here from the same exponents so
    // the two agree.
    AxisDomain d{pow10Exact(c.logMin), pow10Exact(c.logMax), ScaleKind::log, c.logMin, c.logMax};
    const LogTicks t = logTicks(d, c.maxTicks, false);
    EXPECT_EQ(t.major, c.major) << c.logMin << " " << c.logMax << " " << c.maxTicks;
    // A target of 0 is treated as 1 in this bound, though the table expects no ticks at all for
    // it.
    EXPECT_LE(t.major.size(), std::max<std::size_t>(c.maxTicks, 1));
  }
}

// Thinned to two ticks, the majors are 1 and 100. The minors are 2..9 times each decade, clipped
// to 0.5..300. The skipped decade 10 comes back as a minor tick, and the domain's ends, 0.5 and
// 300, are minors as well.
TEST(LogTicks, MinorTicksAtTwoToNineAndSkippedDecades) {
  AxisDomain d{0.5, 300, ScaleKind::log, log10Exact(0.5), log10Exact(300)};
  const LogTicks t = logTicks(d, 2, true);
  EXPECT_EQ(t.major, (std::vector<double>{1, 100}));
  EXPECT_EQ(t.minor, (std::vector<double>{0.5, 0.6, 0.7, 0.8, 0.9, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30, 40, 50, 60,
                                          70, 80, 90, 200, 300}));
  EXPECT_EQ(logFraction(0.0, d), 0.0);  // a bar's foot at 0 sits at the min end
  EXPECT_EQ(logFraction(-3, d), 0.0);
}

namespace {

struct PatternCase {
  // One formatting case: the pattern, the value it formats, and the exact expected text.
  const char* pattern;
  double value;
  const char* text;
};

}  // namespace

TEST(TickPatterns, FormatLikePrintfWithoutIt) {
  const PatternCase cases[] = {
      {"%.2f", 3.14159, "3.14"},         {"%+.1e", 12345, "+1.2e+04"},     {"%,.0f", 1234567.4, "1,234,567"},
      {"%.0f%%", 42.4, "42%"},           {"$%.2f", -3.5, "$-3.50"},        {"%.1f%%s", 2, "2.0%s"},
      {"%d", 2.5, "3"},                  {"%i", -2.5, "-3"},               {"%05d", -42, "-0042"},
      {"%-6dkm", 7, "7     km"},         {"%8.3f", 3.14159, "   3.142"},   {"%g", 1e6, "1e+06"},
      {"%g", 0.0001, "0.0001"},          {"%g", 123456789, "1.23457e+08"}, {"%#.3g", 1, "1.00"},
      {"%.3g", 1234.5, "1.23e+03"},      {"%.0g", 0.5, "0.5"},             {"%e", 0, "0.000000e+00"},
      {"%.1f", -0.04, "0.0"},            {"% d", 5, " 5"},                 {"%.3d", 7, "007"},
      {"%,d", -1234567, "-1,234,567"},   {"%#.0f", 3, "3."},               {"%#.0e", 3, "3.e+00"},
      {"%,.2f", 999.999, "1,000.00"},    {"%d", 1e20, "100000000000000000000"},
      {"%.30f", 0.1, "0.100000000000000005551115123126"},                  {"%f", -1e-9, "0.000000"},
      {"%+d", 0, "+0"},                  {"%.2e", -1e-300, "-1.00e-300"},
  };
  for (const PatternCase& c : cases) {
    const TickPatternParse p = parseTickPattern(c.pattern);
    // ASSERT, so a pattern that failed to parse is never handed to formatTickPattern.
    ASSERT_EQ(p.status, TickPatternStatus::ok) << c.pattern;
    EXPECT_EQ(formatTickPattern(c.value, p.pattern), c.text) << c.pattern;
  }
}

// Exactly one conversion is allowed. The string conversion, %n, star widths, length modifiers,
// extra or missing conversions, a trailing '%' and unknown letters are all unsupported. Precision
// over 30 and width over 64 have their own statuses, even when the digits overflow any integer.
TEST(TickPatterns, RefusesAnythingElse) {
  const std::pair<std::string, TickPatternStatus> cases[] = {
      {"%s", TickPatternStatus::unsupported},        {"%n", TickPatternStatus::unsupported},
      {"%*d", TickPatternStatus::unsupported},       {"%ld", TickPatternStatus::unsupported},
      {"%lf", TickPatternStatus::unsupported},       {"%hd", TickPatternStatus::unsupported},
      {"%d %d", TickPatternStatus::unsupported},     {"%.2f%.2f", TickPatternStatus::unsupported},
      {"abc", TickPatternStatus::unsupported},       {"", TickPatternStatus::unsupported},
      {"%", TickPatternStatus::unsupported},         {"%5", TickPatternStatus::unsupported},
      {"%.2", TickPatternStatus::unsupported},       {"%%%", TickPatternStatus::unsupported},
      {"%D", TickPatternStatus::unsupported},        {"%x", TickPatternStatus::unsupported},
      {"%.1000s", TickPatternStatus::unsupported},   {"%%d", TickPatternStatus::unsupported},
      {"%.1000f", TickPatternStatus::precisionTooLarge},
      {"%.31f", TickPatternStatus::precisionTooLarge},
      {"%.99999999999999999999999f", TickPatternStatus::precisionTooLarge},
      {"%65d", TickPatternStatus::widthTooLarge},
      {"%99999999999999999999999d", TickPatternStatus::widthTooLarge},
      {std::string(10001, '%'), TickPatternStatus::unsupported},  // 5000 "%%" and a lone '%'
  };
  for (const auto& [pattern, status] : cases) {
    EXPECT_EQ(parseTickPattern(pattern).status, status) << pattern.substr(0, 40);
  }
  // Literal text and "%%" escapes carry no limit: 10000 'x' plus "1." and 30 digits plus 5000 '%'
  // from the 10000 escaped ones give 10000 + 32 + 5000 characters.
  const TickPatternParse ok = parseTickPattern(std::string(10000, 'x') + "%.30f" + std::string(10000, '%'));
  ASSERT_EQ(ok.status, TickPatternStatus::ok);
  EXPECT_EQ(formatTickPattern(1, ok.pattern).size(), 10000u + 32u + 5000u);
  // The limits themselves are accepted: width 64 and precision 30.
  EXPECT_EQ(parseTickPattern("%64d").status, TickPatternStatus::ok);
  EXPECT_EQ(parseTickPattern("%.30e").status, TickPatternStatus::ok);
}

// {:.N%} multiplies by 100 and appends '%', defaulting to 6 decimals. {:.Ns} rounds to N
// significant digits with an SI prefix and drops trailing zeros. Rounding can carry to the next
// prefix: 999950 gives "1M" at 4 digits but "999.95k" at 5. Values past the largest prefix print
// as multiples of it ("1000Y"), and those below the smallest as fractions of it ("0.002y"). Text
// around the field, "{x}" and "%%" stay literal.
TEST(TickPatterns, PercentAndSiFields) {
  const PatternCase cases[] = {
      {"{:.0%}", 0.25, "25%"},          {"{:.1%}", 0.1234, "12.3%"},      {"{:%}", 0.5, "50.000000%"},
      {"{:.0%}", -0.001, "0%"},         {"{:.0%}", -0.0, "0%"},           {"{:+.0%}", 0.07, "+7%"},
      {"{:,.0%}", 12.5, "1,250%"},      {"share {:.0%} up", 0.5, "share 50% up"},
      {"{:.0%} %%", 0.5, "50% %"},      {"{x}{:.0%}", 0.5, "{x}50%"},
      {"{:.2s}", 1234, "1.2k"},         {"{:.2s}", 3.4e6, "3.4M"},        {"{:.1s}", 5e-6, "5\u00b5"},
      {"{:s}", 1500, "1.5k"},           {"{:.3s}", 999, "999"},           {"{:.3s}", 0.0123, "12.3m"},
      {"{:.4s}", 999950, "1M"},         {"{:.5s}", 999950, "999.95k"},    {"{:.3s}", 999.95e3, "1M"},
      {"{:.3s}", -2.5e9, "-2.5G"},      {"{:.3s}", 0, "0"},               {"{:.3s}", -0.0, "0"},
      {"{:.2s}", 1e27, "1000Y"},        {"{:.2s}", 2e-27, "0.002y"},      {"{:.3s}", 1, "1"},
      {"{:+.2s}", 1200, "+1.2k"},       {"{:.3s}B", 2048, "2.05kB"},
  };
  for (const PatternCase& c : cases) {
    const TickPatternParse p = parseTickPattern(c.pattern);
    ASSERT_EQ(p.status, TickPatternStatus::ok) << c.pattern;
    EXPECT_EQ(formatTickPattern(c.value, p.pattern), c.text) << c.pattern << " " << c.value;
  }
  // A brace field counts as the pattern's one conversion, so mixing it with a printf conversion or
  // a second field is refused, and "{:.0f}" is no field at all.
  const std::pair<std::string, TickPatternStatus> refused[] = {
      {"%.1f {:.0%}", TickPatternStatus::unsupported},  // both forms: two conversions
      {"{:.0%} %d", TickPatternStatus::unsupported},
      {"{:.0%}{:.1s}", TickPatternStatus::unsupported},
      {"{:.0f}", TickPatternStatus::unsupported},       // not a field, and no conversion left
      {"{:.0%", TickPatternStatus::unsupported},        // unclosed: its '%' reads as a printf one
      {"{:.31%}", TickPatternStatus::precisionTooLarge},
  };
  for (const auto& [pattern, status] : refused) EXPECT_EQ(parseTickPattern(pattern).status, status) << pattern;
}
