// The simulated system clock and the UTC calendar conversions every clock shares.
#include "platform/SystemClock.h"

#include "platform/TickClock.h"

namespace tempix {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
// Days from 0001-01-01 to 1970-01-01 in the proleptic Gregorian calendar.
constexpr std::int64_t kDaysToEpoch = 719'162;
constexpr std::int64_t kDaysPer400Years = 146'097;

// Division rounding toward minus infinity, so that instants before 1970
// fall on the right day and second.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

bool IsLeapYear(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(std::int64_t year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days before the first of each month in a common year, and the year's
// length after them.
constexpr int kDaysBeforeMonth[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

// Days since 1970-01-01 of a calendar date (month 1..12, day 1..31), done
// by arithmetic so that the process's time zone plays no part.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
    const std::int64_t y = year - 1;
    const std::int64_t daysBeforeYear = y * 365 + FloorDiv(y, 4) - FloorDiv(y, 100) + FloorDiv(y, 400);
    std::int64_t dayOfYear = kDaysBeforeMonth[month - 1] + (day - 1);
    if (month > 2 && IsLeapYear(year)) {
        ++dayOfYear;
    }
    return daysBeforeYear + dayOfYear - kDaysToEpoch;
}

struct CivilDate {
    std::int64_t Year;
    int Month;
    int Day;
};

// The inverse of DaysFromCivil: walk 400-, 100-, 4- and 1-year blocks.
CivilDate CivilFromDays(std::int64_t days) {
    const std::int64_t fromYear1 = days + kDaysToEpoch;
    const std::int64_t cycles = FloorDiv(fromYear1, kDaysPer400Years);
    std::int64_t rest = fromYear1 - cycles * kDaysPer400Years; // 0..146096

    // The last century of a cycle and the last year of a four-year block
    // are one day longer; the caps keep their final day inside them.
    std::int64_t centuries = rest / 36'524;
    if (centuries > 3) {
        centuries = 3;
    }
    rest -= centuries * 36'524;
    const std::int64_t quads = rest / 1'461;
    rest -= quads * 1'461;
    std::int64_t years = rest / 365;
    if (years > 3) {
        years = 3;
    }
    rest -= years * 365;

    CivilDate date{};
    date.Year = 1 + cycles * 400 + centuries * 100 + quads * 4 + years;
    // The month from the days before each month: no month has more than 31
    // days, so rest / 32 is the month before or the one, and a step or two
    // up finds it (the simulated clock reads a date every minute of a fast
    // replay). In a leap year the days from the 29th of February (day 59)
    // on are looked up one earlier, in the common year: the 29th then
    // falls on the 28th and is moved back.
    const int dayOfYear = static_cast<int>(rest); // 0..365
    const int leapDay = dayOfYear >= 59 && IsLeapYear(date.Year) ? 1 : 0;
    const int common = dayOfYear - leapDay;
    int month = common / 32 + 1;
    while (common >= kDaysBeforeMonth[month]) {
        ++month;
    }
    date.Month = month;
    date.Day = common - kDaysBeforeMonth[month - 1] + 1 + (month == 2 ? leapDay : 0);
    return date;
}

} // namespace

bool IsValidTime(const SYSTEMTIME& t) {
    return t.Month >= 1 && t.Month <= 12 && t.Day >= 1 && t.Day <= DaysInMonth(t.Year, t.Month) &&
           t.Hour < 24 && t.Minute < 60 && t.Second < 60 && t.Milliseconds < 1000;
}

std::int64_t UtcToEpochMs(const SYSTEMTIME& utc) {
    const std::int64_t days = DaysFromCivil(utc.Year, utc.Month, utc.Day);
    return days * kMsPerDay +
           ((static_cast<std::int64_t>(utc.Hour) * 60 + utc.Minute) * 60 + utc.Second) * 1000 +
           utc.Milliseconds;
}

SYSTEMTIME EpochMsToUtc(std::int64_t ms) {
    const std::int64_t days = FloorDiv(ms, kMsPerDay);
    std::int64_t msOfDay = ms - days * kMsPerDay;
    const CivilDate date = CivilFromDays(days);

    SYSTEMTIME t;
    t.Year = static_cast<std::uint16_t>(date.Year);
    t.Month = static_cast<std::uint16_t>(date.Month);
    t.Day = static_cast<std::uint16_t>(date.Day);
    // 1970-01-01 was a Thursday.
    t.DayOfWeek = static_cast<std::uint16_t>(days - FloorDiv(days + 4, 7) * 7 + 4);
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
