// The MSF minute frame: BCD fields, parity, summer-time flags and DUT1.
#include "sim/SimFrame.h"

#include "platform/LondonTime.h"

namespace tempix {

namespace {

// Writes value in BCD into A bits first..first+width-1, most significant first.
unsigned PutBcd(TMsfFrame& frame, unsigned first, unsigned width, unsigned value) {
    const unsigned bcd = (value / 10) * 16 + value % 10;
    unsigned ones = 0;
    for (unsigned i = 0; i < width; ++i) {
        const unsigned bit = (bcd >> (width - 1 - i)) & 1u;
        frame.A[first + i] = static_cast<std::uint8_t>(bit);
        ones += bit;
    }
    return ones;
}

// Odd parity: the parity bit makes the number of ones odd.
std::uint8_t OddParity(unsigned ones) {
    return ones % 2 == 0 ? 1 : 0;
}

} // namespace

TDescribedMinute DescribeMinute(std::int64_t minuteStartUtc) {
    const TUkCivilTime now = UkCivilTimeAt(minuteStartUtc);
    const TUkCivilTime inAnHour = UkCivilTimeAt(minuteStartUtc + 3600);
    TDescribedMinute m;
    m.Local = now.Local;
    m.Local.Second = 0;
    m.Local.Milliseconds = 0;
    m.Summer = now.OffsetSeconds != 0;
    m.Warning = now.OffsetSeconds != inAnHour.OffsetSeconds;
    return m;
}

void EncodeFrame(const TDescribedMinute& minute, int dut1Tenths, TMsfFrame& frame) {
    frame.A.fill(0);
    frame.B.fill(0);
    const SYSTEMTIME& t = minute.Local;
    const unsigned yearOnes = PutBcd(frame, 17, 8, t.Year % 100u);
    const unsigned dateOnes = PutBcd(frame, 25, 5, t.Month) + PutBcd(frame, 30, 6, t.Day);
    unsigned dowOnes = 0;
    for (unsigned i = 0; i < 3; ++i) {
        const unsigned bit = (t.DayOfWeek >> (2 - i)) & 1u;
        frame.A[36 + i] = static_cast<std::uint8_t>(bit);
        dowOnes += bit;
    }
    const unsigned timeOnes = PutBcd(frame, 39, 6, t.Hour) + PutBcd(frame, 45, 7, t.Minute);
    // The fixed 01111110 of seconds 52 to 59 that marks the end of the minute.
    for (unsigned s = 53; s <= 58; ++s) {
        frame.A[s] = 1;
    }
    frame.B[53] = minute.Warning ? 1 : 0;
    frame.B[54] = OddParity(yearOnes);
    frame.B[55] = OddParity(dateOnes);
    frame.B[56] = OddParity(dowOnes);
    frame.B[57] = OddParity(timeOnes);
    frame.B[58] = minute.Summer ? 1 : 0;
    const int tenths = dut1Tenths < -8 ? -8 : (dut1Tenths > 8 ? 8 : dut1Tenths);
    const unsigned first = tenths >= 0 ? 1 : 9;
    const unsigned count = static_cast<unsigned>(tenths >= 0 ? tenths : -tenths);
    for (unsigned i = 0; i < count; ++i) {
        frame.B[first + i] = 1;
    }
}

TPulseShape ShapeOfSecond(const TMsfFrame& frame, unsigned second) {
    if (second == 0) {
        return TPulseShape::Marker;
    }
    const bool a = frame.A[second] != 0;
    const bool b = frame.B[second] != 0;
    if (a) {
        return b ? TPulseShape::ExtraLong : TPulseShape::Long;
    }
    return b ? TPulseShape::Double : TPulseShape::Short;
}

} // namespace tempix
