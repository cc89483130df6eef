// The MSF minute frame: UK civil time of a minute into the A and B bits of 60 seconds.
#pragma once

#include <array>
#include <cstdint>

#include "platform/SystemTime.h"

namespace tempix {

// What the frame sent during one minute says about the next one.
struct TDescribedMinute {
    SYSTEMTIME Local{};   // UK civil time of the described minute (second 0)
    bool Summer = false;  // British Summer Time in force then (58B)
    bool Warning = false; // a change of UK time is near (53B)
};

// The A and B bit of every second; second 0 is the minute marker.
struct TMsfFrame {
    std::array<std::uint8_t, 60> A{};
    std::array<std::uint8_t, 60> B{};
};

// The described minute that starts at minuteStartUtc (epoch seconds, a
// multiple of 60), from the tz database; needs UseLondonZone first.
// Warning is set when the UK offset one hour later differs: so it covers
// the sixty described minutes that start in the hour before a change, the
// window the driver's decoder checks (local 01:00 to 01:59 before the
// October change). The minute that starts at the change itself carries the
// new time without warning.
TDescribedMinute DescribeMinute(std::int64_t minuteStartUtc);

// Fills frame for the described minute: year, month, day, day of week,
// hour, minute in BCD in 17A to 51A (most significant bit first), 52A to
// 59A = 01111110, odd parity in 54B to 57B, 53B warning, 58B summer time,
// and DUT1 in tenths of a second (-8 to 8) as B bits in seconds 1 to 8
// (positive) or 9 to 16 (negative).
void EncodeFrame(const TDescribedMinute& minute, int dut1Tenths, TMsfFrame& frame);

// Carrier-off pattern of one second, in ms from the start of the second.
enum class TPulseShape : std::uint8_t {
    Marker,    // 500 off
    Short,     // 100 off: A=0, B=0
    Long,      // 200 off: A=1, B=0
    Double,    // 100 off, 100 on, 100 off: A=0, B=1
    ExtraLong, // 300 off: A=1, B=1
};

TPulseShape ShapeOfSecond(const TMsfFrame& frame, unsigned second);

} // namespace tempix
