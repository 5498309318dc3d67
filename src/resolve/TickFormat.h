#pragma once
// printf-style tick label patterns ("%.2f", "%+.1e", "%,.0f", "$%.2f", "%.0f%%"), parsed and
// formatted here: a template's text is never handed to printf as a format.
#include <cstdint>
#include <string>
#include <string_view>

namespace Tarquell {

struct TickPattern {
  std::string prefix;  // literal text, "%%" already turned into "%"
  std::string suffix;
  bool leftAlign = false;  // '-'
  bool plus = false;       // '+'
  bool space = false;      // ' '
  bool alternate = false;  // '#'
  bool zeroPad = false;    // '0'
  bool group = false;      // ',' thousands separators
  std::uint32_t width = 0;
  int precision = -1;  // -1: not given
  char conversion = 'g';  // one of d i f e g, or '%' (percent of a fraction) and 's' (SI prefix)
};

enum class TickPatternStatus : std::uint8_t { ok, unsupported, precisionTooLarge, widthTooLarge };

struct TickPatternParse {
  TickPatternStatus status = TickPatternStatus::unsupported;
  TickPattern pattern;
};

// Exactly one conversion among %d %i %f %e %g with optional flags "-+ #0,", width and precision,
// or one brace field "{:.1%}" (the value x 100 with that many decimals and "%", as Python's
// format) or "{:.3s}" (that many significant digits with an SI prefix: "1.2k", "3.4M", "5µ"),
// which take an optional "+" or " " and ","; literal text and "%%" around it. Anything else (%s,
// %n, %*d, length modifiers, two conversions, none) is unsupported. A "{" that starts no field
// is literal text.
TickPatternParse parseTickPattern(std::string_view text);

// Finite values only; %d and %i round halves away from zero. "-0" never appears.
std::string formatTickPattern(double value, const TickPattern& pattern);

}  // namespace Tarquell
