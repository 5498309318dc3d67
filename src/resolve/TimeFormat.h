#pragma once
// Text of time axes: tick label patterns ("%Y-%m-%d", "%b %d", "%H:%M:%S.%L"), the concise
// "auto" labels, and ISO 8601 instants in templates. Everything is formatted and parsed here, in
// English, never by the C library, so labels read the same on every machine.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <cctz/time_zone.h>

#include "resolve/TimeSteps.h"

namespace Tarquell {

struct TimePattern {
  // Literal text, with each conversion stored as '%' followed by its letter ("%%" as "%").
  std::vector<std::string> pieces;
};

// Conversions: %Y year, %m month 01-12, %d day 01-31, %H hour 00-23, %M minute, %S second,
// %L milliseconds 000-999, %b "Jan", %B "January", %a "Mon", %j day of the year 001-366, %%.
// Empty for any other conversion, a lone '%' at the end, or no conversion at all.
std::optional<TimePattern> parseTimePattern(std::string_view text);
std::string formatTime(TimeInstant t, const TimePattern& pattern, const cctz::time_zone& zone);

// Concise labels: each tick shows the finest unit that varies across the ticks (year, month,
// day, hour:minute, second, millisecond), and a tick on a boundary of a coarser unit shows that
// coarser unit instead: "2025" on January 1st, "Feb" on the 1st of a month, "Mar 3" at midnight.
std::vector<std::string> conciseTimeLabels(const std::vector<TimeInstant>& ticks, const cctz::time_zone& zone);

// "2025", "2025-03", "2025-03-01", "2025-03-01T12:00", "2025-03-01T12:00:00", fractions of a
// second up to nanoseconds, a space in place of the 'T', then an optional "Z" or "+hh:mm"/"-hh:mm";
// without an offset the civil time is read in `zone`. Years 1 to 9999. Empty for anything else.
std::optional<TimeInstant> parseIsoInstant(std::string_view text, const cctz::time_zone& zone);

}  // namespace Tarquell
