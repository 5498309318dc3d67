/*
 * Turns an axis' zone name into a cctz time zone: "UTC" or "Z" give UTC, a signed
 * hours-and-minutes text gives a fixed offset, and any other name must pass the name check and be
 * a regular file in the database folder, which cctz then reads. The folder is one process-wide
 * setting guarded by a mutex, and each load reads it once. Every refusal goes through failResolve
 * with the axis path in its message.
 */
#include "resolve/TimeZone.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "resolve/ResolveError.h"
#include "template/MessageText.h"

namespace Tarquell {

namespace {

std::mutex folderMutex;
// A function-local static, so the setting exists before its first use; read or write it only while
// holding folderMutex.
std::string& folderSetting() {
  static std::string folder;
  return folder;
}

bool isZoneDigit(char c) { return c >= '0' && c <= '9'; }

bool isNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isZoneDigit(c) || c == '_' || c == '+' || c == '-';
}

// Callers check both characters are digits first; no bounds are checked here.
int twoDigits(std::string_view s, std::size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); }

}  // namespace

void setTimeZoneFolder(std::string folder) {
  const std::lock_guard lock(folderMutex);
  folderSetting() = std::move(folder);
}

std::string timeZoneFolder() {
  const std::lock_guard lock(folderMutex);
  return folderSetting().empty() ? std::string("/usr/share/zoneinfo") : folderSetting();
}

std::optional<std::int32_t> fixedOffsetSeconds(std::string_view s) {
  // A sign and at least two digits, else no offset.
  if (s.size() < 3 || (s[0] != '+' && s[0] != '-')) return std::nullopt;
  const std::string_view body = s.substr(1);
  int hours = 0, minutes = 0;
  const auto digits = [&](std::size_t at) { return isZoneDigit(body[at]) && isZoneDigit(body[at + 1]); };
  if (body.size() == 2 && digits(0)) {
    hours = twoDigits(body, 0);
  } else if (body.size() == 4 && digits(0) && digits(2)) {
    hours = twoDigits(body, 0);
    minutes = twoDigits(body, 2);
  } else if (body.size() == 5 && digits(0) && body[2] == ':' && digits(3)) {
    hours = twoDigits(body, 0);
    minutes = twoDigits(body, 3);
  } else {
    return std::nullopt;
  }
  // For "+05:30": (5 * 60 + 30) * 60 = 19800 seconds; "+18:01" and "+07:60" are refused.
  if (hours > 18 || minutes > 59 || (hours == 18 && minutes > 0)) return std::nullopt;
  const std::int32_t seconds = (hours * 60 + minutes) * 60;
  return s[0] == '-' ? -seconds : seconds;
}

bool isSafeZoneName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name.front() == '/' || name.back() == '/') return false;
  std::size_t partStart = 0;
  // Runs one past the end so that the last part is checked as well.
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '/') {
      const std::string_view part = name.substr(partStart, i - partStart);
      if (part.empty() || part == "." || part == "..") return false;
      partStart = i + 1;
    } else if (!isNameChar(name[i])) {
      return false;
    }
  }
  return true;
}

cctz::time_zone loadAxisTimeZone(std::string_view name, std::string_view path) {
  const std::string at = " at '" + std::string(path) + "'";
  if (name == "UTC" || name == "Z") return cctz::utc_time_zone();
  // Offset texts start with a sign, which the name check refuses, so they are tried first.
  if (const auto offset = fixedOffsetSeconds(name)) return cctz::fixed_time_zone(std::chrono::seconds(*offset));
  if (!isSafeZoneName(name)) failResolve("unknown time zone " + quotedForMessage(name) + at);
  // The zone is read from a path we build inside the folder, so no name reaches outside it.
  const std::filesystem::path file = std::filesystem::path(timeZoneFolder()) / std::string(name);
  std::error_code error;
  // The error_code overload reports a missing or unreadable file as false instead of throwing.
  if (!std::filesystem::is_regular_file(file, error)) failResolve("unknown time zone " + quotedForMessage(name) + at);
  cctz::time_zone zone;
  if (!cctz::load_time_zone(std::filesystem::absolute(file, error).string(), &zone)) {
    failResolve("time zone file of " + quotedForMessage(name) + " is damaged" + at);
  }
  return zone;
}

}  // namespace Tarquell
