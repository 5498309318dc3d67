// Civil dates, zones, calendar steps and labels of time axes, as tables of cases.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "../ExpectThrow.h"
#include "resolve/TimeFormat.h"
#include "resolve/TimeSteps.h"
#include "resolve/TimeZone.h"

using namespace Tarquell;

namespace {

// Shared UTC zone, the default for both helpers below, so instants are read and shown in UTC
// unless a case names another zone.
const cctz::time_zone kUtc = cctz::utc_time_zone();

// Turns a refused text into a thrown runtime_error naming it, so a mistyped table entry fails its
// test loudly instead of dereferencing an empty optional.
TimeInstant at(const char* iso, const cctz::time_zone& zone = kUtc) {
  const auto t = parseIsoInstant(iso, zone);
  if (!t) throw std::runtime_error(std::string("bad test instant ") + iso);
  return *t;
}

// Formats to whole seconds with no zone suffix, so fractions of a second and the offset never
// show; tests that need nanoseconds read the instant directly.
std::string show(TimeInstant t, const cctz::time_zone& zone = kUtc, const char* pattern = "%Y-%m-%dT%H:%M:%S") {
  return formatTime(t, *parseTimePattern(pattern), zone);
}


}  // namespace

// Each text is read in UTC and must land on its exact count of seconds from 1970-01-01, negative
// before it. The cases cover leap days in 4, 1600 and 2000, the day after the non-leap 28 February
// in 1900 and 2100, one second before the epoch (-1), and 2038-01-19T03:14:08Z, which is 2^31
// seconds and so lies past any 32-bit signed count.
TEST(CivilDates, SecondsSince1970AcrossTheCalendar) {
  struct Case {
    const char* iso;
    std::int64_t seconds;
  };
  const Case cases[] = {
      {"0001-01-01", -62135596800},          {"0004-02-29", -62035891200},
      {"1600-02-29T12:00:00Z", -11670955200}, {"1900-03-01", -2203891200},
      {"1969-12-31T23:59:59Z", -1},           {"1970-01-01", 0},
      {"2000-02-29", 951782400},              {"2038-01-19T03:14:08Z", 2147483648},
      {"2100-03-01", 4107542400},             {"9999-12-31T23:59:59Z", 253402300799},
  };
  for (const Case& c : cases) {
    const TimeInstant t = at(c.iso);
    // The seconds must match exactly; the next check compares only the first ten characters, the
    // date, because show prints the time of day even when the text gave none.
    EXPECT_EQ(t.seconds, c.seconds) << c.iso;
    // And back to the same civil fields.
    EXPECT_EQ(show(t).substr(0, std::string(c.iso).substr(0, 10).size()), std::string(c.iso).substr(0, 10)) << c.iso;
  }
}

