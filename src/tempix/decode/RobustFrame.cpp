// The robust decoder's time code: UTC minute numbers, UK civil time and the pulse shape of every second.
#include "tempix/decode/RobustFrame.h"

#include "tempix/decode/Calendar.h"

namespace tempix {

namespace {

using calendar::FloorDiv;

constexpr std::int64_t kDay2000 = calendar::DaysFromCivil(2000, 1, 1); // in days from 1970-01-01
constexpr std::int64_t kMinute2000 = kDay2000 * calendar::kMinutesPerDay;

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
    return calendar::DaysFromCivil(year, month, day) - kDay2000;
}

TCivilMinute CivilOf(TMinuteNo minute) {
    const std::int64_t dayNo = FloorDiv(minute, 1440);
    const auto inDay = static_cast<int>(minute - dayNo * 1440);
    const calendar::TDate date = calendar::CivilFromDays(dayNo + kDay2000);
    TCivilMinute t;
    t.Day = date.Day;
    t.Month = date.Month;
    t.Year = static_cast<int>(date.Year);
    t.DayOfWeek = calendar::WeekdayOf(dayNo + kDay2000);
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
    const calendar::TSummerWindow w = calendar::UkSummerWindow(CivilOf(utc).Year);
    return utc >= w.Start - kMinute2000 && utc < w.End - kMinute2000;
}

TCivilMinute UkLocalOf(TMinuteNo utc) {
    return CivilOf(utc + (UkSummerAt(utc) ? 60 : 0));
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
