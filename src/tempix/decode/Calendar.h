// The one calendar: leap years, month lengths, day numbers and back, weekdays, last Sundays, UK summer time.
#pragma once

// The proleptic Gregorian calendar counted in days since 1970-01-01, for
// every year an int64 holds a day of, before the epoch as well as after.
// Everything is constexpr and in this header alone: the decoders run it
// for every minute of a replay, and the platform layer's clock uses it
// without linking the core.

#include <cstdint>

namespace tempix::calendar {

inline constexpr std::int64_t kMinutesPerDay = 1440;

// A date: month 1..12, day 1..31.
struct TDate {
    std::int64_t Year = 1970;
    int Month = 1;
    int Day = 1;
};

// Division rounding toward minus infinity, so that days and minutes before
// the epoch fall on the right day (b > 0).
constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return a % b < 0 ? q - 1 : q;
}

constexpr bool IsLeapYear(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

constexpr int DaysInYear(std::int64_t year) {
    return IsLeapYear(year) ? 366 : 365;
}

// Month 1..12.
constexpr int DaysInMonth(std::int64_t year, int month) {
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a date, month 1..12. The day counts on from the
// first of the month as it is given (day 0 is the last of the month before),
// so a day of the year can be added to January.
//
// The year is counted from March, so that February, the one month whose
// length varies, comes last: the days before a month are then
// (153 * m + 2) / 5 for m = 0 (March) .. 11 (February), and a year's
// leap day is the last day of its counting year.
constexpr std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
    const std::int64_t y = month <= 2 ? year - 1 : year;
    const std::int64_t era = FloorDiv(y, 400);
    const std::int64_t yearOfEra = y - era * 400;               // 0..399
    const std::int64_t m = month > 2 ? month - 3 : month + 9;   // 0..11
    const std::int64_t dayOfYear = (153 * m + 2) / 5 + day - 1; // from 1 March
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146'097 + dayOfEra - 719'468; // 1970-01-01 is day 719'468 from 0000-03-01
}

// The date of a day since 1970-01-01: the inverse of DaysFromCivil.
constexpr TDate CivilFromDays(std::int64_t days) {
    const std::int64_t z = days + 719'468;
    const std::int64_t era = FloorDiv(z, 146'097);
    const std::int64_t dayOfEra = z - era * 146'097; // 0..146096
    // The last day of each 4-, 100- and 400-year block is the one that
    // would run over into the next year.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1'460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365; // 0..399
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t m = (5 * dayOfYear + 2) / 153; // 0 March .. 11 February
    TDate date;
    date.Day = static_cast<int>(dayOfYear - (153 * m + 2) / 5 + 1);
    date.Month = static_cast<int>(m < 10 ? m + 3 : m - 9);
    date.Year = yearOfEra + era * 400 + (date.Month <= 2 ? 1 : 0);
    return date;
}

// Days of the year before the first of a month (1..12).
constexpr int DaysBeforeMonth(std::int64_t year, int month) {
    return static_cast<int>(DaysFromCivil(year, month, 1) - DaysFromCivil(year, 1, 1));
}

// Day of the week of a day since 1970-01-01: 0 Sunday .. 6 Saturday.
constexpr int WeekdayOf(std::int64_t days) {
    return static_cast<int>(days + 4 - FloorDiv(days + 4, 7) * 7); // 1970-01-01 was a Thursday
}

// The day of the month (1..12) of its last Sunday.
constexpr int LastSunday(std::int64_t year, int month) {
    const int last = DaysInMonth(year, month);
    return last - WeekdayOf(DaysFromCivil(year, month, last));
}

// UK summer time (BST, one hour ahead of UTC) of a year: from 01:00 UTC on
// the last Sunday of March to 01:00 UTC on the last Sunday of October, in
// minutes since 1970-01-01 00:00 UTC. On the clock the hour from 01:00
// GMT is skipped in March and the hour from 01:00 GMT is kept twice in
// October; both changes are at 02:00 in summer time.
inline constexpr int kSummerChangeMinuteUtc = 60;
inline constexpr int kSummerOffsetMinutes = 60;

struct TSummerWindow {
    std::int64_t Start = 0; // the first minute of summer time
    std::int64_t End = 0;   // the first minute after it
};

constexpr TSummerWindow UkSummerWindow(std::int64_t year) {
    TSummerWindow w;
    w.Start = DaysFromCivil(year, 3, LastSunday(year, 3)) * kMinutesPerDay + kSummerChangeMinuteUtc;
    w.End = DaysFromCivil(year, 10, LastSunday(year, 10)) * kMinutesPerDay + kSummerChangeMinuteUtc;
    return w;
}

} // namespace tempix::calendar
