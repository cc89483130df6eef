// The robust decoder's time code: UTC minute numbers, UK civil time and the pulse shape of every second.
#pragma once

#include <array>
#include <cstdint>

#include "platform/SystemTime.h"

namespace tempix {

// Minutes since 2000-01-01 00:00 UTC; every candidate time is one of these.
using TMinuteNo = std::int64_t;

// What the carrier does in one second, as far as the receiver can tell.
enum class TShape : std::uint8_t {
    Marker,    // 500 ms off: second 0
    Short,     // 100 ms: A 0, B 0
    Long,      // 200 ms: A 1, B 0
    Double,    // 100 off, 100 on, 100 off: A 0, B 1
    ExtraLong, // 300 ms: A 1, B 1
    Unknown,   // a second whose bits no candidate fixes (DUT1 in 1..16)
};
inline constexpr std::size_t kPulseShapes = 5; // Marker..ExtraLong

struct TCivilMinute {
    int Year = 2000;
    int Month = 1;
    int Day = 1;
    int DayOfWeek = 6; // 0 Sunday
    int Hour = 0;
    int Minute = 0;
};

// Days since 2000-01-01 of a civil date, and back.
std::int64_t DayNoOf(int year, int month, int day);
TCivilMinute CivilOf(TMinuteNo minute);
TMinuteNo MinuteNoOf(const TCivilMinute& t);
TMinuteNo MinuteNoOf(const SYSTEMTIME& utc);
SYSTEMTIME SystemTimeOf(TMinuteNo utc);

// British Summer Time at a UTC minute: from 01:00 UTC on the last Sunday of
// March to 01:00 UTC on the last Sunday of October.
bool UkSummerAt(TMinuteNo utc);

// The UK's civil time at a UTC minute: one hour ahead in summer time.
TCivilMinute UkLocalOf(TMinuteNo utc);

// The shapes of the 60 seconds of the frame that describes the minute
// starting at utc (the frame sent in the minute before). Seconds 1..16 are
// Unknown: DUT1 is no part of a candidate.
void FrameShapes(TMinuteNo utc, std::array<TShape, 60>& shapes);

} // namespace tempix
