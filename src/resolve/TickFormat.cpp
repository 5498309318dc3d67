/*
 * Parses printf-like tick label patterns into a TickPattern and renders numbers with them, using
 * std::to_chars instead of any printf call. parseTickPattern scans the text once: literal text
 * gathers until the single % conversion or brace field, becomes the prefix, and what remains
 * becomes the suffix. formatTickPattern builds the number body for the chosen conversion through
 * chars, general or siText. It then separates the sign, drops a minus on an all-zero result,
 * groups thousands, pads to width, and wraps the field in prefix and suffix.
 */
#include "resolve/TickFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "spec/Limits.h"

namespace Tarquell {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads decimal digits at text[i...], saturating above `limit` so that no count overflows.
std::uint32_t readCount(std::string_view text, std::size_t& i, std::uint32_t limit) {
  // Once n exceeds limit it stops growing, but the loop still consumes every digit, so i ends
  // after the run and the caller can compare the result with limit to tell it was too large.
  std::uint32_t n = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    if (n <= limit) n = n * 10u + static_cast<std::uint32_t>(text[i] - '0');
  }
  return n;
}

// A large enough buffer for any finite double in fixed notation with kMaxTickLabelPrecision decimals.
constexpr std::size_t kBufferSize = 400;

// Writes value into a stack buffer with to_chars and returns the characters up to where it
// stopped; precision counts decimals after the point in both fixed and scientific forms.
std::string chars(double value, std::chars_format format, int precision) {
  char buffer[kBufferSize];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
  return std::string(buffer, r.ptr);
}

// Drops trailing fraction zeros and a bare point, before any exponent.
void stripZeros(std::string& s) {
  // Splitting at the first 'e' keeps the exponent intact, so "1.500e+10" becomes "1.5e+10"; a
  // mantissa without a point such as "100" is left whole, so integer zeros survive.
  const std::size_t e = s.find('e');
  std::string exponent = e == std::string::npos ? std::string() : s.substr(e);
  std::string mantissa = s.substr(0, e);
  if (mantissa.find('.') != std::string::npos) {
    while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
    if (!mantissa.empty() && mantissa.back() == '.') mantissa.pop_back();
  }
  s = mantissa + exponent;
}

// Adds '.' for '#' when the conversion wrote none.
void forcePoint(std::string& s) {
  // Example: "1e+05" becomes "1.e+05" and "12" becomes "12.", matching what '#' asks of printf.
  if (s.find('.') != std::string::npos) return;
  const std::size_t at = s.find('e');
  s.insert(at == std::string::npos ? s.size() : at, 1, '.');
}

// %g: precision P significant digits; fixed when the exponent X of %e satisfies -4 <= X < P.
std::string general(double value, int precision, bool alternate) {
  // An unspecified precision (-1) means 6 significant digits and 0 means 1.
  const int p = precision < 0 ? 6 : (precision == 0 ? 1 : precision);
  const std::string sci = chars(value, std::chars_format::scientific, p - 1);
  int x = 0;
  const std::size_t e = sci.find('e');
  // from_chars rejects a leading '+', so the sign after 'e' is skipped only when it is '+'; a '-'
  // is left for from_chars to read.
  std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), x);
  // Example: 1234.5 at the default precision gives "1.23450e+03", so X=3 < 6 and fixed notation is
  // used with 6-1-3=2 decimals, "1234.50", later stripped to "1234.5"; 0.00001 has X=-5 and stays
  // scientific.
  std::string s = (x >= -4 && x < p) ? chars(value, std::chars_format::fixed, p - 1 - x) : sci;
  if (alternate) {
    forcePoint(s);
  } else {
    stripZeros(s);
  }
  return s;
}