// Missing fields take their lowest value ("2025" is 1 January at midnight). An explicit offset or
// Z overrides the axis zone, and text without one is read as civil time there: Berlin is UTC+1 on
// 1 March, so 12:00 becomes 11:00Z. Refused texts include 29 February in non-leap years, month 13,
// hour 24, minute 60, offset +19:00, Z after a bare date, trailing text, a dot with no digits, ten
// fraction digits, years 0 and 10000, the compact form and empty text.
TEST(CivilDates, IsoTextIsReadOrRefused) {
  // The second argument is the location quoted in error messages, as the refusal tests below show.
  const cctz::time_zone berlin = loadAxisTimeZone("Europe/Berlin", "p");
  struct Case {
    const char* text;
    std::optional<const char*> utc;  // the instant in UTC, empty when refused
    const cctz::time_zone* zone;
  };
  // 02:30 on 2025-03-30 does not exist in Berlin, where clocks jump from 02:00 to 03:00; the case
  // expects 01:00Z, the instant of the change, which is 03:00 local.
  const Case cases[] = {
      {"2025", "2025-01-01T00:00:00", &kUtc},
      {"2025-03", "2025-03-01T00:00:00", &kUtc},
      {"2025-03-01 12:30", "2025-03-01T12:30:00", &kUtc},
      {"2025-03-01T12:00:00+05:30", "2025-03-01T06:30:00", &kUtc},
      {"2025-03-01T12:00:00-0800", "2025-03-01T20:00:00", &kUtc},
      {"2025-03-01T12:00:00Z", "2025-03-01T12:00:00", &berlin},
      {"2025-03-01T12:00:00", "2025-03-01T11:00:00", &berlin},  // civil time of the axis zone
      {"2025-03-30T02:30", "2025-03-30T01:00:00", &berlin},     // skipped: the change itself
      {"2024-02-29", "2024-02-29T00:00:00", &kUtc},
      {"2023-02-29", {}, &kUtc},
      {"1900-02-29", {}, &kUtc},
      {"2025-13-01", {}, &kUtc},
      {"2025-03-01T24:00", {}, &kUtc},
      {"2025-03-01T12:60", {}, &kUtc},
      {"2025-03-01T12:00:00+19:00", {}, &kUtc},
      {"2025-03-01Z", {}, &kUtc},
      {"2025-03-01T12:00Zjunk", {}, &kUtc},
      {"2025-03-01T12:00:00.", {}, &kUtc},
      {"2025-03-01T12:00:00.1234567890", {}, &kUtc},
      {"0000-01-01", {}, &kUtc},
      {"10000-01-01", {}, &kUtc},
      {"20250301", {}, &kUtc},
      {"nan", {}, &kUtc},
      {"", {}, &kUtc},
  };
  for (const Case& c : cases) {
    // The case's zone matters only for texts without an offset.
    const auto t = parseIsoInstant(c.text, *c.zone);
    if (!c.utc) {
      EXPECT_FALSE(t.has_value()) << c.text;
      continue;
    }
    ASSERT_TRUE(t.has_value()) << c.text;
    // The result is shown in UTC whatever zone it was read in, so Berlin cases list UTC text.
    EXPECT_EQ(show(*t), *c.utc) << c.text;
  }
  // A fraction is kept as nanoseconds: .25 gives 250000000.
  EXPECT_EQ(at("2025-03-01T12:00:00.25Z").nanos, 250000000);
}

// Fixed offsets load from names such as +05:30 or -0800. In Berlin the jump forward happens at
// 01:00Z, so 00:59:59Z is 01:59:59 but 01:00:00Z is 03:00:00; in autumn 01:00Z falls back from
// 02:59:59 to 02:00:00, so that local hour repeats. Lord Howe Island moves by only half an hour:
// 15:00Z shows 01:30, not 02:00.
TEST(TimeZones, OffsetsAndDaylightSavingChanges) {
  struct Case {
    const char* zone;
    const char* utc;
    const char* local;
  };
  const Case cases[] = {
      {"UTC", "2025-06-01T12:00:00Z", "2025-06-01T12:00:00"},
      {"+05:30", "2025-01-01T00:00:00Z", "2025-01-01T05:30:00"},
      {"-0800", "2025-01-01T00:00:00Z", "2024-12-31T16:00:00"},
      {"Europe/Berlin", "2025-03-30T00:59:59Z", "2025-03-30T01:59:59"},
      {"Europe/Berlin", "2025-03-30T01:00:00Z", "2025-03-30T03:00:00"},
      {"Europe/Berlin", "2025-10-26T00:59:59Z", "2025-10-26T02:59:59"},
      {"Europe/Berlin", "2025-10-26T01:00:00Z", "2025-10-26T02:00:00"},
      {"Australia/Lord_Howe", "2025-04-05T14:59:59Z", "2025-04-06T01:59:59"},
      {"Australia/Lord_Howe", "2025-04-05T15:00:00Z", "2025-04-06T01:30:00"},
      {"Australia/Lord_Howe", "2025-10-04T15:30:00Z", "2025-10-05T02:30:00"},
  };
  for (const Case& c : cases) {
    const cctz::time_zone zone = loadAxisTimeZone(c.zone, "p");
    EXPECT_EQ(show(at(c.utc), zone), c.local) << c.zone << " " << c.utc;
  }
}

// Every name here gets the same message, quoting the name and the location: unknown regions, paths
// that climb, start at the root, contain empty or dot segments or a trailing slash, an empty name,
// an offset past the allowed range and a name with a space.
TEST(TimeZones, NamesOutsideTheDatabaseAreRefused) {
  for (const char* name : {"Mars/Olympus", "../../etc/passwd", "/etc/localtime", "Europe/../Europe/Berlin",
                           "Europe//Berlin", "Europe/Berlin/", ".", "", "+25:00", "Europe/Ber lin"}) {
    expectRuntimeError([&] { loadAxisTimeZone(name, "panels[0].xAxis.timeZone"); },
                       "resolvePlotIR: unknown time zone '" + std::string(name) + "' at 'panels[0].xAxis.timeZone'");
  }
}

