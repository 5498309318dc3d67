#pragma once
// Calendar steps of time axes. The step table, finest first:
//   1, 2, 5, 10, 20, 50, 100, 200, 500 milliseconds; 1, 5, 15, 30 seconds; 1, 5, 15, 30 minutes;
//   1, 3, 6, 12 hours; 1, 2 days; 1 week; 1, 3 months; 1 year; then 2, 5, 10, 20, 50 ... 10000 years.
// The rule: an axis takes the smallest step of the table whose boundaries enclosing the domain
// (the last boundary at or before its start to the first at or after its end) are at most the
// wanted number of intervals apart; when none is, the largest step. Boundaries are civil times in
// the axis' zone: multiples of the step within the next larger unit (hours 0, 6, 12, 18 of a day;
// days 1, 3, 5 ... of a month; January and April ... of a year), Mondays for weeks, and years
// divisible by the step. A civil time skipped by a daylight-saving change stands for the instant
// of the change; a repeated one for its first occurrence.
#include <cstdint>
#include <optional>
#include <vector>

#include <cctz/civil_time.h>
#include <cctz/time_zone.h>

#include "resolve/TimeInstant.h"

namespace Tarquell {

// A civil time of the zone as an instant (see above for skipped and repeated times), and back.
TimeInstant instantOfCivil(const cctz::civil_second& cs, const cctz::time_zone& zone);
cctz::civil_second civilTimeOf(TimeInstant t, const cctz::time_zone& zone);

enum class TimeUnit : std::uint8_t { millisecond, second, minute, hour, day, week, month, year };

struct TimeStep {
  TimeUnit unit = TimeUnit::day;
  std::int64_t count = 1;
  friend bool operator==(const TimeStep&, const TimeStep&) = default;
};

// The table above, finest first.
const std::vector<TimeStep>& timeStepTable();

// The last boundary of the step at or before t, and the first after a boundary b.
TimeInstant floorToStep(TimeInstant t, TimeStep step, const cctz::time_zone& zone);
TimeInstant nextBoundary(TimeInstant b, TimeStep step, const cctz::time_zone& zone);

// The step the rule above picks for [lo, hi]; empty when maxIntervals is 0 or lo > hi.
std::optional<TimeStep> chooseTimeStep(TimeInstant lo, TimeInstant hi, std::uint64_t maxIntervals,
                                       const cctz::time_zone& zone);

// The boundaries of the step inside [lo, hi], ascending.
std::vector<TimeInstant> stepBoundaries(TimeInstant lo, TimeInstant hi, TimeStep step, const cctz::time_zone& zone);

}  // namespace Tarquell
