// Date and time texts: times and dates in the chosen formats, with the month names.
#pragma once

#include <cstdint>
#include <string>

#include "platform/SystemTime.h"

namespace tempix {

std::string FormatTime(const SYSTEMTIME& t, std::uint8_t format);
std::string FormatDate(const SYSTEMTIME& t, std::uint8_t format);
std::string TwoDigit(std::uint8_t n);
std::string YearText(std::int32_t year, bool twoDigit);
std::string MonthName(std::uint8_t month);

} // namespace tempix
