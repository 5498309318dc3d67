/*
 * Builds the domain and ticks of time axes, whose coordinates are doubles counting nanoseconds
 * since 1970 UTC, limited to the years 1 to 9999. timeDataDomain pads the data extent, applies
 * fixed ends, and in nice tick mode stretches unfixed ends out to calendar step boundaries in the
 * axis time zone. timeTicks and timeListedTicks produce tick instants inside that domain, place
 * them along the axis and label them through labelTimeTicks. Each entry point loads the zone again
 * from the axis spec, and all rely on kSlack to absorb rounding when instants become doubles and
 * back.
 */
#include "resolve/TimeScale.h"

#include <algorithm>
#include <cmath>

#include "resolve/AxisLayout.h"
#include "resolve/ResolveError.h"
#include "resolve/TimeFormat.h"
#include "resolve/TimeZone.h"
#include "spec/Limits.h"
#include "spec/TextNormalize.h"
#include "template/MessageText.h"

namespace Tarquell {

namespace {

constexpr double kNanosPerSecond = 1e9;
constexpr double kNanosPerDay = 86400.0 * kNanosPerSecond;
// 0001-01-01T00:00:00Z and 10000-01-01T00:00:00Z in nanoseconds.
constexpr double kFirstNanos = -62135596800.0 * kNanosPerSecond;
constexpr double kEndNanos = 253402300800.0 * kNanosPerSecond;
// Coordinates are doubles: an instant turned into one and back can move by a rounding step (up
// to 33 microseconds in the year 9999), so boundaries are sought this far beyond the ends and
// then kept by their coordinates.
constexpr double kSlack = 1e5;

cctz::time_zone zoneOf(const AxisSpec& axis, std::string_view axisPath) {
  return loadAxisTimeZone(axis.timeZone, std::string(axisPath) + ".timeZone");
}

// A fixed end: ISO text, or the number as written in seconds.
std::optional<double> fixedEnd(const std::optional<std::string>& text, const std::optional<double>& seconds,
                               const cctz::time_zone& zone, const std::string& keyPath) {
  // Text takes priority over a number when both are given; unreadable text stops resolution, and
  // an end with neither gives nullopt.
  if (text) {
    const auto t = parseIsoInstant(*text, zone);
    if (!t) failResolve("invalid date or time " + quotedForMessage(*text) + " at '" + keyPath + "'");
    return nanosecondsOf(*t);
  }
  if (seconds) {
    const double ns = *seconds * kNanosPerSecond;
    // Written as a negated range test so that a NaN count of seconds fails too.
    if (!(ns >= kFirstNanos && ns < kEndNanos)) {
      failResolve("time axis end lies outside the years 1 to 9999 at '" + keyPath + "'");
    }
    return ns;
  }
  return std::nullopt;
}

// Labels of the ticks in t.instants.
void labelTimeTicks(AxisTicks& t, const AxisSpec& axis, const cctz::time_zone& zone, std::string_view axisPath) {
  const std::string format = trimLower(axis.tickLabelFormat);
  if (format.empty() || format == "auto") {
    t.labels = conciseTimeLabels(t.instants, zone);
    return;
  }
  const auto pattern = parseTimePattern(axis.tickLabelFormat);
  if (!pattern) {
    failResolve("unsupported time label format " + quotedForMessage(axis.tickLabelFormat) + " at '" +
                std::string(axisPath) + ".tickLabelFormat'");
  }
  t.labels.clear();
  t.labels.reserve(t.instants.size());
  for (const TimeInstant& i : t.instants) t.labels.push_back(formatTime(i, *pattern, zone));
}

}  // namespace

AxisDomain timeDataDomain(const AxisSpec& axis, const DataExtent& e, const std::string& axisPath) {
  const cctz::time_zone zone = zoneOf(axis, axisPath);
  const auto fixedMin = fixedEnd(axis.minText, axis.minNumber, zone, axisPath + ".min");
  const auto fixedMax = fixedEnd(axis.maxText, axis.maxNumber, zone, axisPath + ".max");
  // NumPy's NaT is the smallest int64: refused when attached, it can still be written into a held
  // array afterwards.
  if (e.any && e.lo <= -9223372036854775807.0) {
    // Reached when the low end is at or below the int64 minimum seen as a double, which is where
    // NaT values land once converted.
    failResolve("missing instant (NaT) in the data of '" + e.loField + "' at '" + axisPath + "'");
  }
  AxisDomain d;
  d.kind = ScaleKind::time;
  if (e.any) {
    const double span = e.hi - e.lo;
    // Equal ends would give a zero span, which the proportional padding below cannot widen.
    if (span == 0.0) {
      // Equal instants: a day around them.
      d.min = e.lo - kNanosPerDay * 0.5;
      d.max = e.hi + kNanosPerDay * 0.5;
    } else {
      // Padding is a fraction of the span: data over 10 days with a padding of 0.05 gains half a
      // day on each side.
      d.min = e.lo - static_cast<double>(e.loPadding) * span;
      d.max = static_cast<double>(e.hiPadding) * span + e.hi;
    }
  } else {
    // No data: the first day of 2000, or a day from the fixed end.
    d.min = 946684800.0 * kNanosPerSecond;
    d.max = d.min + kNanosPerDay;
    // With one fixed end only, the default day is placed against that end, so the domain becomes
    // exactly one day starting or ending there.
    if (fixedMin && !fixedMax) d.max = *fixedMin + kNanosPerDay;
    if (fixedMax && !fixedMin) d.min = *fixedMax - kNanosPerDay;
  }
  if (fixedMin) d.min = *fixedMin;
  if (fixedMax) d.max = *fixedMax;
  if (d.min > d.max) failResolve("axis min must be <= max at '" + axisPath + "'");
  if (!(d.min >= kFirstNanos && d.max < kEndNanos)) {
    failResolve("time axis range lies outside the years 1 to 9999 at '" + axisPath + "'");
  }
  if (axis.tickMode == TickMode::nice && d.max > d.min) {
    const TimeInstant lo = instantAtOrBefore(d.min + kSlack), hi = instantAtOrBefore(d.max - kSlack);
    if (const auto step = chooseTimeStep(lo, hi, axis.tickCount, zone)) {
      // The min only moves down, to the step boundary at or before lo; lo was read kSlack above
      // min, so a min that sits on a boundary within rounding stays there.
      if (!fixedMin) d.min = std::min(d.min, nanosecondsOf(floorToStep(lo, *step, zone)));
      if (!fixedMax) {
        const TimeInstant top = floorToStep(instantAtOrBefore(d.max + kSlack), *step, zone);
        const double at = nanosecondsOf(top);
        // If the boundary at or before max+kSlack lies within kSlack of max, max already sits on a
        // boundary and is kept, or takes the boundary's coordinate if that is larger; otherwise
        // max moves to the next boundary. With a daily step, a max at 06:00 moves to the next
        // midnight.
        d.max = at >= d.max - kSlack ? std::max(at, d.max) : nanosecondsOf(nextBoundary(top, *step, zone));
      }
    }
  }
  return d;
}

AxisTicks timeTicks(const AxisSpec& axis, const AxisDomain& domain, float length, bool withMinor,
                    std::string_view axisPath) {
  AxisTicks t;
  const cctz::time_zone zone = zoneOf(axis, axisPath);
  // The step from the ends drawn in (a boundary at an end must not count as one beyond it), the
  // boundaries from the ends drawn out.
  const bool wide = domain.max - domain.min > 2.0 * kSlack;
  // Drawing the ends in by kSlack only when the span exceeds twice kSlack keeps innerLo at or
  // before innerHi.
  const TimeInstant innerLo = instantAtOrBefore(wide ? domain.min + kSlack : domain.min);
  const TimeInstant innerHi = instantAtOrBefore(wide ? domain.max - kSlack : domain.max);
  const TimeInstant lo = instantAtOrBefore(domain.min - kSlack), hi = instantAtOrBefore(domain.max + kSlack);
  const auto step = chooseTimeStep(innerLo, innerHi, axis.tickCount, zone);
  if (!step) return t;
  const auto inside = [&](TimeInstant i) {
    const double v = nanosecondsOf(i);
    return v >= domain.min && v <= domain.max;
  };
  // Boundaries are generated from the ends widened by kSlack and then kept or dropped by their
  // coordinates, so one that rounds just outside the domain is removed and one that rounds just
  // inside is kept.
  std::vector<TimeInstant> instants = stepBoundaries(lo, hi, *step, zone);
  std::erase_if(instants, [&](TimeInstant i) { return !inside(i); });
  std::vector<double> values;
  values.reserve(instants.size());
  for (const TimeInstant& i : instants) values.push_back(nanosecondsOf(i));
  if (withMinor && axis.minorTickCount > 0 && instants.size() > 1) {
    // Minor ticks at the finer calendar step that fits the wanted subdivisions, majors left out.
    const std::uint64_t wanted = std::min<std::uint64_t>(
        (instants.size() + 1) * (std::uint64_t{axis.minorTickCount} + 1), kMaxMinorTicks);
    // Example: 5 majors with 4 minor ticks per gap ask the finer step for (5+1)*(4+1)=30 ticks,
    // capped at kMaxMinorTicks.
    const auto fine = chooseTimeStep(innerLo, innerHi, wanted, zone);
    // A fine step equal to the major step yields no minors. binary_search needs instants in
    // ascending order, which erase_if preserves; minor candidates that coincide with a major
    // instant are skipped.
    if (fine && !(*fine == *step)) {
      std::vector<double> minor;
      for (const TimeInstant& m : stepBoundaries(lo, hi, *fine, zone)) {
        if (inside(m) && !std::binary_search(instants.begin(), instants.end(), m)) minor.push_back(nanosecondsOf(m));
      }
      t.minor = tickOffsets(minor, domain, length, axis.invert);
    }
  }
  // t.instants is reversed under invert, as in timeListedTicks, before the labels are made from
  // it.
  std::vector<TimeInstant> ordered = instants;
  if (axis.invert) std::reverse(ordered.begin(), ordered.end());
  placeTickValues(t, std::move(values), domain, length, axis.invert);
  t.instants = std::move(ordered);
  labelTimeTicks(t, axis, zone, axisPath);
  return t;
}

void timeListedTicks(AxisTicks& t, const AxisSpec& axis, const AxisDomain& domain, float length,
                     std::string_view axisPath) {
  const cctz::time_zone zone = zoneOf(axis, axisPath);
  std::vector<TimeInstant> instants;
  instants.reserve(axis.tickValues.size() + axis.tickValueTexts.size());
  // Numbers are seconds, split into whole seconds and a rounded nanosecond fraction. The fraction
  // is capped at 999999999 because rounding can reach a full second, as with 0.9999999999.
  // Out-of-range numbers are dropped silently, while unreadable text stops resolution.
  for (const double seconds : axis.tickValues) {
    const double whole = std::floor(seconds);
    if (!(whole >= kFirstNanos / kNanosPerSecond && whole < kEndNanos / kNanosPerSecond)) continue;
    const auto nanos = static_cast<std::int32_t>(std::min(std::round((seconds - whole) * kNanosPerSecond), 999999999.0));
    instants.push_back({static_cast<std::int64_t>(whole), nanos});
  }
  for (const std::string& text : axis.tickValueTexts) {
    const auto i = parseIsoInstant(text, zone);
    if (!i) {
      failResolve("invalid date or time " + quotedForMessage(text) + " at '" + std::string(axisPath) + ".tickValues'");
    }
    instants.push_back(*i);
  }
  // Sorting and removing equal instants merges the number and text lists, so 0 and
  // "1970-01-01T00:00Z" give a single tick.
  std::sort(instants.begin(), instants.end());
  instants.erase(std::unique(instants.begin(), instants.end()), instants.end());
  std::vector<double> values;
  std::vector<TimeInstant> inside;
  for (const TimeInstant& i : instants) {
    const double v = nanosecondsOf(i);
    // Listed instants outside the domain are dropped rather than clamped.
    if (v >= domain.min && v <= domain.max) {
      values.push_back(v);
      inside.push_back(i);
    }
  }
  if (axis.invert) std::reverse(inside.begin(), inside.end());
  placeTickValues(t, std::move(values), domain, length, axis.invert);
  t.instants = std::move(inside);
  labelTimeTicks(t, axis, zone, axisPath);
}

}  // namespace Tarquell
