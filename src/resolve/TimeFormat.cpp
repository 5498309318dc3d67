/*
 * Turns civil times into label text and ISO 8601 text into instants, using cctz for the calendar
 * and its own English name tables in place of locale-dependent C functions. parseTimePattern
 * splits a pattern once into literal and conversion pieces. formatTime converts an instant to
 * civil time in a zone and expands each piece through appendConversion. conciseTimeLabels first
 * finds each tick's level and then labels every tick at the coarser of its own level and the
 * finest level across the set. parseIsoInstant reads successively longer date and time forms, then
 * an optional offset.
 */
#include "resolve/TimeFormat.h"

#include <cctz/civil_time.h>

namespace Tarquell {

namespace {

constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kWeekdays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

bool isPatternDigit(char c) { return c >= '0' && c <= '9'; }

// The sign goes before the zero padding: -5 at width 4 gives "-0005"; a number longer than width,
// such as 12345 at width 4, keeps all its digits.
std::string padded(std::int64_t v, int width) {
  const bool negative = v < 0;
  std::string digits = std::to_string(negative ? -v : v);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  return negative ? "-" + digits : digits;
}


// Maps cctz's weekday to a Monday-first index into kWeekdays; Sunday falls through to the default.
int weekdayIndex(const cctz::civil_day& d) {
  switch (cctz::get_weekday(d)) {
    case cctz::weekday::monday: return 0;
    case cctz::weekday::tuesday: return 1;
    case cctz::weekday::wednesday: return 2;
    case cctz::weekday::thursday: return 3;
    case cctz::weekday::friday: return 4;
    case cctz::weekday::saturday: return 5;
    default: return 6;
  }
}

// %b and %a take the first three letters of the full names; %L truncates nanoseconds to
// milliseconds, so 999999999 gives "999". A letter with no case here is copied as it is.
void appendConversion(std::string& out, char c, const cctz::civil_second& cs, std::int32_t nanos) {
  switch (c) {
    case 'Y': out += padded(cs.year(), 4); break;
    case 'm': out += padded(cs.month(), 2); break;
    case 'd': out += padded(cs.day(), 2); break;
    case 'H': out += padded(cs.hour(), 2); break;
    case 'M': out += padded(cs.minute(), 2); break;
    case 'S': out += padded(cs.second(), 2); break;
    case 'L': out += padded(nanos / 1000000, 3); break;
    case 'b': out.append(kMonths[cs.month() - 1], 3); break;
    case 'B': out += kMonths[cs.month() - 1]; break;
    case 'a': out.append(kWeekdays[weekdayIndex(cctz::civil_day(cs))], 3); break;
    case 'j': out += padded(cctz::get_yearday(cctz::civil_day(cs)), 3); break;
    default: out.push_back(c); break;
  }
}

// Levels of the concise labels, coarsest first.
enum Level : int { kYear = 0, kMonth = 1, kDay = 2, kMinute = 3, kSecond = 4, kMilli = 5 };

// The finest unit in which the instant is not at a boundary.
int levelOf(const cctz::civil_second& cs, std::int32_t nanos) {
  // Hours and minutes share one level, so 12:00 and 12:30 both read as hour:minute.
  if (nanos != 0) return kMilli;
  if (cs.second() != 0) return kSecond;
  if (cs.hour() != 0 || cs.minute() != 0) return kMinute;
  if (cs.day() != 1) return kDay;
  if (cs.month() != 1) return kMonth;
  return kYear;
}

// The day after the month abbreviation is unpadded ("Mar 3"), while clock fields are zero padded.
std::string conciseText(int level, const cctz::civil_second& cs, std::int32_t nanos) {
  std::string out;
  switch (level) {
    case kYear: out = std::to_string(cs.year()); break;
    case kMonth: appendConversion(out, 'b', cs, nanos); break;
    case kDay:
      appendConversion(out, 'b', cs, nanos);
      out += ' ' + std::to_string(cs.day());
      break;
    case kMinute: out = padded(cs.hour(), 2) + ":" + padded(cs.minute(), 2); break;
    case kSecond: out = padded(cs.hour(), 2) + ":" + padded(cs.minute(), 2) + ":" + padded(cs.second(), 2); break;
    default:
      out = padded(cs.hour(), 2) + ":" + padded(cs.minute(), 2) + ":" + padded(cs.second(), 2) + "." +
            padded(nanos / 1000000, 3);
      break;
  }
  return out;
}

// Reads exactly `width` digits at text[i...].
bool readDigits(std::string_view text, std::size_t& i, int width, int& value) {
  // Fails when fewer than width characters remain or any of them is not a digit; i may then have
  // moved past some digits, but every caller gives up on false.
  if (i + static_cast<std::size_t>(width) > text.size()) return false;
  value = 0;
  for (int k = 0; k < width; ++k, ++i) {
    if (!isPatternDigit(text[i])) return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

std::optional<TimePattern> parseTimePattern(std::string_view text) {
  static constexpr std::string_view kConversions = "YmdHMSLbBaj";
  TimePattern p;
  std::string literal;
  bool anyConversion = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      literal.push_back(text[i]);
      continue;
    }
    if (i + 1 >= text.size()) return std::nullopt;
    const char c = text[++i];
    if (c == '%') {
      literal.push_back('%');
      continue;
    }
    if (kConversions.find(c) == std::string_view::npos) return std::nullopt;
    // Literal text before a conversion is flushed first, and each conversion becomes its own
    // two-character piece, so formatTime expands pieces in order without rescanning the pattern.
    if (!literal.empty()) p.pieces.push_back(std::move(literal));
    literal.clear();
    p.pieces.push_back(std::string{'%', c});
    anyConversion = true;
  }
  if (!anyConversion) return std::nullopt;
  if (!literal.empty()) p.pieces.push_back(std::move(literal));
  return p;
}

std::string formatTime(TimeInstant t, const TimePattern& pattern, const cctz::time_zone& zone) {
  const cctz::civil_second cs = civilTimeOf(t, zone);
  std::string out;
  for (const std::string& piece : pattern.pieces) {
    // A two-character piece starting with '%' is expanded as a conversion; any other piece is
    // copied as it is.
    if (piece.size() == 2 && piece[0] == '%') {
      appendConversion(out, piece[1], cs, t.nanos);
    } else {
      out += piece;
    }
  }
  return out;
}

std::vector<std::string> conciseTimeLabels(const std::vector<TimeInstant>& ticks, const cctz::time_zone& zone) {
  std::vector<cctz::civil_second> civil;
  civil.reserve(ticks.size());
  // The first pass converts each tick once and keeps the finest level. The second labels each tick
  // at the coarser of its own level and that finest one. Example: 2025 Jan 1, Feb 1 and Feb 15
  // have levels year, month and day; the finest is day, so they read "2025", "Feb", "Feb 15".
  // Empty input gives no labels.
  int finest = kYear;
  for (const TimeInstant& t : ticks) {
    civil.push_back(civilTimeOf(t, zone));
    finest = std::max(finest, levelOf(civil.back(), t.nanos));
  }
  std::vector<std::string> labels;
  labels.reserve(ticks.size());
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    labels.push_back(conciseText(std::min(finest, levelOf(civil[i], ticks[i].nanos)), civil[i], ticks[i].nanos));
  }
  return labels;
}

std::optional<TimeInstant> parseIsoInstant(std::string_view s, const cctz::time_zone& zone) {
  std::size_t i = 0;
  int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  std::int32_t nanos = 0;
  bool haveTime = false;
  // Exactly four digits, so years run from 1 to 9999; parts left out keep their defaults of month
  // 1, day 1 and midnight.
  if (!readDigits(s, i, 4, year) || year < 1) return std::nullopt;
  if (i < s.size() && s[i] == '-') {
    ++i;
    if (!readDigits(s, i, 2, month) || month < 1 || month > 12) return std::nullopt;
    if (i < s.size() && s[i] == '-') {
      ++i;
      if (!readDigits(s, i, 2, day) || day < 1) return std::nullopt;
      // The month length is the difference between the first days of this month and the next:
      // 2024-02 gives 29, so "2024-02-30" fails.
      if (day > cctz::civil_day(cctz::civil_month(year, month) + 1) - cctz::civil_day(cctz::civil_month(year, month))) {
        return std::nullopt;
      }
      if (i < s.size() && (s[i] == 'T' || s[i] == 't' || s[i] == ' ')) {
        ++i;
        haveTime = true;
        if (!readDigits(s, i, 2, hour) || hour > 23 || i >= s.size() || s[i++] != ':') return std::nullopt;
        if (!readDigits(s, i, 2, minute) || minute > 59) return std::nullopt;
        if (i < s.size() && s[i] == ':') {
          ++i;
          if (!readDigits(s, i, 2, second) || second > 59) return std::nullopt;
          if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
            ++i;
            int digits = 0;
            // The first fraction digit is worth 10^8 ns and each following one a tenth of the one
            // before, so ".5" gives 500000000; a tenth digit fails.
            std::int32_t scale = 100000000;
            for (; i < s.size() && isPatternDigit(s[i]); ++i, ++digits) {
              if (digits >= 9) return std::nullopt;
              nanos += (s[i] - '0') * scale;
              scale /= 10;
            }
            if (digits == 0) return std::nullopt;
          }
        }
      }
    }
  }
  const cctz::civil_second cs(year, month, day, hour, minute, second);
  // With nothing after the date or time, the civil time is read in the given zone.
  if (i == s.size()) {
    return TimeInstant{instantOfCivil(cs, zone).seconds, nanos};
  }
  // An explicit offset only after a time of day.
  if (s.size() - i == 1 && (s[i] == 'Z' || s[i] == 'z') && haveTime) {
    // "Z" reads the civil time as UTC and must be the last character.
    return TimeInstant{cctz::convert(cs, cctz::utc_time_zone()).time_since_epoch().count(), nanos};
  }
  if (!haveTime || (s[i] != '+' && s[i] != '-')) return std::nullopt;
  const char sign = s[i++];
  int oh = 0, om = 0;
  if (!readDigits(s, i, 2, oh) || oh > 18) return std::nullopt;
  if (i < s.size() && s[i] == ':') ++i;
  if (!readDigits(s, i, 2, om) || om > 59 || i != s.size()) return std::nullopt;
  // Example: "2025-03-01T12:00+02:00" subtracts 7200 s from 12:00 read as UTC, giving 10:00 UTC.
  // Offset hours go up to 18, the colon is optional, and nothing may follow the minutes.
  const std::int64_t offset = (oh * 3600 + om * 60) * (sign == '-' ? -1 : 1);
  const std::int64_t utc = cctz::convert(cs, cctz::utc_time_zone()).time_since_epoch().count();
  return TimeInstant{utc - offset, nanos};
}

}  // namespace Tarquell
