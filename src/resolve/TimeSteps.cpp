#include "resolve/TimeSteps.h"

#include <cmath>
#include <limits>

#include <cctz/civil_time.h>

namespace Tarquell {

namespace {

constexpr std::int64_t kNanosInSecond = 1000000000;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
std::int64_t floorTo(std::int64_t a, std::int64_t step) { return floorDiv(a, step) * step; }

// Seconds a step nominally lasts, to skip steps far too fine before counting exactly.
double nominalSeconds(TimeStep s) {
  static constexpr double kUnit[] = {0.001, 1.0, 60.0, 3600.0, 86400.0, 604800.0, 2629746.0, 31556952.0};
  return kUnit[static_cast<int>(s.unit)] * static_cast<double>(s.count);
}


// The civil boundary at or before a civil time.
cctz::civil_second floorCivil(const cctz::civil_second& cs, TimeStep step) {
  const std::int64_t n = step.count;
  switch (step.unit) {
    case TimeUnit::second:
      return cctz::civil_second(cs.year(), cs.month(), cs.day(), cs.hour(), cs.minute(), floorTo(cs.second(), n));
    case TimeUnit::minute:
      return cctz::civil_second(cs.year(), cs.month(), cs.day(), cs.hour(), floorTo(cs.minute(), n), 0);
    case TimeUnit::hour:
      return cctz::civil_second(cs.year(), cs.month(), cs.day(), floorTo(cs.hour(), n), 0, 0);
    case TimeUnit::day:
      return cctz::civil_second(cctz::civil_day(cs.year(), cs.month(), static_cast<int>(floorTo(cs.day() - 1, n) + 1)));
    case TimeUnit::week: {
      const cctz::civil_day day(cs);
      return cctz::civil_second(cctz::prev_weekday(day + 1, cctz::weekday::monday));
    }
    case TimeUnit::month:
      return cctz::civil_second(cctz::civil_month(cs.year(), static_cast<int>(floorTo(cs.month() - 1, n) + 1)));
    default:
      return cctz::civil_second(cctz::civil_year(floorTo(cs.year(), n)));
  }
}

cctz::civil_second nextCivil(const cctz::civil_second& b, TimeStep step) {
  const std::int64_t n = step.count;
  switch (step.unit) {
    case TimeUnit::second: return b + n;
    case TimeUnit::minute: return cctz::civil_second(cctz::civil_minute(b) + n);
    case TimeUnit::hour: return cctz::civil_second(cctz::civil_hour(b) + n);
    case TimeUnit::day: {
      // Days restart at the 1st of each month.
      const cctz::civil_day next = cctz::civil_day(b) + n;
      const cctz::civil_month month(b);
      return cctz::civil_month(next) == month ? cctz::civil_second(next) : cctz::civil_second(month + 1);
    }
    case TimeUnit::week: return cctz::civil_second(cctz::civil_day(b) + 7 * n);
    case TimeUnit::month: return cctz::civil_second(cctz::civil_month(b) + n);
    default: return cctz::civil_second(cctz::civil_year(b) + n);
  }
}

// The instants a civil time names: one, two when clocks went back over it, and the change itself
// when they jumped over it.
int occurrencesOf(const cctz::civil_second& cs, const cctz::time_zone& zone, TimeInstant (&out)[2]) {
  const cctz::time_zone::civil_lookup found = zone.lookup(cs);
  switch (found.kind) {
    case cctz::time_zone::civil_lookup::REPEATED:
      out[0] = {found.pre.time_since_epoch().count(), 0};
      out[1] = {found.post.time_since_epoch().count(), 0};
      return 2;
    case cctz::time_zone::civil_lookup::SKIPPED: out[0] = {found.trans.time_since_epoch().count(), 0}; return 1;
    default: out[0] = {found.pre.time_since_epoch().count(), 0}; return 1;
  }
}

std::int64_t fixedSeconds(TimeStep s) {
  switch (s.unit) {
    case TimeUnit::second: return s.count;
    case TimeUnit::minute: return 60 * s.count;
    case TimeUnit::hour: return 3600 * s.count;
    default: return 0;
  }
}

}  // namespace

TimeInstant instantOfCivil(const cctz::civil_second& cs, const cctz::time_zone& zone) {
  const cctz::time_zone::civil_lookup found = zone.lookup(cs);
  const auto tp = found.kind == cctz::time_zone::civil_lookup::SKIPPED ? found.trans : found.pre;
  return {tp.time_since_epoch().count(), 0};
}

cctz::civil_second civilTimeOf(TimeInstant t, const cctz::time_zone& zone) {
  return zone.lookup(cctz::time_point<cctz::seconds>(cctz::seconds(t.seconds))).cs;
}

TimeInstant instantAtOrBefore(double ns) {
  const double s = std::floor(ns / 1e9);
  double rest = ns - s * 1e9;
  auto seconds = static_cast<std::int64_t>(s);
  auto nanos = static_cast<std::int64_t>(std::floor(rest));
  if (nanos >= kNanosInSecond) {
    ++seconds;
    nanos -= kNanosInSecond;
  }
  if (nanos < 0) nanos = 0;
  return {seconds, static_cast<std::int32_t>(nanos)};
}

TimeInstant instantNearest(double ns) {
  const TimeInstant t = instantAtOrBefore(ns + 500000.0);
  return {t.seconds, t.nanos - t.nanos % 1000000};
}

double nanosecondsOf(TimeInstant t) { return static_cast<double>(t.seconds) * 1e9 + static_cast<double>(t.nanos); }

const std::vector<TimeStep>& timeStepTable() {
  static const std::vector<TimeStep> table = [] {
    std::vector<TimeStep> t;
    for (const std::int64_t ms : {1, 2, 5, 10, 20, 50, 100, 200, 500}) t.push_back({TimeUnit::millisecond, ms});
    for (const std::int64_t s : {1, 5, 15, 30}) t.push_back({TimeUnit::second, s});
    for (const std::int64_t m : {1, 5, 15, 30}) t.push_back({TimeUnit::minute, m});
    for (const std::int64_t h : {1, 3, 6, 12}) t.push_back({TimeUnit::hour, h});
    t.push_back({TimeUnit::day, 1});
    t.push_back({TimeUnit::day, 2});
    t.push_back({TimeUnit::week, 1});
    t.push_back({TimeUnit::month, 1});
    t.push_back({TimeUnit::month, 3});
    for (const std::int64_t y : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000}) {
      t.push_back({TimeUnit::year, y});
    }
    return t;
  }();
  return table;
}

