// Calendar times for tests, written as numbers in reading order.
#pragma once

#include <cstdint>

#include "platform/SystemTime.h"

namespace tempix::test {

inline SYSTEMTIME MakeTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                           int ms = 0, int dayOfWeek = 0) {
    SYSTEMTIME t;
    t.Year = static_cast<std::uint16_t>(year);
    t.Month = static_cast<std::uint16_t>(month);
    t.DayOfWeek = static_cast<std::uint16_t>(dayOfWeek);
    t.Day = static_cast<std::uint16_t>(day);
    t.Hour = static_cast<std::uint16_t>(hour);
    t.Minute = static_cast<std::uint16_t>(minute);
    t.Second = static_cast<std::uint16_t>(second);
    t.Milliseconds = static_cast<std::uint16_t>(ms);
    return t;
}

} // namespace tempix::test
