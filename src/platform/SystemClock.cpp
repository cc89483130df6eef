// The simulated system clock and the UTC calendar conversions every clock shares.
#include "platform/SystemClock.h"

#include "platform/TickClock.h"
#include "tempix/decode/Calendar.h"

namespace tempix {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

using calendar::FloorDiv;

} // namespace

bool IsValidTime(const SYSTEMTIME& t) {
    return t.Month >= 1 && t.Month <= 12 && t.Day >= 1 && t.Day <= calendar::DaysInMonth(t.Year, t.Month) &&
           t.Hour < 24 && t.Minute < 60 && t.Second < 60 && t.Milliseconds < 1000;
}

std::int64_t UtcToEpochMs(const SYSTEMTIME& utc) {
    const std::int64_t days = calendar::DaysFromCivil(utc.Year, utc.Month, utc.Day);
    return days * kMsPerDay +
           ((static_cast<std::int64_t>(utc.Hour) * 60 + utc.Minute) * 60 + utc.Second) * 1000 +
           utc.Milliseconds;
}

SYSTEMTIME EpochMsToUtc(std::int64_t ms) {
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

SimulatedSystemClock::SimulatedSystemClock(TickClock& ticks, std::int64_t utcStartMs)
    : ticks_(ticks), baseMs_(utcStartMs), baseTick_(ticks.GetTickCount()) {}

std::int64_t SimulatedSystemClock::NowMs() {
    // Advance by the signed 32-bit tick difference at every reading, so the
    // clock runs on past a tick wrap and for longer than 2^31 ms in all.
    const std::uint32_t now = ticks_.GetTickCount();
    baseMs_ += TickDiff(now, baseTick_);
    baseTick_ = now;
    return baseMs_;
}

SYSTEMTIME SimulatedSystemClock::GetSystemTime() {
    return EpochMsToUtc(NowMs());
}

bool SimulatedSystemClock::SetSystemTime(const SYSTEMTIME& utc) {
    ++setCount_;
    if (refuse_ || !IsValidTime(utc)) {
        return false;
    }
    baseMs_ = UtcToEpochMs(utc);
    baseTick_ = ticks_.GetTickCount();
    lastSet_ = utc;
    return true;
}

SYSTEMTIME SimulatedSystemClock::GetLocalTime() {
    return EpochMsToLocal(NowMs());
}

std::string SimulatedSystemClock::TimeZoneName() {
    return LocalZoneName();
}

} // namespace tempix
