#pragma once
// Time zones of time axes: "UTC", a fixed offset such as "+05:30", or a name of the zone
// database ("Europe/Berlin"), looked up inside the database folder only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <cctz/time_zone.h>

namespace Tarquell {

// The folder holding the zone database; the system's /usr/share/zoneinfo unless set (the Python
// package points it at the tzdata package's files on machines without one). Empty resets.
void setTimeZoneFolder(std::string folder);
std::string timeZoneFolder();

// Seconds east of UTC for "+hh:mm", "-hh:mm", "+hhmm", "+hh" (up to 18 hours), else empty.
std::optional<std::int32_t> fixedOffsetSeconds(std::string_view name);

// Whether a zone name may be looked up in the folder: letters, digits and "_+-" in parts
// separated by single "/", no part "." or "..", not absolute.
bool isSafeZoneName(std::string_view name);

// Throws the resolve error "unknown time zone '<name>' at '<path>'" (also for names refused as
// paths) or "time zone file of '<name>' is damaged at '<path>'".
cctz::time_zone loadAxisTimeZone(std::string_view name, std::string_view path);

}  // namespace Tarquell
