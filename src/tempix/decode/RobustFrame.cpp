// The robust decoder's time code: UTC minute numbers, UK civil time and the pulse shape of every second.
#include "tempix/decode/RobustFrame.h"

namespace tempix {

namespace {

constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Days from 1970-01-01 of a proleptic Gregorian date (the usual era formula).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = FloorDiv(y, 400);
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

constexpr std::int64_t kDay2000 = 10957; // 2000-01-01 in days from 1970-01-01

// Minute of 01:00 UTC on the last Sunday of the month (31-day months only).
TMinuteNo LastSundayOneUtc(int year, int month) {
    const std::int64_t day = DayNoOf(year, month, 31);
    const std::int64_t dow = ((day + 6) % 7 + 7) % 7; // 2000-01-01 was a Saturday
    return (day - dow) * 1440 + 60;
}

void PutBcd(std::array<std::uint8_t, 60>& a, unsigned first, unsigned width, unsigned value, unsigned& ones) {
    const unsigned bcd = (value / 10) * 16 + value % 10;
    for (unsigned i = 0; i < width; ++i) {
        const unsigned bit = (bcd >> (width - 1 - i)) & 1U;
        a[first + i] = static_cast<std::uint8_t>(bit);
        ones += bit;
    }
}

} // namespace

std::int64_t DayNoOf(int year, int month, int day) {
    return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kDay2000;
}

TCivilMinute CivilOf(TMinuteNo minute) {
    const std::int64_t dayNo = FloorDiv(minute, 1440);
    const auto inDay = static_cast<int>(minute - dayNo * 1440);
    const std::int64_t z = dayNo + kDay2000 + 719468;
    const std::int64_t era = FloorDiv(z, 146097);
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    TCivilMinute t;
    t.Day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.Month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.Year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (t.Month <= 2 ? 1 : 0));
    t.DayOfWeek = static_cast<int>(((dayNo + 6) % 7 + 7) % 7);
    t.Hour = inDay / 60;
    t.Minute = inDay % 60;
    return t;
}

TMinuteNo MinuteNoOf(const TCivilMinute& t) {
    return DayNoOf(t.Year, t.Month, t.Day) * 1440 + TMinuteNo{t.Hour} * 60 + t.Minute;
}

TMinuteNo MinuteNoOf(const SYSTEMTIME& utc) {
    return DayNoOf(utc.Year, utc.Month, utc.Day) * 1440 + TMinuteNo{utc.Hour} * 60 + utc.Minute;
}

SYSTEMTIME SystemTimeOf(TMinuteNo utc) {
    const TCivilMinute c = CivilOf(utc);
    SYSTEMTIME t;
    t.Year = static_cast<std::uint16_t>(c.Year);
    t.Month = static_cast<std::uint16_t>(c.Month);
    t.Day = static_cast<std::uint16_t>(c.Day);
    t.DayOfWeek = static_cast<std::uint16_t>(c.DayOfWeek);
    t.Hour = static_cast<std::uint16_t>(c.Hour);
    t.Minute = static_cast<std::uint16_t>(c.Minute);
    return t;
}

bool UkSummerAt(TMinuteNo utc) {
    const int year = CivilOf(utc).Year;
    return utc >= LastSundayOneUtc(year, 3) && utc < LastSundayOneUtc(year, 10);
}

void FrameShapes(TMinuteNo utc, std::array<TShape, 60>& shapes) {
    const bool summer = UkSummerAt(utc);
    const TCivilMinute t = CivilOf(utc + (summer ? 60 : 0));
    std::array<std::uint8_t, 60> a{};
    std::array<std::uint8_t, 60> b{};
    unsigned yearOnes = 0;
    unsigned dateOnes = 0;
    unsigned dowOnes = 0;
    unsigned timeOnes = 0;
    PutBcd(a, 17, 8, static_cast<unsigned>(t.Year % 100), yearOnes);
    PutBcd(a, 25, 5, static_cast<unsigned>(t.Month), dateOnes);
    PutBcd(a, 30, 6, static_cast<unsigned>(t.Day), dateOnes);
    PutBcd(a, 36, 3, static_cast<unsigned>(t.DayOfWeek), dowOnes);
    PutBcd(a, 39, 6, static_cast<unsigned>(t.Hour), timeOnes);
    PutBcd(a, 45, 7, static_cast<unsigned>(t.Minute), timeOnes);
    for (unsigned s = 53; s <= 58; ++s) {
        a[s] = 1;
    }
    // Odd parity: the parity bit makes the count of ones odd.
    b[53] = summer != UkSummerAt(utc + 60) ? 1 : 0; // a change within the hour
    b[54] = yearOnes % 2 == 0 ? 1 : 0;
    b[55] = dateOnes % 2 == 0 ? 1 : 0;
    b[56] = dowOnes % 2 == 0 ? 1 : 0;
    b[57] = timeOnes % 2 == 0 ? 1 : 0;
    b[58] = summer ? 1 : 0;
    shapes[0] = TShape::Marker;
    for (unsigned s = 1; s < 60; ++s) {
        if (s <= 16) {
            shapes[s] = TShape::Unknown;
        } else if (a[s] != 0) {
            shapes[s] = b[s] != 0 ? TShape::ExtraLong : TShape::Long;
        } else {
            shapes[s] = b[s] != 0 ? TShape::Double : TShape::Short;
        }
    }
}

} // namespace tempix
