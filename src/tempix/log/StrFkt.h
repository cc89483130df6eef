// Date and time texts, and the string cutting of the command line.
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
std::string CutText(std::string& source, std::uint8_t start, std::uint8_t count);
std::string ExtractField(std::string& s, char startChar, char endChar);

} // namespace tempix
