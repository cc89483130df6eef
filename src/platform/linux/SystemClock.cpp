// The real system clock on Linux: clock_gettime/clock_settime and the tz database.
#include "platform/SystemClock.h"

#include <cerrno>
#include <time.h>

#include "tempix/decode/Calendar.h"

namespace tempix {

namespace {

constexpr std::size_t kMaxZoneName = 32;

// Instants before 1970 fall on the right second.
using calendar::FloorDiv;

std::int64_t RealtimeNowMs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

std::string ZoneName() {
    // tzset picks up a TZ changed since the last call.
    tzset();
    std::string name = tzname[0] != nullptr ? tzname[0] : "";
    if (name.size() > kMaxZoneName) {
        name.resize(kMaxZoneName);
    }
    return name;
}

} // namespace

SYSTEMTIME EpochMsToLocal(std::int64_t ms) {
    const std::int64_t seconds = FloorDiv(ms, 1000);
    const time_t when = static_cast<time_t>(seconds);
    tm local{};
    // localtime_r need not reread TZ by itself.
    tzset();
    if (localtime_r(&when, &local) == nullptr) {
        // Only for instants far outside any calendar the driver shows.
        return EpochMsToUtc(ms);
    }
    SYSTEMTIME t;
    t.Year = static_cast<std::uint16_t>(local.tm_year + 1900);
    t.Month = static_cast<std::uint16_t>(local.tm_mon + 1);
    t.DayOfWeek = static_cast<std::uint16_t>(local.tm_wday);
    t.Day = static_cast<std::uint16_t>(local.tm_mday);
    t.Hour = static_cast<std::uint16_t>(local.tm_hour);
    t.Minute = static_cast<std::uint16_t>(local.tm_min);
    // A leap second shows as 60 in tm; SYSTEMTIME has no room for it.
    t.Second = static_cast<std::uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    t.Milliseconds = static_cast<std::uint16_t>(ms - seconds * 1000);
    return t;
}

std::string LocalZoneName() {
    return ZoneName();
}

SYSTEMTIME LinuxSystemClock::GetSystemTime() {
    return EpochMsToUtc(RealtimeNowMs());
}

bool LinuxSystemClock::SetSystemTime(const SYSTEMTIME& utc) {
    if (!IsValidTime(utc)) {
        errno = EINVAL;
        return false;
    }
    const std::int64_t ms = UtcToEpochMs(utc);
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(FloorDiv(ms, 1000));
    ts.tv_nsec = static_cast<long>(ms - FloorDiv(ms, 1000) * 1000) * 1'000'000L;
    // Refused with EPERM without CAP_SYS_TIME: that is the failed setting.
    return clock_settime(CLOCK_REALTIME, &ts) == 0;
}

SYSTEMTIME LinuxSystemClock::GetLocalTime() {
    return EpochMsToLocal(RealtimeNowMs());
}

std::string LinuxSystemClock::TimeZoneName() {
    return ZoneName();
}

} // namespace tempix