// Builds a folder of zone files, points zone lookup at it, and expects unreadable files to be
// refused as damaged while an intact copy of the Berlin file loads and gives summer time, UTC+2
// (00:00Z shows 02:00).
TEST(TimeZones, DamagedZoneFilesAreRefused) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tarquell-zone-test";
  std::filesystem::create_directories(folder / "Bad");
  // Reads the system's Berlin file; the size assertion makes sure that keeping 60 bytes really
  // cuts it short.
  std::ifstream berlin("/usr/share/zoneinfo/Europe/Berlin", std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(berlin)), std::istreambuf_iterator<char>());
  ASSERT_GT(whole.size(), 100u);
  std::ofstream(folder / "Bad" / "Garbage", std::ios::binary) << "not a zone file at all";
  std::ofstream(folder / "Bad" / "Truncated", std::ios::binary) << whole.substr(0, 60);
  std::ofstream(folder / "Bad" / "Whole", std::ios::binary) << whole;
  // The folder stays in force for the later loadAxisTimeZone calls, which is why it is set again
  // before the folder is removed.
  setTimeZoneFolder(folder.string());
  for (const char* name : {"Bad/Garbage", "Bad/Truncated"}) {
    expectRuntimeError([&] { loadAxisTimeZone(name, "p"); },
                       "resolvePlotIR: time zone file of '" + std::string(name) + "' is damaged at 'p'");
  }
  // The folder set is the only one read: the system's zones are not found in it.
  EXPECT_EQ(show(at("2025-07-01T00:00:00Z"), loadAxisTimeZone("Bad/Whole", "p")), "2025-07-01T02:00:00");
  expectRuntimeError([&] { loadAxisTimeZone("Europe/Berlin", "p"); },
                     "resolvePlotIR: unknown time zone 'Europe/Berlin' at 'p'");
  // The folder setting outlives this test, so it is replaced before the temporary folder is
  // deleted.
  setTimeZoneFolder("");
  std::filesystem::remove_all(folder);
}

// chooseTimeStep picks the finest step from its table that splits the span into at most the wanted
// number of intervals. A one-second span with 5 intervals takes 200 ms (exactly 5), but with 1
// interval it takes 1 second; one day into 24 takes 1 hour. In the off-boundary case, from .001 to
// .011, a 2 ms step would run from boundary 0 to boundary 12, six intervals, so 5 ms (0 to 15,
// three intervals) is chosen.
TEST(TimeSteps, SmallestTableStepWithinTheWantedIntervals) {
  struct Case {
    const char* lo;
    const char* hi;
    std::uint32_t intervals;
    TimeStep step;
  };
  using U = TimeUnit;
  const Case cases[] = {
      {"2025-01-01T00:00:00Z", "2025-01-01T00:00:00.010Z", 5, {U::millisecond, 2}},
      {"2025-01-01T00:00:00Z", "2025-01-01T00:00:01Z", 5, {U::millisecond, 200}},
      {"2025-01-01T00:00:00Z", "2025-01-01T00:00:01Z", 1, {U::second, 1}},
      {"2025-01-01T00:00:00Z", "2025-01-01T00:01:00Z", 5, {U::second, 15}},
      {"2025-01-01T00:00:00Z", "2025-01-01T01:00:00Z", 5, {U::minute, 15}},
      {"2025-01-01T00:00:00Z", "2025-01-02T00:00:00Z", 5, {U::hour, 6}},
      {"2025-01-01T00:00:00Z", "2025-01-02T00:00:00Z", 24, {U::hour, 1}},
      {"2025-01-01", "2025-01-08", 5, {U::day, 2}},
      {"2025-01-01", "2025-01-31", 5, {U::week, 1}},
      {"2025-01-01", "2025-06-01", 5, {U::month, 1}},
      {"2025-01-01", "2026-01-01", 5, {U::month, 3}},
      {"2023-01-01", "2026-01-01", 5, {U::year, 1}},
      {"2025-01-01", "2035-01-01", 5, {U::year, 5}},
      {"2025-01-01", "2525-01-01", 5, {U::year, 200}},
      {"0001-01-01", "9999-12-31", 5, {U::year, 2000}},
      {"0001-01-01", "9999-12-31", 1, {U::year, 10000}},
      // Start and end off the boundaries: the enclosing boundaries count.
      {"2025-01-01T00:00:00.001Z", "2025-01-01T00:00:00.011Z", 5, {U::millisecond, 5}},
  };
  for (const Case& c : cases) {
    const auto step = chooseTimeStep(at(c.lo), at(c.hi), c.intervals, kUtc);
    ASSERT_TRUE(step.has_value()) << c.lo << " " << c.hi;
    EXPECT_EQ(static_cast<int>(step->unit), static_cast<int>(c.step.unit)) << c.lo << " " << c.hi;
    EXPECT_EQ(step->count, c.step.count) << c.lo << " " << c.hi;
  }
  // Zero wanted intervals gives no step at all.
  EXPECT_FALSE(chooseTimeStep(at("2025"), at("2026"), 0, kUtc).has_value());
  // A zero span takes the finest step.
  EXPECT_EQ(chooseTimeStep(at("2025"), at("2025"), 5, kUtc)->count, 1);
}

