// System clock backends (real and simulated) and the UTC calendar conversions they share.
#include "platform/SystemClock.h"

#include <cerrno>
#include <time.h>

#include "platform/TickClock.h"
#include "tempix/decode/Calendar.h"

namespace tempix {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr std::size_t kMaxZoneName = 32;

using calendar::FloorDiv;

std::int64_t RealtimeNowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

std::string LocalZoneName()
{
    // tzset picks up a TZ changed since the last call.
    tzset();
    std::string name = tzname[0] != nullptr ? tzname[0] : "";
    if (name.size() > kMaxZoneName) {
        name.resize(kMaxZoneName);
    }
    return name;
}

} // namespace

bool IsValidTime(const SYSTEMTIME& t)
{
    return t.Month >= 1 && t.Month <= 12 && t.Day >= 1 &&
           t.Day <= calendar::DaysInMonth(t.Year, t.Month) && t.Hour < 24 && t.Minute < 60 &&
           t.Second < 60 && t.Milliseconds < 1000;
}

std::int64_t UtcToEpochMs(const SYSTEMTIME& utc)
{
    const std::int64_t days = calendar::DaysFromCivil(utc.Year, utc.Month, utc.Day);
    return days * kMsPerDay +
           ((static_cast<std::int64_t>(utc.Hour) * 60 + utc.Minute) * 60 + utc.Second) * 1000 +
           utc.Milliseconds;
}

SYSTEMTIME EpochMsToUtc(std::int64_t ms)
{
    const std::int64_t days = FloorDiv(ms, kMsPerDay);
    std::int64_t msOfDay = ms - days * kMsPerDay;
    const calendar::TDate date = calendar::CivilFromDays(days);

    SYSTEMTIME t;
    t.Year = static_cast<std::uint16_t>(date.Year);
    t.Month = static_cast<std::uint16_t>(date.Month);
    t.Day = static_cast<std::uint16_t>(date.Day);
    t.DayOfWeek = static_cast<std::uint16_t>(calendar::WeekdayOf(days));
    t.Milliseconds = static_cast<std::uint16_t>(msOfDay % 1000);
    msOfDay /= 1000;
    t.Second = static_cast<std::uint16_t>(msOfDay % 60);
    msOfDay /= 60;
    t.Minute = static_cast<std::uint16_t>(msOfDay % 60);
    t.Hour = static_cast<std::uint16_t>(msOfDay / 60);
    return t;
}

SYSTEMTIME EpochMsToLocal(std::int64_t ms)
{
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

SYSTEMTIME LinuxSystemClock::GetSystemTime()
{
    return EpochMsToUtc(RealtimeNowMs());
}

bool LinuxSystemClock::SetSystemTime(const SYSTEMTIME& utc)
{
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

SYSTEMTIME LinuxSystemClock::GetLocalTime()
{
    return EpochMsToLocal(RealtimeNowMs());
}

std::string LinuxSystemClock::TimeZoneName()
{
    return LocalZoneName();
}

SimulatedSystemClock::SimulatedSystemClock(TickClock& ticks, std::int64_t utcStartMs)
    : ticks_(ticks), baseMs_(utcStartMs), baseTick_(ticks.GetTickCount())
{
}

std::int64_t SimulatedSystemClock::NowMs()
{
    // Advance by the signed 32-bit tick difference at every reading, so the
    // clock runs on past a tick wrap and for longer than 2^31 ms in all.
    const std::uint32_t now = ticks_.GetTickCount();
    baseMs_ += TickDiff(now, baseTick_);
    baseTick_ = now;
    return baseMs_;
}

SYSTEMTIME SimulatedSystemClock::GetSystemTime()
{
    return EpochMsToUtc(NowMs());
}

bool SimulatedSystemClock::SetSystemTime(const SYSTEMTIME& utc)
{
    ++setCount_;
    if (refuse_ || !IsValidTime(utc)) {
        return false;
    }
    baseMs_ = UtcToEpochMs(utc);
    baseTick_ = ticks_.GetTickCount();
    lastSet_ = utc;
    return true;
}

SYSTEMTIME SimulatedSystemClock::GetLocalTime()
{
    return EpochMsToLocal(NowMs());
}

std::string SimulatedSystemClock::TimeZoneName()
{
    return LocalZoneName();
}

} // namespace tempix
