// Minute-frame decoding: tests the 43 MSF data bits and turns them into UK civil time and UTC.
#include "tempix/decode/KHz60.h"

#include <bit>

#include "tempix/decode/TimeFkt.h"

namespace tempix {

namespace {

std::uint16_t FromBcd(std::uint8_t value) {
    return static_cast<std::uint16_t>((value & 0x0F) + 10 * (value >> 4));
}

unsigned OnesIn(unsigned value) {
    return static_cast<unsigned>(std::popcount(value));
}

// Odd parity over data and parity bit together: the parity bit must make the count odd.
bool ParityFails(unsigned data, const std::uint8_t flags, unsigned parityBit) {
    const unsigned expected = OnesIn(data) % 2 == 0 ? 1U : 0U;
    return ((flags >> parityBit) & 1U) != expected;
}

} // namespace

void DecodeMinute(const std::array<std::uint8_t, 7>& bits, TMinuteRec& minute) {
    std::uint8_t errors = 0;
    const std::uint8_t year = bits[0];
    const std::uint8_t month = bits[1];
    const std::uint8_t day = bits[2];
    const std::uint8_t dayOfWeek = bits[3];
    const std::uint8_t hour = bits[4];
    const std::uint8_t min = bits[5];
    const std::uint8_t flags = bits[6];

    // The ranges are tested on the raw bytes, not on the single digits.
    if (year > 0x99)
        ++errors;
    if (month == 0 || month > 0x12)
        ++errors;
    if (day == 0 || day > 0x31)
        ++errors;
    if (hour > 0x23)
        ++errors;
    if (min > 0x59)
        ++errors;

    if (ParityFails(year, flags, 5))
        ++errors;
    if (ParityFails((month & 0x1FU) | (static_cast<unsigned>(day & 0x3F) << 5), flags, 4))
        ++errors;
    if (ParityFails(dayOfWeek & 0x07U, flags, 3))
        ++errors;
    if (ParityFails((hour & 0x3FU) | (static_cast<unsigned>(min & 0x7F) << 6), flags, 2))
        ++errors;

    if ((flags & 0x80) != 0)
        ++errors; // second 52 must be 0
    if ((flags & 0x01) != 0)
        ++errors; // second 59 must be 0

    if (errors == 0) {
        SYSTEMTIME t{};
        t.Milliseconds = 150;
        t.Second = 0;
        t.Minute = FromBcd(min);
        t.Hour = FromBcd(hour);
        t.Day = FromBcd(day);
        t.Month = FromBcd(month);
        t.DayOfWeek = dayOfWeek;
        const std::uint16_t yy = FromBcd(year);
        t.Year = static_cast<std::uint16_t>(yy + (yy <= 98 ? 2000 : 1900));
        minute.UtcTime = t;
        minute.LocalTime = t;

        const std::uint8_t phase = SummerPhaseOf(t);
        const std::uint8_t summerFlags = flags & 0x42; // bit 6 change warning, bit 1 BST
        static constexpr std::uint8_t expected[4] = {0x00, 0x02, 0x40, 0x42};
        if (summerFlags != expected[phase]) {
            ++errors; // UtcTime stays as transmitted; the minute is not perfect
        } else if (phase == 1 || phase == 3) {
            AddSeconds(minute.UtcTime, -3600);
            // Stepping back over midnight lands on the previous weekday too; without this
            // the UTC day of week would be one ahead for an hour every summer night.
            if (minute.UtcTime.Day != t.Day && minute.UtcTime.DayOfWeek <= 6) {
                minute.UtcTime.DayOfWeek = static_cast<std::uint16_t>((minute.UtcTime.DayOfWeek + 6) % 7);
            }
            minute.Summer = true;
        } else {
            minute.Summer = false;
        }
    }

    minute.Quality =
        errors >= minute.Quality ? std::uint8_t{0} : static_cast<std::uint8_t>(minute.Quality - errors);
}

bool IsNextMinute(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    SYSTEMTIME t = a;
    ++t.Minute;
    if (t.Minute > 59) {
        t.Minute = 0;
        ++t.Hour;
    }
    if (t.Hour > 23) {
        t.Hour = 0;
        ++t.Day;
        ++t.DayOfWeek;
        if (t.DayOfWeek == 7) {
            t.DayOfWeek = 0;
        }
        if (t.Day > DaysInMonth(t.Month, t.Year)) {
            t.Day = 1;
            ++t.Month;
            if (t.Month > 12) {
                t.Month = 1;
                ++t.Year;
            }
        }
    }
    return t.Year == b.Year && t.Month == b.Month && t.DayOfWeek == b.DayOfWeek && t.Day == b.Day &&
           t.Hour == b.Hour && t.Minute == b.Minute;
}

} // namespace tempix