// Boundaries are multiples of the step in the zone's civil calendar, from the first at or after lo
// up to hi inclusive. The 3-hour case gives local 00:00, 03:00 and 06:00, which are only two hours
// apart in elapsed time across the spring change. Day steps restart on the first of each month (31
// January, then 1 February), weeks start on Mondays, and months group from January.
TEST(TimeSteps, BoundariesFollowTheZoneCalendar) {
  const cctz::time_zone berlin = loadAxisTimeZone("Europe/Berlin", "p");
  const cctz::time_zone lordHowe = loadAxisTimeZone("Australia/Lord_Howe", "p");
  struct Case {
    const cctz::time_zone* zone;
    const char* lo;
    const char* hi;
    TimeStep step;
    std::vector<const char*> local;  // the boundaries in the zone's civil time
  };
  using U = TimeUnit;
  const Case cases[] = {
      // 02:00 does not exist on the day clocks go forward, and comes twice when they go back.
      {&berlin, "2025-03-30T00:00:00Z", "2025-03-30T03:00:00Z", {U::hour, 1},
       {"2025-03-30T01:00:00", "2025-03-30T03:00:00", "2025-03-30T04:00:00", "2025-03-30T05:00:00"}},
      {&berlin, "2025-10-25T23:00:00Z", "2025-10-26T02:00:00Z", {U::hour, 1},
       {"2025-10-26T01:00:00", "2025-10-26T02:00:00", "2025-10-26T02:00:00", "2025-10-26T03:00:00"}},
      {&berlin, "2025-10-26T00:15:00Z", "2025-10-26T01:45:00Z", {U::minute, 30},
       {"2025-10-26T02:30:00", "2025-10-26T02:00:00", "2025-10-26T02:30:00"}},
      {&berlin, "2025-03-29T22:00:00Z", "2025-03-30T05:00:00Z", {U::hour, 3},
       {"2025-03-30T00:00:00", "2025-03-30T03:00:00", "2025-03-30T06:00:00"}},
      {&berlin, "2025-03-29", "2025-04-01", {U::day, 1},
       {"2025-03-29T00:00:00", "2025-03-30T00:00:00", "2025-03-31T00:00:00", "2025-04-01T00:00:00"}},
      // Half an hour repeats on Lord Howe Island: 01:30 to 02:00 comes twice, 02:00 once.
      {&lordHowe, "2025-04-05T12:00:00Z", "2025-04-05T16:00:00Z", {U::hour, 1},
       {"2025-04-05T23:00:00", "2025-04-06T00:00:00", "2025-04-06T01:00:00", "2025-04-06T02:00:00"}},
      {&kUtc, "2025-01-27", "2025-02-06", {U::day, 2},
       {"2025-01-27T00:00:00", "2025-01-29T00:00:00", "2025-01-31T00:00:00", "2025-02-01T00:00:00",
        "2025-02-03T00:00:00", "2025-02-05T00:00:00"}},
      {&kUtc, "2025-01-01", "2025-01-20", {U::week, 1},
       {"2025-01-06T00:00:00", "2025-01-13T00:00:00", "2025-01-20T00:00:00"}},
      {&kUtc, "2024-11-15", "2025-08-01", {U::month, 3},
       {"2025-01-01T00:00:00", "2025-04-01T00:00:00", "2025-07-01T00:00:00"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    // Both ends are read in the case's zone, so a bare date means local midnight.
    for (const TimeInstant& b : stepBoundaries(at(c.lo, *c.zone), at(c.hi, *c.zone), c.step, *c.zone)) {
      got.push_back(show(b, *c.zone));
    }
    EXPECT_EQ(got, std::vector<std::string>(c.local.begin(), c.local.end())) << c.lo;
  }
}

// Each label shows the finest unit that varies, but a tick that starts a larger unit shows that
// unit instead: 1 March reads "Mar", 1 January 2026 reads "2026", and midnight reads the day.
// Whole minutes drop their seconds ("12:00"), milliseconds show three digits, and no ticks give no
// labels.
TEST(TimeLabels, ConciseLabelsShowTheFinestVaryingUnit) {
  struct Case {
    std::vector<const char*> ticks;
    std::vector<const char*> labels;
  };
  const Case cases[] = {
      {{"2025-01-01", "2025-02-01", "2025-03-01"}, {"2025", "Feb", "Mar"}},
      {{"2024-01-01", "2025-01-01", "2026-01-01"}, {"2024", "2025", "2026"}},
      {{"2025-03-03T00:00Z", "2025-03-03T06:00Z", "2025-03-03T12:00Z", "2025-03-04T00:00Z"},
       {"Mar 3", "06:00", "12:00", "Mar 4"}},
      {{"2025-02-27", "2025-02-28", "2025-03-01", "2025-03-02"}, {"Feb 27", "Feb 28", "Mar", "Mar 2"}},
      {{"2025-12-31", "2026-01-01", "2026-01-02"}, {"Dec 31", "2026", "Jan 2"}},
      {{"2025-03-03T12:00:00Z", "2025-03-03T12:00:15Z", "2025-03-03T12:00:30Z"}, {"12:00", "12:00:15", "12:00:30"}},
      {{"2025-03-03T12:00:00Z", "2025-03-03T12:00:00.250Z", "2025-03-03T12:00:00.500Z"},
       {"12:00", "12:00:00.250", "12:00:00.500"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    std::vector<TimeInstant> ticks;
    for (const char* t : c.ticks) ticks.push_back(at(t));
    const std::vector<std::string> labels = conciseTimeLabels(ticks, kUtc);
    EXPECT_EQ(labels, std::vector<std::string>(c.labels.begin(), c.labels.end()));
  }
}

// Patterns use strftime-like fields plus %L for milliseconds, and 1 March is day 060 (31 + 28 +
// 1). Refused patterns include an unknown field, a lone trailing %, text with no field, %% alone,
// and printf-style precision or flags.
TEST(TimeLabels, PatternsAreFormattedByTheEngine) {
  struct Case {
    const char* pattern;
    std::optional<const char*> text;  // of 2025-03-01T09:05:07.042Z; empty when refused
  };
  const Case cases[] = {
      {"%Y-%m-%d %H:%M:%S.%L", "2025-03-01 09:05:07.042"},
      {"%a %d %b %Y", "Sat 01 Mar 2025"},
      {"%B, day %j", "March, day 060"},
      {"%Y%%", "2025%"},
      {"%q", {}},
      {"%Y %", {}},
      {"plain text", {}},
      {"%%", {}},
      {"%.2f", {}},
      {"%-d", {}},
  };
  for (const Case& c : cases) {
    const auto pattern = parseTimePattern(c.pattern);
    if (!c.text) {
      EXPECT_FALSE(pattern.has_value()) << c.pattern;
      continue;
    }
    ASSERT_TRUE(pattern.has_value()) << c.pattern;
    EXPECT_EQ(formatTime(at("2025-03-01T09:05:07.042Z"), *pattern, kUtc), *c.text) << c.pattern;
  }
  // Years before 1000 keep four digits.
  EXPECT_EQ(show(at("0042-07-04")), "0042-07-04T00:00:00");
}