// Only the leading run of digits is grouped, counted from its right end: in "1234567.89" commas go
// before i=1 and i=4, giving "1,234,567.89"; a fraction, exponent or SI suffix after the run is
// appended unchanged.
void groupThousands(std::string& digits) {
  std::size_t end = 0;
  while (end < digits.size() && isDigit(digits[end])) ++end;
  std::string out;
  out.reserve(end + end / 3 + digits.size());
  for (std::size_t i = 0; i < end; ++i) {
    if (i > 0 && (end - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  out.append(digits, end, std::string::npos);
  digits = std::move(out);
}

// "{:" [+ or space] [,] [.N] ("%" or "s") "}" at text[i...], i at the '{'. False when the text
// there is not such a field (it then reads as literal text); `status` tells a field whose
// precision is over the limit.
bool readBraceField(std::string_view text, std::size_t& i, TickPattern& p, bool& precisionTooLarge) {
  // k starts just past "{:"; the field is built in a fresh TickPattern and copied into p and i
  // only after the closing "%}" or "s}" is confirmed, so on false i still points at the '{'.
  std::size_t k = i + 2;
  TickPattern field;
  if (k < text.size() && (text[k] == '+' || text[k] == ' ')) {
    (text[k] == '+' ? field.plus : field.space) = true;
    ++k;
  }
  if (k < text.size() && text[k] == ',') {
    field.group = true;
    ++k;
  }
  bool tooLarge = false;
  if (k < text.size() && text[k] == '.') {
    ++k;
    const std::size_t digits = k;
    const std::uint32_t precision = readCount(text, k, kMaxTickLabelPrecision);
    // A point with no digits after it rejects the whole field.
    if (k == digits) return false;
    tooLarge = precision > kMaxTickLabelPrecision;
    // The stored precision is capped at the limit; tooLarge lets the caller report the error
    // instead of using the capped value.
    field.precision = static_cast<int>(tooLarge ? kMaxTickLabelPrecision : precision);
  }
  if (k + 1 >= text.size() || (text[k] != '%' && text[k] != 's') || text[k + 1] != '}') return false;
  field.conversion = text[k];
  field.prefix = std::move(p.prefix);
  p = std::move(field);
  precisionTooLarge = tooLarge;
  i = k + 2;
  return true;
}

// SI prefixes from 10^-24 to 10^24, three decades apart.
constexpr const char* kSiPrefixes[] = {"y", "z", "a", "f", "p", "n", "\u00b5", "m", "", "k", "M", "G", "T", "P", "E", "Z", "Y"};
constexpr int kSiUnit = 8;  // index of the empty prefix

// `digits` significant digits (default 3), trailing fraction zeros dropped, with the SI prefix of
// the value as rounded (999.95k at 4 digits is "1M", not "1000k").
std::string siText(double value, int precision) {
  // An unspecified precision (-1) means 3 significant digits and 0 means 1.
  const int digits = precision <= 0 ? (precision == 0 ? 1 : 3) : precision;
  if (value == 0.0) return "0";
  const std::string sci = chars(value, std::chars_format::scientific, digits - 1);
  const std::size_t e = sci.find('e');
  int x = 0;
  std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), x);
  // group is the exponent floored to a multiple of three: X=4 gives 1 ("k") and X=-5 gives
  // -((5+2)/3) = -2 (micro); the clamp keeps group + kSiUnit inside kSiPrefixes, 0 to 16.
  int group = x >= 0 ? x / 3 : -((-x + 2) / 3);
  group = std::clamp(group, -kSiUnit, kSiUnit);
  const double scaled = value / std::pow(10.0, 3 * group);
  // The exponent comes from the already rounded scientific text, so the prefix follows the rounded
  // value. Example: 12345 at 3 digits gives "1.23e+04", X=4, group 1, scaled 12.345, decimals
  // 3-1-(4-3)=1, so the body is "12.3" and the result "12.3k".
  const int decimals = std::max(0, digits - 1 - (x - 3 * group));
  std::string body = chars(scaled, std::chars_format::fixed, decimals);
  stripZeros(body);
  return body + kSiPrefixes[group + kSiUnit];
}

}  // namespace

