// Tests of the minute-frame decoding: field ranges, parity, summer-time phases and the next-minute test.
#include "tempix/decode/KHz60.h"

#include <gtest/gtest.h>

#include <string>

#include "MsfFrame.h"
#include "support/Times.h"

namespace tempix {
namespace {

using test::Bcd;
using test::Frame;
using test::FrameRegister;
using test::TFrame;

SYSTEMTIME Time(unsigned y, unsigned mo, unsigned d, unsigned dow, unsigned h, unsigned mi) {
    return test::MakeTime(int(y), int(mo), int(d), int(h), int(mi), 0, 150, int(dow));
}

// A minute record whose time fields hold a value no decoding produces, to see what is kept.
TMinuteRec StaleMinute(std::uint8_t quality, bool summer) {
    TMinuteRec m;
    m.Quality = quality;
    m.UtcTime = Time(1111, 1, 1, 1, 1, 1);
    m.LocalTime = Time(2222, 2, 2, 2, 2, 2);
    m.Summer = summer;
    return m;
}

TFrame With(TFrame f, void (*change)(TFrame&)) {
    change(f);
    return f;
}

struct TDecodeCase {
    std::string Name;
    TFrame Sent;
    std::uint8_t Errors;
    SYSTEMTIME Local; // as transmitted
    SYSTEMTIME Utc;
    bool Summer;
};

void PrintTo(const TDecodeCase& c, std::ostream* os) {
    *os << c.Name;
}

class DecodeGood : public ::testing::TestWithParam<TDecodeCase> {};

// Minutes whose fields decode: the times, the summer flag and the quality left.
TEST_P(DecodeGood, FillsTimesAndLowersQualityByErrors) {
    const TDecodeCase& c = GetParam();
    TMinuteRec m = StaleMinute(43, !c.Summer);
    DecodeMinute(FrameRegister(c.Sent), m);
    EXPECT_EQ(m.Quality, 43 - c.Errors);
    EXPECT_EQ(m.LocalTime, c.Local);
    EXPECT_EQ(m.UtcTime, c.Utc);
    if (c.Errors == 0) {
        EXPECT_EQ(m.Summer, c.Summer);
    } else {
        EXPECT_EQ(m.Summer, !c.Summer) << "a summer-flag mismatch keeps the older Summer";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Minutes, DecodeGood,
    ::testing::Values(
        TDecodeCase{"Winter", Frame(2024, 1, 15, 1, 12, 34), 0, Time(2024, 1, 15, 1, 12, 34),
                    Time(2024, 1, 15, 1, 12, 34), false},
        TDecodeCase{"Year99Is1999", Frame(1999, 1, 15, 5, 12, 0), 0, Time(1999, 1, 15, 5, 12, 0),
                    Time(1999, 1, 15, 5, 12, 0), false},
        TDecodeCase{"Year98Is2098", Frame(2098, 1, 15, 3, 12, 0), 0, Time(2098, 1, 15, 3, 12, 0),
                    Time(2098, 1, 15, 3, 12, 0), false},
        TDecodeCase{"Year00Is2000", Frame(2000, 1, 15, 6, 12, 0), 0, Time(2000, 1, 15, 6, 12, 0),
                    Time(2000, 1, 15, 6, 12, 0), false},
        // Range tests look at whole bytes: 0x0A passes as month 10, 0x2F as day 35.
        TDecodeCase{"MonthByte0x0A", With(Frame(2024, 0, 30, 3, 12, 0), [](TFrame& f) { f.Month = 0x0A; }), 0,
                    Time(2024, 10, 30, 3, 12, 0), Time(2024, 10, 30, 3, 12, 0), false},
        TDecodeCase{"DayByte0x2F", With(Frame(2024, 1, 0, 3, 12, 0), [](TFrame& f) { f.Day = 0x2F; }), 0,
                    Time(2024, 1, 35, 3, 12, 0), Time(2024, 1, 35, 3, 12, 0), false},
        TDecodeCase{"MonthByte0x0F", With(Frame(2024, 0, 2, 3, 12, 0), [](TFrame& f) { f.Month = 0x0F; }), 0,
                    Time(2024, 15, 2, 3, 12, 0), Time(2024, 15, 2, 3, 12, 0), false},
        TDecodeCase{"HourByte0x1F", With(Frame(2024, 1, 15, 1, 0, 7), [](TFrame& f) { f.Hour = 0x1F; }), 0,
                    Time(2024, 1, 15, 1, 25, 7), Time(2024, 1, 15, 1, 25, 7), false},
        TDecodeCase{"DayOfWeek7", Frame(2024, 1, 15, 7, 12, 0), 0, Time(2024, 1, 15, 7, 12, 0),
                    Time(2024, 1, 15, 7, 12, 0), false},
        TDecodeCase{"BstMidday", Frame(2024, 7, 15, 1, 12, 30, true), 0, Time(2024, 7, 15, 1, 12, 30),
                    Time(2024, 7, 15, 1, 11, 30), true},
        TDecodeCase{"BstMidsummerWithoutFlag", Frame(2024, 7, 15, 1, 12, 30), 1, Time(2024, 7, 15, 1, 12, 30),
                    Time(2024, 7, 15, 1, 12, 30), false},
        TDecodeCase{"WinterWithSummerFlag", Frame(2024, 1, 15, 1, 12, 30, true), 1,
                    Time(2024, 1, 15, 1, 12, 30), Time(2024, 1, 15, 1, 12, 30), true},
        // Going back an hour over midnight reaches the previous day and weekday.
        TDecodeCase{"BstJustAfterMidnightOnFirst", Frame(2024, 7, 1, 1, 0, 20, true), 0,
                    Time(2024, 7, 1, 1, 0, 20), Time(2024, 6, 30, 0, 23, 20), true},
        TDecodeCase{"BstMidnightSundayToSaturday", Frame(2024, 9, 1, 0, 0, 5, true), 0,
                    Time(2024, 9, 1, 0, 0, 5), Time(2024, 8, 31, 6, 23, 5), true},
        // The March change, 2024 and 2025.
        TDecodeCase{"Mar2024Before0100WithWarning", Frame(2024, 3, 31, 0, 0, 30, false, true), 1,
                    Time(2024, 3, 31, 0, 0, 30), Time(2024, 3, 31, 0, 0, 30), false},
        TDecodeCase{"Mar2024Before0100", Frame(2024, 3, 31, 0, 0, 59), 0, Time(2024, 3, 31, 0, 0, 59),
                    Time(2024, 3, 31, 0, 0, 59), false},
        TDecodeCase{"Mar2024WarningHour", Frame(2024, 3, 31, 0, 1, 30, false, true), 0,
                    Time(2024, 3, 31, 0, 1, 30), Time(2024, 3, 31, 0, 1, 30), false},
        TDecodeCase{"Mar2024WarningHourWithoutWarning", Frame(2024, 3, 31, 0, 1, 30), 1,
                    Time(2024, 3, 31, 0, 1, 30), Time(2024, 3, 31, 0, 1, 30), false},
        TDecodeCase{"Mar2025FirstBstMinute", Frame(2025, 3, 30, 0, 3, 0, true), 0, Time(2025, 3, 30, 0, 3, 0),
                    Time(2025, 3, 30, 0, 2, 0), true},
        TDecodeCase{"Mar2025WarningHourEnd", Frame(2025, 3, 30, 0, 1, 59, false, true), 0,
                    Time(2025, 3, 30, 0, 1, 59), Time(2025, 3, 30, 0, 1, 59), false},
        // The October change, 2024 and 2025.
        TDecodeCase{"Oct2024WarningHour", Frame(2024, 10, 27, 0, 1, 30, true, true), 0,
                    Time(2024, 10, 27, 0, 1, 30), Time(2024, 10, 27, 0, 0, 30), true},
        TDecodeCase{"Oct2024RepeatedHourInGmt", Frame(2024, 10, 27, 0, 1, 30), 1,
                    Time(2024, 10, 27, 0, 1, 30), Time(2024, 10, 27, 0, 1, 30), false},
        TDecodeCase{"Oct2025LastPlainBstMinute", Frame(2025, 10, 26, 0, 0, 59, true), 0,
                    Time(2025, 10, 26, 0, 0, 59), Time(2025, 10, 25, 6, 23, 59), true},
        TDecodeCase{"Oct2025WarningHourStart", Frame(2025, 10, 26, 0, 1, 0, true, true), 0,
                    Time(2025, 10, 26, 0, 1, 0), Time(2025, 10, 26, 0, 0, 0), true},
        TDecodeCase{"Oct2025FirstGmtHourAfter", Frame(2025, 10, 26, 0, 2, 0), 0, Time(2025, 10, 26, 0, 2, 0),
                    Time(2025, 10, 26, 0, 2, 0), false}),
    [](const auto& tpi) { return tpi.param.Name; });

struct TRejectCase {
    std::string Name;
    TFrame Sent;
    std::uint8_t Errors;
};

void PrintTo(const TRejectCase& c, std::ostream* os) {
    *os << c.Name;
}

class DecodeRejected : public ::testing::TestWithParam<TRejectCase> {};

// Field errors leave UtcTime, LocalTime and Summer as they were.
TEST_P(DecodeRejected, KeepsOlderTimesAndCountsErrors) {
    const TRejectCase& c = GetParam();
    const TMinuteRec before = StaleMinute(43, true);
    TMinuteRec m = before;
    DecodeMinute(FrameRegister(c.Sent), m);
    EXPECT_EQ(m.Quality, 43 - c.Errors);
    EXPECT_EQ(m.UtcTime, before.UtcTime);
    EXPECT_EQ(m.LocalTime, before.LocalTime);
    EXPECT_TRUE(m.Summer);
}

constexpr TFrame kGood = Frame(2024, 1, 15, 1, 12, 34);

INSTANTIATE_TEST_SUITE_P(
    Minutes, DecodeRejected,
    ::testing::Values(TRejectCase{"YearByte0x9A", With(kGood, [](TFrame& f) { f.Year = 0x9A; }), 1},
                      TRejectCase{"YearByte0xA0", With(kGood, [](TFrame& f) { f.Year = 0xA0; }), 1},
                      TRejectCase{"MonthByte0", With(kGood, [](TFrame& f) { f.Month = 0; }), 1},
                      TRejectCase{"MonthByte0x13", With(kGood, [](TFrame& f) { f.Month = 0x13; }), 1},
                      TRejectCase{"DayByte0", With(kGood, [](TFrame& f) { f.Day = 0; }), 1},
                      TRejectCase{"DayByte0x32", With(kGood, [](TFrame& f) { f.Day = 0x32; }), 1},
                      TRejectCase{"HourByte0x24", With(kGood, [](TFrame& f) { f.Hour = 0x24; }), 1},
                      TRejectCase{"MinuteByte0x5A", With(kGood, [](TFrame& f) { f.Minute = 0x5A; }), 1},
                      TRejectCase{"MinuteByte0x60", With(kGood, [](TFrame& f) { f.Minute = 0x60; }), 1},
                      TRejectCase{"YearParity", With(kGood, [](TFrame& f) { f.ParityFlip = 1; }), 1},
                      TRejectCase{"MonthDayParity", With(kGood, [](TFrame& f) { f.ParityFlip = 2; }), 1},
                      TRejectCase{"DayOfWeekParity", With(kGood, [](TFrame& f) { f.ParityFlip = 4; }), 1},
                      TRejectCase{"HourMinuteParity", With(kGood, [](TFrame& f) { f.ParityFlip = 8; }), 1},
                      TRejectCase{"AllParities", With(kGood, [](TFrame& f) { f.ParityFlip = 15; }), 4},
                      TRejectCase{"Second52Set", With(kGood, [](TFrame& f) { f.Bit52 = true; }), 1},
                      TRejectCase{"Second59Set", With(kGood, [](TFrame& f) { f.Bit59 = true; }), 1},
                      TRejectCase{"RangeAndParity",
                                  With(kGood,
                                       [](TFrame& f) {
                                           f.Hour = 0x25;
                                           f.ParityFlip = 8;
                                           f.Bit59 = true;
                                       }),
                                  3}),
    [](const auto& tpi) { return tpi.param.Name; });

struct TAllZeroCase {
    std::uint8_t QualityBefore;
    std::uint8_t QualityAfter;
};

class DecodeAllZero : public ::testing::TestWithParam<TAllZeroCase> {};

// 43 zero bits: month and day ranges and the four parities fail, 6 errors; never below 0.
TEST_P(DecodeAllZero, SixErrorsFloorAtZero) {
    TMinuteRec m = StaleMinute(GetParam().QualityBefore, false);
    DecodeMinute(std::array<std::uint8_t, 7>{}, m);
    EXPECT_EQ(m.Quality, GetParam().QualityAfter);
    EXPECT_EQ(m.UtcTime, StaleMinute(0, false).UtcTime);
}

INSTANTIATE_TEST_SUITE_P(Qualities, DecodeAllZero,
                         ::testing::Values(TAllZeroCase{43, 37}, TAllZeroCase{7, 1}, TAllZeroCase{6, 0},
                                           TAllZeroCase{5, 0}, TAllZeroCase{0, 0}));

struct TNextCase {
    std::string Name;
    SYSTEMTIME A;
    SYSTEMTIME B;
    bool Next;
};

void PrintTo(const TNextCase& c, std::ostream* os) {
    *os << c.Name;
}

class NextMinute : public ::testing::TestWithParam<TNextCase> {};

TEST_P(NextMinute, ComparesWithDayOfWeek) {
    const TNextCase& c = GetParam();
    const SYSTEMTIME a = c.A;
    EXPECT_EQ(IsNextMinute(a, c.B), c.Next);
    EXPECT_EQ(a, c.A);
}

SYSTEMTIME WithSeconds(SYSTEMTIME t, unsigned s, unsigned ms) {
    t.Second = static_cast<std::uint16_t>(s);
    t.Milliseconds = static_cast<std::uint16_t>(ms);
    return t;
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, NextMinute,
    ::testing::Values(
        TNextCase{"SameHour", Time(2024, 5, 8, 3, 10, 15), Time(2024, 5, 8, 3, 10, 16), true},
        TNextCase{"HourEnd", Time(2024, 5, 8, 3, 10, 59), Time(2024, 5, 8, 3, 11, 0), true},
        TNextCase{"DayEnd", Time(2024, 5, 8, 3, 23, 59), Time(2024, 5, 9, 4, 0, 0), true},
        TNextCase{"WeekEnd", Time(2024, 5, 11, 6, 23, 59), Time(2024, 5, 12, 0, 0, 0), true},
        TNextCase{"MonthEnd30", Time(2024, 4, 30, 2, 23, 59), Time(2024, 5, 1, 3, 0, 0), true},
        TNextCase{"MonthEnd31", Time(2024, 1, 31, 3, 23, 59), Time(2024, 2, 1, 4, 0, 0), true},
        TNextCase{"LeapDay2000", Time(2000, 2, 28, 1, 23, 59), Time(2000, 2, 29, 2, 0, 0), true},
        TNextCase{"LeapDayEnd2024", Time(2024, 2, 29, 4, 23, 59), Time(2024, 3, 1, 5, 0, 0), true},
        TNextCase{"NoLeapDay2023", Time(2023, 2, 28, 2, 23, 59), Time(2023, 3, 1, 3, 0, 0), true},
        TNextCase{"NoLeapDay2100", Time(2100, 2, 28, 0, 23, 59), Time(2100, 3, 1, 1, 0, 0), true},
        TNextCase{"LeapYearSkipsDay29", Time(2024, 2, 28, 3, 23, 59), Time(2024, 3, 1, 4, 0, 0), false},
        TNextCase{"YearEnd", Time(2024, 12, 31, 2, 23, 59), Time(2025, 1, 1, 3, 0, 0), true},
        TNextCase{"CenturyEnd", Time(2099, 12, 31, 4, 23, 59), Time(2100, 1, 1, 5, 0, 0), true},
        TNextCase{"OnlyDayOfWeekDiffers", Time(2024, 5, 8, 3, 10, 15), Time(2024, 5, 8, 4, 10, 16), false},
        TNextCase{"DayOfWeekNotAdvanced", Time(2024, 5, 8, 3, 23, 59), Time(2024, 5, 9, 3, 0, 0), false},
        TNextCase{"SameMinute", Time(2024, 5, 8, 3, 10, 15), Time(2024, 5, 8, 3, 10, 15), false},
        TNextCase{"TwoMinutes", Time(2024, 5, 8, 3, 10, 15), Time(2024, 5, 8, 3, 10, 17), false},
        TNextCase{"Backwards", Time(2024, 5, 8, 3, 10, 16), Time(2024, 5, 8, 3, 10, 15), false},
        TNextCase{"SecondsIgnored", WithSeconds(Time(2024, 5, 8, 3, 10, 15), 59, 999),
                  WithSeconds(Time(2024, 5, 8, 3, 10, 16), 3, 0), true},
        TNextCase{"OtherYear", Time(2024, 5, 8, 3, 10, 15), Time(2025, 5, 8, 3, 10, 16), false}),
    [](const auto& tpi) { return tpi.param.Name; });

} // namespace
} // namespace tempix
