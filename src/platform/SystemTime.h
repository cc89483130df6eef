// The platform's time record: eight unsigned 16-bit fields, in this order.
#pragma once

#include <cstdint>

namespace tempix {

// A calendar time. DayOfWeek is 0 for Sunday. System-clock values are UTC.
struct SYSTEMTIME {
    std::uint16_t Year = 0;
    std::uint16_t Month = 0;
    std::uint16_t DayOfWeek = 0;
    std::uint16_t Day = 0;
    std::uint16_t Hour = 0;
    std::uint16_t Minute = 0;
    std::uint16_t Second = 0;
    std::uint16_t Milliseconds = 0;

    friend bool operator==(const SYSTEMTIME&, const SYSTEMTIME&) = default;
};

} // namespace tempix
