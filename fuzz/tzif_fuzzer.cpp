// libFuzzer target over zone files: loading one as a time axis' zone, then calendar steps,
// boundaries and labels in it over a few spans.
//
// Input: the bytes of one TZif file. They are written into a zone folder of this process under a
// new name for every input, since loaded zones are kept by name for the life of the process (a
// long run grows by one small entry per input). Every documented failure is a std::exception;
// anything else (crash, sanitizer report, hang, runaway memory) is a finding.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "resolve/TimeFormat.h"
#include "resolve/TimeSteps.h"
#include "resolve/TimeZone.h"

namespace {

using namespace Tarquell;

const std::filesystem::path& zoneFolder() {
  static const std::filesystem::path folder = [] {
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string dir = (base / "tarquell-tzif-fuzz-XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(zoneFolder(), ignored);
    });
    setTimeZoneFolder(dir);
    return std::filesystem::path(dir);
  }();
  return folder;
}

void exercise(const cctz::time_zone& zone) {
  static constexpr const char* kSpans[][2] = {
      {"1900-01-01", "2100-01-01"}, {"2025-01-01", "2026-01-01"}, {"2025-03-25", "2025-04-05"},
      {"2025-10-26T00:00:00Z", "2025-10-26T04:00:00Z"}, {"1970-01-01T00:00:00Z", "1970-01-01T00:00:01Z"}};
  for (const auto& span : kSpans) {
    const auto lo = parseIsoInstant(span[0], zone), hi = parseIsoInstant(span[1], zone);
    if (!lo || !hi || *hi < *lo) continue;
    for (const std::uint32_t intervals : {1u, 6u, 40u}) {
      const auto step = chooseTimeStep(*lo, *hi, intervals, zone);
      if (!step) continue;
      const std::vector<TimeInstant> ticks = stepBoundaries(*lo, *hi, *step, zone);
      if (ticks.size() > 4 * std::size_t{intervals} + 8) std::abort();  // the rule bounds the ticks
      for (std::size_t i = 1; i < ticks.size(); ++i) {
        if (!(ticks[i - 1] < ticks[i])) std::abort();  // ticks ascend strictly
      }
      conciseTimeLabels(ticks, zone);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::uint64_t counter = 0;
  const std::string name = "Fuzz/Z" + std::to_string(counter++);
  std::error_code ec;
  std::filesystem::create_directories(zoneFolder() / "Fuzz", ec);
  const std::filesystem::path file = zoneFolder() / name;
  if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  try {
    exercise(loadAxisTimeZone(name, "fuzz"));
  } catch (const std::exception&) {
    // Documented refusals: a damaged zone file.
  }
  std::filesystem::remove(file, ec);
  return 0;
}
