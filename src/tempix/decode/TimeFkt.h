// Time and date arithmetic on SYSTEMTIME: months, weekdays, UK summer time.
#pragma once

#include <cstdint>

#include "platform/SystemTime.h"

namespace tempix {

struct TSummerBounds {
    std::int32_t Year = 0;
    std::int32_t Start = 0; // minute of the year of 02:00 on the last Sunday of March
    std::int32_t End = 0;   // minute of the year of 02:00 on the last Sunday of October
};

std::uint16_t DaysInMonth(std::uint16_t month, std::uint16_t year);
std::uint16_t WeekdayOf(const SYSTEMTIME& t);
bool SameMinute(const SYSTEMTIME& a, const SYSTEMTIME& b);
std::int8_t AddWrap60(std::uint16_t& field, std::int32_t delta);
std::int8_t AddWrap24(std::uint16_t& field, std::int32_t delta);
void NextDay(SYSTEMTIME& t);
void PrevDay(SYSTEMTIME& t);
void AddSeconds(SYSTEMTIME& t, std::int32_t seconds);
std::int32_t MinuteOfYear(const SYSTEMTIME& t);
TSummerBounds SummerBounds(std::int32_t year);
std::uint8_t SummerPhase(std::int32_t minuteOfYear, const TSummerBounds& bounds);
std::uint8_t SummerPhaseOf(const SYSTEMTIME& t);
std::int32_t MinutesBetween(const SYSTEMTIME& a, const SYSTEMTIME& b);

} // namespace tempix
