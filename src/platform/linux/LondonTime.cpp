// UK civil time backend: TZ=Europe/London and localtime_r.
#include "platform/LondonTime.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <sys/stat.h>

namespace tempix {

// Switches the whole process to London time, then turns epoch seconds into UK calendar fields and
// the offset from UTC. The two functions share only the C library's zone state, so this one must
// succeed before UkCivilTimeAt is called: localtime_r need not read TZ itself.
bool UseLondonZone(std::string& error) {
    const char* dir = std::getenv("TZDIR");
    std::string file = (dir != nullptr && *dir != '\0') ? dir : "/usr/share/zoneinfo";
    file += "/Europe/London";
    struct stat st {};
    // Looked up first because tzset reports no error: without the zone file the C library would
    // quietly use UTC, an hour out in summer.
    if (stat(file.c_str(), &st) != 0) {
        error = "time zone Europe/London not found in the tz database (" + file + ": " +
                std::strerror(errno) + "); install the package tzdata";
        return false;
    }
    if (setenv("TZ", "Europe/London", 1) != 0) {
        error = std::string("cannot set TZ: ") + std::strerror(errno);
        return false;
    }
    tzset();
    return true;
}

// Epoch 0, for example, gives 1970-01-01 01:00:00 and an offset of 3600.
TUkCivilTime UkCivilTimeAt(std::int64_t epochSeconds) {
    const auto when = static_cast<time_t>(epochSeconds);
    tm local{};
    TUkCivilTime out;
    // Fails when the year does not fit tm_year; the caller then gets the result as constructed.
    if (localtime_r(&when, &local) == nullptr) {
        return out;
    }
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    out.Local.Year = static_cast<std::uint16_t>(local.tm_year + 1900);
    out.Local.Month = static_cast<std::uint16_t>(local.tm_mon + 1);
    out.Local.DayOfWeek = static_cast<std::uint16_t>(local.tm_wday);
    out.Local.Day = static_cast<std::uint16_t>(local.tm_mday);
    out.Local.Hour = static_cast<std::uint16_t>(local.tm_hour);
    out.Local.Minute = static_cast<std::uint16_t>(local.tm_min);
    out.Local.Second = static_cast<std::uint16_t>(local.tm_sec);
    // tm_gmtoff rather than tm_isdst: the zone's history has years in which
    // the one-hour offset was called standard time.
    out.OffsetSeconds = static_cast<std::int32_t>(local.tm_gmtoff);
    return out;
}

} // namespace tempix
