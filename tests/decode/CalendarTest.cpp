// Tests of the one calendar: day numbers both ways, weekdays, leap years, last Sundays, UK summer time.
#include "tempix/decode/Calendar.h"
#include "support/Times.h"
#include "tempix/decode/TimeFkt.h"

#include <gtest/gtest.h>

#include <ctime>

namespace tempix {
namespace {

using namespace calendar;

// Every day from 1901 to 2100 against the C library's calendar: the day
// number both ways, the weekday, the day of the year, and the time
// arithmetic's weekday and minute of the year built on them.
TEST(Calendar, AgreesWithTheCLibraryFrom1901To2100) {
    std::tm tm{};
    for (std::time_t day = -2177452800; day < 4133980800; day += 86400) { // 1901-01-01 .. 2101-01-01
        ASSERT_NE(gmtime_r(&day, &tm), nullptr);
        const std::int64_t year = tm.tm_year + 1900;
        const int month = tm.tm_mon + 1;
        const std::int64_t days = day / 86400;
        ASSERT_EQ(DaysFromCivil(year, month, tm.tm_mday), days) << year << "-" << month << "-" << tm.tm_mday;
        const TDate date = CivilFromDays(days);
        ASSERT_EQ(date.Year, year) << days;
        ASSERT_EQ(date.Month, month) << days;
        ASSERT_EQ(date.Day, tm.tm_mday) << days;
        ASSERT_EQ(WeekdayOf(days), tm.tm_wday) << days;
        ASSERT_EQ(DaysBeforeMonth(year, month) + tm.tm_mday - 1, tm.tm_yday) << days;
        ASSERT_LE(tm.tm_mday, DaysInMonth(year, month)) << days;

        const SYSTEMTIME t = test::MakeTime(tm.tm_year + 1900, month, tm.tm_mday);
        ASSERT_EQ(tempix::WeekdayOf(t), tm.tm_wday) << t.Year << "-" << t.Month << "-" << t.Day;
        ASSERT_EQ(MinuteOfYear(t), tm.tm_yday * 1440) << t.Year << "-" << t.Month << "-" << t.Day;
    }
}

// The century years are leap years only every 400 years: 2100 is the first
// the driver may meet that is not.
TEST(Calendar, CenturyLeapYears) {
    struct Case {
        std::int64_t Year;
        bool Leap;
    };
    const Case cases[] = {{1600, true}, {1700, false}, {1900, false}, {2000, true},
                          {2024, true}, {2100, false}, {2400, true},  {2023, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsLeapYear(c.Year), c.Leap) << c.Year;
        EXPECT_EQ(DaysInMonth(c.Year, 2), c.Leap ? 29 : 28) << c.Year;
        EXPECT_EQ(DaysFromCivil(c.Year + 1, 1, 1) - DaysFromCivil(c.Year, 1, 1), c.Leap ? 366 : 365)
            << c.Year;
        EXPECT_EQ(DaysFromCivil(c.Year, 3, 1) - DaysFromCivil(c.Year, 2, 28), c.Leap ? 2 : 1) << c.Year;
    }
}

// A month that ends on a Sunday has its last Sunday on its last day, not a
// week earlier; one that ends on a Saturday has it six days before.
TEST(Calendar, LastSundayOfAMonth) {
    struct Case {
        std::int64_t Year;
        int Month, Day;
    };
    const Case cases[] = {
        {2024, 3, 31},  // ends on a Sunday
        {2021, 10, 31}, // ends on a Sunday
        {2024, 6, 30},  // a 30-day month ending on a Sunday
        {2029, 3, 25},  // ends on a Saturday
        {2026, 10, 25}, // ends on a Saturday
        {2020, 3, 29},  // ends on a Tuesday
        {2024, 2, 25},  // the 29th, a Thursday
        {2015, 2, 22},  // the 28th, a Saturday: no 29th to fall on a Sunday
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LastSunday(c.Year, c.Month), c.Day) << c.Year << "-" << c.Month;
    }
}

// The window against the tz database's Europe/London (zdump -v): the UTC
// instants at which BST began and ended.
TEST(Calendar, UkSummerWindowAgreesWithTheTimeZoneDatabase) {
    struct Case {
        std::int64_t Year, StartSeconds, EndSeconds;
    };
    const Case cases[] = {
        {1996, 828234000, 846378000},   // 31 March, 27 October
        {2000, 954032400, 972781200},   // 26 March, 29 October
        {2011, 1301187600, 1319936400}, // 27 March, 30 October
        {2024, 1711846800, 1729990800}, // 31 March, 27 October
        {2026, 1774746000, 1792890000}, // 29 March, 25 October
        {2038, 2153350800, 2172099600}, // 28 March, 31 October: past 32-bit seconds
        {2099, 4078429200, 4096573200}, // 29 March, 25 October
    };
    for (const Case& c : cases) {
        const TSummerWindow w = UkSummerWindow(c.Year);
        EXPECT_EQ(w.Start * 60, c.StartSeconds) << c.Year;
        EXPECT_EQ(w.End * 60, c.EndSeconds) << c.Year;
    }
}

} // namespace
} // namespace tempix
