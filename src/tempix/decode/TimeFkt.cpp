// Time and date arithmetic on SYSTEMTIME: month lengths, weekdays, UK summer time, stepping and distances.
#include "tempix/decode/TimeFkt.h"

#include <cstdlib>
#include <limits>

#include "tempix/decode/Calendar.h"

namespace tempix {

namespace {

// Adds delta to a field that wraps at `limit`; the result is the carry.
std::int8_t AddWrap(std::uint16_t& field, std::int32_t delta, std::int32_t limit) {
    std::int32_t sum = static_cast<std::int32_t>(field) + delta;
    std::int8_t carry = 0;
    if (delta >= 0) {
        if (sum >= limit) {
            sum -= limit;
            carry = 1;
        }
    } else if (sum < 0) {
        sum += limit;
        carry = -1;
    }
    field = static_cast<std::uint16_t>(sum);
    return carry;
}

// Days of the year before the first of a month on the calendar of
// DaysInMonth, where month 0 has none before it and every month above 12
// has 28 days.
std::int32_t DaysBefore(std::uint16_t month, std::uint16_t year) {
    if (month == 0) {
        return 0;
    }
    if (month <= 12) {
        return calendar::DaysBeforeMonth(year, month);
    }
    return calendar::DaysInYear(year) + 28 * (static_cast<std::int32_t>(month) - 13);
}

// Days since 1970-01-01 of the given date, on the calendar of DaysInMonth.
// 64-bit so that no pair of 16-bit years can overflow.
std::int64_t DayNumber(const SYSTEMTIME& t) {
    if (t.Month >= 1 && t.Month <= 12) {
        return calendar::DaysFromCivil(t.Year, t.Month, t.Day);
    }
    return calendar::DaysFromCivil(t.Year, 1, 1) + DaysBefore(t.Month, t.Year) + t.Day - 1;
}

} // namespace

std::uint16_t DaysInMonth(std::uint16_t month, std::uint16_t year) {
    // Month 0 and the months above 12 have 28 days.
    return month >= 1 && month <= 12 ? static_cast<std::uint16_t>(calendar::DaysInMonth(year, month)) : 28;
}

std::uint16_t WeekdayOf(const SYSTEMTIME& t) {
    return static_cast<std::uint16_t>(calendar::WeekdayOf(DayNumber(t)));
}

bool SameMinute(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.Year == b.Year && a.Month == b.Month && a.Day == b.Day && a.Hour == b.Hour &&
           a.Minute == b.Minute;
}

std::int8_t AddWrap60(std::uint16_t& field, std::int32_t delta) {
    return AddWrap(field, delta, 60);
}

std::int8_t AddWrap24(std::uint16_t& field, std::int32_t delta) {
    return AddWrap(field, delta, 24);
}

void NextDay(SYSTEMTIME& t) {
    if (t.Day < DaysInMonth(t.Month, t.Year)) {
        ++t.Day;
        return;
    }
    t.Day = 1;
    if (t.Month < 12) {
        ++t.Month;
    } else {
        t.Month = 1;
        ++t.Year;
    }
}

void PrevDay(SYSTEMTIME& t) {
    if (t.Day > 1) {
        --t.Day;
        return;
    }
    if (t.Month > 1) {
        --t.Month;
        t.Day = DaysInMonth(t.Month, t.Year);
    } else {
        --t.Year;
        t.Month = 12;
        t.Day = 31;
    }
}

void AddSeconds(SYSTEMTIME& t, std::int32_t seconds) {
    // C++ division truncates toward zero and the remainder takes the dividend's sign,
    // which is what the carry chain expects.
    std::int32_t c = AddWrap60(t.Second, seconds % 60);
    const std::int32_t m = seconds / 60 + c;
    c = AddWrap60(t.Minute, m % 60);
    const std::int32_t h = m / 60 + c;
    c = AddWrap24(t.Hour, h % 24);
    std::int32_t d = h / 24 + c;
    for (; d > 0; --d) {
        NextDay(t);
    }
    for (; d < 0; ++d) {
        PrevDay(t);
    }
}

std::int32_t MinuteOfYear(const SYSTEMTIME& t) {
    const std::int32_t days = DaysBefore(t.Month, t.Year) + static_cast<std::int32_t>(t.Day) - 1;
    return days * 1440 + static_cast<std::int32_t>(t.Hour) * 60 + t.Minute;
}

TSummerBounds SummerBounds(std::int32_t year) {
    const auto y = static_cast<std::uint16_t>(year);
    // The bounds count the minutes of the year on the clock in summer time:
    // both changes, at 01:00 UTC, are at 02:00 BST on their last Sunday.
    const calendar::TSummerWindow w = calendar::UkSummerWindow(y);
    const std::int64_t yearStart = calendar::DaysFromCivil(y, 1, 1) * calendar::kMinutesPerDay;
    TSummerBounds b;
    b.Year = year;
    b.Start = static_cast<std::int32_t>(w.Start + calendar::kSummerOffsetMinutes - yearStart);
    b.End = static_cast<std::int32_t>(w.End + calendar::kSummerOffsetMinutes - yearStart);
    return b;
}

std::uint8_t SummerPhase(std::int32_t minuteOfYear, const TSummerBounds& bounds) {
    const std::int32_t m = minuteOfYear;
    if (m < bounds.Start - 60 || m >= bounds.End) {
        return 0;
    }
    if (m >= bounds.Start && m < bounds.End - 60) {
        return 1;
    }
    if (m >= bounds.Start - 60 && m < bounds.Start) {
        return 2;
    }
    return 3;
}

std::uint8_t SummerPhaseOf(const SYSTEMTIME& t) {
    return SummerPhase(MinuteOfYear(t), SummerBounds(t.Year));
}

std::int32_t MinutesBetween(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    const auto minutes = [](const SYSTEMTIME& t) {
        return DayNumber(t) * 1440 + static_cast<std::int64_t>(t.Hour) * 60 + t.Minute;
    };
    const std::int64_t diff = std::llabs(minutes(b) - minutes(a));
    // Far-apart clocks only need to read as "too far"; never overflow the result.
    constexpr std::int64_t maxResult = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(diff > maxResult ? maxResult : diff);
}

} // namespace tempix
