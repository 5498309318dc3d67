#pragma once
// Instants of time axes, reaching beyond the years a 64-bit count of nanoseconds holds.
#include <compare>
#include <cstdint>

namespace Tarquell {

// Whole seconds since 1970-01-01 UTC and the nanoseconds past them (0..999999999).
struct TimeInstant {
  std::int64_t seconds = 0;
  std::int32_t nanos = 0;
  friend bool operator==(const TimeInstant&, const TimeInstant&) = default;
  friend auto operator<=>(const TimeInstant&, const TimeInstant&) = default;
};

// The instant at or before a number of nanoseconds (a time axis' coordinate).
TimeInstant instantAtOrBefore(double nanoseconds);
// The instant nearest to a number of nanoseconds, to the millisecond.
TimeInstant instantNearest(double nanoseconds);
// The coordinate of an instant.
double nanosecondsOf(TimeInstant t);

}  // namespace Tarquell
