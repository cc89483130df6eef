// Time and date arithmetic on SYSTEMTIME: month lengths, weekdays, UK summer time, stepping and distances.
#include "tempix/decode/TimeFkt.h"

#include <array>
#include <cstdlib>
#include <limits>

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

// Days from an arbitrary origin to the given date, on the calendar of DaysInMonth.
// 64-bit so that no pair of 16-bit years can overflow.
std::int64_t DayNumber(const SYSTEMTIME& t) {
    // The days of the months before months 1..13 in a common year: the
    // sums of DaysInMonth, so that each minute's distance to the system
    // time does not walk the months.
    static constexpr std::array<std::int64_t, 13> DaysBefore = {0,   31,  59,  90,  120, 151, 181,
                                                                212, 243, 273, 304, 334, 365};
    const std::int64_t y = static_cast<std::int64_t>(t.Year) - 1;
    std::int64_t n = y * 365 + y / 4 - y / 100 + y / 400;
    if (t.Month >= 1 && t.Month <= DaysBefore.size()) {
        n += DaysBefore[t.Month - 1U];
        if (t.Month > 2 && DaysInMonth(2, t.Year) == 29) {
            ++n;
        }
        return n + t.Day;
    }
    for (std::uint16_t k = 1; k < t.Month; ++k) {
        n += DaysInMonth(k, t.Year);
    }
    return n + t.Day;
}

// Minute of the year of 02:00 on the last Sunday of a 31-day month.
std::int32_t LastSundayTwoAm(std::uint16_t month, std::uint16_t year) {
    SYSTEMTIME t{};
    t.Year = year;
    t.Month = month;
    t.Day = 24; // same weekday as the 31st
    t.Day = static_cast<std::uint16_t>(31 - WeekdayOf(t));
    t.Hour = 2;
    return MinuteOfYear(t);
}

} // namespace

std::uint16_t DaysInMonth(std::uint16_t month, std::uint16_t year) {
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
        return 31;
    case 4: case 6: case 9: case 11:
        return 30;
    case 2: {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    default:
        return 28;
    }
}

std::uint16_t WeekdayOf(const SYSTEMTIME& t) {
    return static_cast<std::uint16_t>(DayNumber(t) % 7);
}

bool SameMinute(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.Year == b.Year && a.Month == b.Month && a.Day == b.Day && a.Hour == b.Hour &&
           a.Minute == b.Minute;
}

std::int8_t AddWrap60(std::uint16_t& field, std::int32_t delta) { return AddWrap(field, delta, 60); }

std::int8_t AddWrap24(std::uint16_t& field, std::int32_t delta) { return AddWrap(field, delta, 24); }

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
    std::int32_t days = 0;
    for (std::uint16_t k = 1; k < t.Month; ++k) {
        days += DaysInMonth(k, t.Year);
    }
    days += static_cast<std::int32_t>(t.Day) - 1;
    return days * 1440 + static_cast<std::int32_t>(t.Hour) * 60 + t.Minute;
}

TSummerBounds SummerBounds(std::int32_t year) {
    const auto y = static_cast<std::uint16_t>(year);
    TSummerBounds b;
    b.Year = year;
    b.Start = LastSundayTwoAm(3, y);
    b.End = LastSundayTwoAm(10, y);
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