// Every early return leaves status at its default, unsupported, unless a limit error was set
// first; ok is set only after the whole text is read with exactly one conversion.
TickPatternParse parseTickPattern(std::string_view text) {
  TickPatternParse result;
  TickPattern& p = result.pattern;
  bool haveConversion = false;
  std::string literal;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    // A "{:" that readBraceField rejects falls through and, not being '%', is kept as literal
    // text.
    if (c == '{' && i + 1 < text.size() && text[i + 1] == ':') {
      TickPattern field;
      bool tooLarge = false;
      if (readBraceField(text, i, field, tooLarge)) {
        if (haveConversion) return result;  // a second conversion
        if (tooLarge) {
          result.status = TickPatternStatus::precisionTooLarge;
          return result;
        }
        p = std::move(field);
        p.prefix = std::move(literal);
        literal.clear();
        haveConversion = true;
        continue;
      }
    }
    if (c != '%') {
      literal.push_back(c);
      ++i;
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '%') {
      literal.push_back('%');
      i += 2;
      continue;
    }
    // Checked before the flags are read, because the flags below write straight into p.
    if (haveConversion) return result;  // a second conversion
    ++i;
    // Flags may repeat and come in any order; each one sets its field on p directly.
    for (; i < text.size(); ++i) {
      const char f = text[i];
      if (f == '-') p.leftAlign = true;
      else if (f == '+') p.plus = true;
      else if (f == ' ') p.space = true;
      else if (f == '#') p.alternate = true;
      else if (f == '0') p.zeroPad = true;
      else if (f == ',') p.group = true;
      else break;
    }
    // readCount saturates, so a huge width is still consumed whole and is rejected below once the
    // conversion is known.
    p.width = readCount(text, i, kMaxTickLabelWidth);
    bool precisionTooLarge = false;
    if (i < text.size() && text[i] == '.') {
      ++i;
      const std::uint32_t precision = readCount(text, i, kMaxTickLabelPrecision);
      precisionTooLarge = precision > kMaxTickLabelPrecision;
      p.precision = static_cast<int>(precisionTooLarge ? kMaxTickLabelPrecision : precision);
    }
    if (i >= text.size()) return result;
    const char conversion = text[i];
    if (conversion != 'd' && conversion != 'i' && conversion != 'f' && conversion != 'e' && conversion != 'g') {
      return result;
    }
    // Limit errors are reported only after the conversion letter is valid, so a malformed pattern
    // with a huge precision reads as unsupported rather than too large.
    if (precisionTooLarge) {
      result.status = TickPatternStatus::precisionTooLarge;
      return result;
    }
    if (p.width > kMaxTickLabelWidth) {
      result.status = TickPatternStatus::widthTooLarge;
      return result;
    }
    p.conversion = conversion;
    ++i;
    haveConversion = true;
    p.prefix = std::move(literal);
    literal.clear();
  }
  if (!haveConversion) return result;
  p.suffix = std::move(literal);
  result.status = TickPatternStatus::ok;
  return result;
}

// The switch builds the unsigned-looking body, with its sign still attached; 'g' and any other
// letter go through general.
std::string formatTickPattern(double value, const TickPattern& p) {
  std::string body;
  switch (p.conversion) {
    case 'd':
    case 'i': {
      // The double is rounded with std::round (halves away from zero) and printed in fixed form
      // with no decimals, so magnitudes beyond the integer types still format.
      const double r = std::round(value);
      body = chars(r, std::chars_format::fixed, 0);
      // Precision here is a minimum count of digits, as in printf: 7 at "%.3d" gives "007" and -7
      // gives "-007", with the zeros inserted after the sign.
      if (p.precision > 0) {
        const std::size_t sign = body[0] == '-' ? 1 : 0;
        const std::size_t digits = body.size() - sign;
        if (digits < static_cast<std::size_t>(p.precision)) body.insert(sign, p.precision - digits, '0');
      }
      break;
    }
    case 'f':
      body = chars(value, std::chars_format::fixed, p.precision < 0 ? 6 : p.precision);
      if (p.alternate) forcePoint(body);
      break;
    case 'e':
      body = chars(value, std::chars_format::scientific, p.precision < 0 ? 6 : p.precision);
      if (p.alternate) forcePoint(body);
      break;
    case '%':
      // Example: 0.125 at "{:.1%}" is 12.5 in fixed form with one decimal, then "%", giving
      // "12.5%".
      body = chars(value * 100.0, std::chars_format::fixed, p.precision < 0 ? 6 : p.precision) + "%";
      break;
    case 's':
      body = siText(value, p.precision);
      break;
    default:
      body = general(value, p.precision, p.alternate);
      break;
  }

  // The sign apart from the digits; a value that shows as zero shows no minus.
  bool negative = !body.empty() && body[0] == '-';
  if (negative) body.erase(0, 1);
  // Only digits before any exponent are checked: -0.004 at "%.2f" prints "-0.00", every digit is
  // zero, so the minus is dropped and "0.00" is shown.
  bool allZero = true;
  for (const char c : body) {
    if (c == 'e') break;
    if (isDigit(c) && c != '0') allZero = false;
  }
  if (allZero) negative = false;
  if (p.group) groupThousands(body);

  std::string sign = negative ? "-" : (p.plus ? "+" : (p.space ? " " : ""));
  const std::size_t length = sign.size() + body.size();
  std::string field;
  // Width counts the sign and the grouped body but not the prefix or suffix.
  if (length >= p.width) {
    field = sign + body;
  } else if (p.leftAlign) {
    field = sign + body + std::string(p.width - length, ' ');
  } else if (p.zeroPad && !((p.conversion == 'd' || p.conversion == 'i') && p.precision >= 0)) {
    // Zeros go between the sign and the digits; for %d or %i with a precision the '0' flag is
    // ignored as in printf, so "%05.3d" of 7 gives "  007".
    field = sign + std::string(p.width - length, '0') + body;
  } else {
    field = std::string(p.width - length, ' ') + sign + body;
  }
  return p.prefix + field + p.suffix;
}

}  // namespace Tarquell