TimeInstant floorToStep(TimeInstant t, TimeStep step, const cctz::time_zone& zone) {
  if (step.unit == TimeUnit::millisecond) {
    // Zone offsets are whole seconds: sub-second boundaries are the same everywhere.
    return {t.seconds, static_cast<std::int32_t>(floorTo(t.nanos, step.count * 1000000))};
  }
  TimeInstant found[2];
  const int n = occurrencesOf(floorCivil(civilTimeOf(t, zone), step), zone, found);
  // The later occurrence of a repeated civil time, when t is past it.
  if (n == 2 && found[1] <= t) return found[1];
  TimeInstant b = found[0];
  // A boundary moved by a daylight-saving change can land after t: take the one before it.
  while (b > t) {
    const cctz::civil_second earlier = floorCivil(civilTimeOf({b.seconds - 1, 0}, zone), step);
    b = instantOfCivil(earlier, zone);
  }
  return b;
}

TimeInstant nextBoundary(TimeInstant b, TimeStep step, const cctz::time_zone& zone) {
  if (step.unit == TimeUnit::millisecond) {
    const std::int64_t nanos = b.nanos + step.count * 1000000;
    return nanos >= kNanosInSecond ? TimeInstant{b.seconds + 1, 0} : TimeInstant{b.seconds, static_cast<std::int32_t>(nanos)};
  }
  if (const std::int64_t seconds = fixedSeconds(step)) {
    // Steps of a day or less go on in elapsed time and then back to the boundary in the zone's
    // calendar, so that an hour repeated when clocks go back is ticked twice and a shift of half
    // an hour finds the next whole hour.
    const TimeInstant probe{b.seconds + seconds, 0};
    TimeInstant found[2];
    const int n = occurrencesOf(floorCivil(civilTimeOf(probe, zone), step), zone, found);
    for (int i = 0; i < n; ++i) {
      if (b < found[i] && found[i] <= probe) return found[i];
    }
  }
  cctz::civil_second c = nextCivil(floorCivil(civilTimeOf(b, zone), step), step);
  TimeInstant next = instantOfCivil(c, zone);
  // A skipped civil time can map onto b itself (its change instant): step on until it moves.
  for (int guard = 0; next <= b && guard < 8; ++guard) {
    c = nextCivil(c, step);
    next = instantOfCivil(c, zone);
  }
  if (next <= b) next = {b.seconds + 1, 0};
  return next;
}

std::optional<TimeStep> chooseTimeStep(TimeInstant lo, TimeInstant hi, std::uint64_t maxIntervals,
                                       const cctz::time_zone& zone) {
  if (maxIntervals == 0 || lo > hi) return std::nullopt;
  const double span = static_cast<double>(hi.seconds - lo.seconds) + (hi.nanos - lo.nanos) * 1e-9;
  const auto& table = timeStepTable();
  for (const TimeStep& step : table) {
    // Months and daylight-saving days differ from their nominal length by a few percent at most.
    if (span / nominalSeconds(step) > static_cast<double>(maxIntervals) * 1.1 + 2.0) continue;
    TimeInstant b = floorToStep(lo, step, zone);
    std::uint64_t intervals = 0;
    while (b < hi && intervals <= maxIntervals) {
      b = nextBoundary(b, step, zone);
      ++intervals;
    }
    if (intervals <= maxIntervals) return step;
  }
  return table.back();
}

std::vector<TimeInstant> stepBoundaries(TimeInstant lo, TimeInstant hi, TimeStep step, const cctz::time_zone& zone) {
  std::vector<TimeInstant> out;
  TimeInstant b = floorToStep(lo, step, zone);
  while (b < lo) b = nextBoundary(b, step, zone);
  while (b <= hi) {
    out.push_back(b);
    b = nextBoundary(b, step, zone);
  }
  return out;
}

}  // namespace Tarquell
