// Minute-frame decoding: the 43 MSF data bits into UK civil time and UTC.
#pragma once

#include <array>
#include <cstdint>

#include "platform/SystemTime.h"
#include "tempix/decode/HdlEmp.h"

namespace tempix {

// Decodes the register into UtcTime, LocalTime and Summer and lowers
// Quality by the number of errors found (not below 0).
void DecodeMinute(const std::array<std::uint8_t, 7>& bits, TMinuteRec& minute);
// True when b is exactly one minute after a, day of week included.
bool IsNextMinute(const SYSTEMTIME& a, const SYSTEMTIME& b);

} // namespace tempix
