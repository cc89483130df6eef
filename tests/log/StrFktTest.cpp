// Tests of the date and time texts.
#include "tempix/log/StrFkt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogTestUtil.h"

namespace tempix {
namespace {

using test::Time;

TEST(StrFkt, TwoDigit) {
    const struct {
        std::uint8_t n;
        const char* text;
    } cases[] = {{0, "00"},  {5, "05"},  {9, "09"},    {10, "10"},
                 {59, "59"}, {99, "99"}, {100, "100"}, {255, "255"}};
    for (const auto& c : cases) {
        EXPECT_EQ(TwoDigit(c.n), c.text) << int{c.n};
    }
}

TEST(StrFkt, YearText) {
    const struct {
        std::int32_t year;
        bool twoDigit;
        const char* text;
    } cases[] = {
        {2024, true, "24"},    {2005, true, "05"},    {2000, true, "00"},    {1999, true, "99"},
        {24, false, "2024"},   {0, false, "2000"},    {1999, false, "2099"}, {2000, false, "2000"},
        {2100, false, "2100"}, {2101, false, "2001"}, {2024, false, "2024"}, {65535, false, "2035"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(YearText(c.year, c.twoDigit), c.text) << c.year << (c.twoDigit ? " short" : " long");
    }
}

TEST(StrFkt, MonthNameIsEnglishAndEmptyOutsideTheYear) {
    EXPECT_EQ(MonthName(1), "January");
    EXPECT_EQ(MonthName(3), "March");
    EXPECT_EQ(MonthName(9), "September");
    EXPECT_EQ(MonthName(12), "December");
    EXPECT_EQ(MonthName(0), "");
    EXPECT_EQ(MonthName(13), "");
    EXPECT_EQ(MonthName(255), "");
}

TEST(StrFkt, FormatTime) {
    const struct {
        SYSTEMTIME t;
        std::uint8_t format;
        const char* text;
    } cases[] = {
        {Time(2024, 3, 5, 9, 5, 7), 0, "09:05:07"},
        {Time(2024, 3, 5, 13, 5, 7), 0, "13:05:07"},
        {Time(2024, 3, 5, 9, 5, 7), 1, "09:05"},
        {Time(2024, 3, 5, 13, 5, 7), 1, "13:05"},
        {Time(2024, 3, 5, 9, 5, 7), 2, "09:05:07 AM"},
        {Time(2024, 3, 5, 13, 5, 7), 2, "01:05:07 PM"},
        {Time(2024, 3, 5, 9, 5, 7), 3, "09:05 AM"},
        {Time(2024, 3, 5, 13, 5, 7), 3, "01:05 PM"},
        // Midnight stays 00 and noon stays 12, both with AM.
        {Time(2024, 3, 5, 0, 0, 0), 2, "00:00:00 AM"},
        {Time(2024, 3, 5, 12, 0, 0), 2, "12:00:00 AM"},
        {Time(2024, 3, 5, 12, 30, 0), 3, "12:30 AM"},
        {Time(2024, 3, 5, 23, 59, 59), 2, "11:59:59 PM"},
        {Time(2024, 3, 5, 23, 59, 59), 3, "11:59 PM"},
        // Unknown formats fall back to the first.
        {Time(2024, 3, 5, 13, 5, 7), 4, "13:05:07"},
        {Time(2024, 3, 5, 13, 5, 7), 7, "13:05:07"},
        {Time(2024, 3, 5, 13, 5, 7), 255, "13:05:07"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatTime(c.t, c.format), c.text) << "format " << int{c.format};
    }
}

TEST(StrFkt, FormatDate) {
    const SYSTEMTIME march5 = Time(2024, 3, 5, 10, 0);
    const struct {
        SYSTEMTIME t;
        std::uint8_t format;
        const char* text;
    } cases[] = {
        {march5, 0, "05/03/24"},
        {march5, 1, "05/03/2024"},
        {march5, 2, "05.03.24"},
        {march5, 3, "05.03.2024"},
        {march5, 4, "2024-03-05"},
        {march5, 5, "05 March 2024"},
        {march5, 6, "March 05, 2024"},
        {march5, 7, "05/03/24"},
        {march5, 9, "05/03/24"},
        {Time(2025, 1, 1, 0, 0), 6, "January 01, 2025"},
        {Time(2024, 12, 21, 0, 0), 5, "21 December 2024"},
        // The long year of a two-digit or out-of-range year.
        {Time(24, 3, 5, 0, 0), 1, "05/03/2024"},
        {Time(1999, 3, 5, 0, 0), 1, "05/03/2099"},
        {Time(2100, 3, 5, 0, 0), 1, "05/03/2100"},
        {Time(2101, 3, 5, 0, 0), 4, "2001-03-05"},
        {Time(1999, 3, 5, 0, 0), 0, "05/03/99"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDate(c.t, c.format), c.text) << "format " << int{c.format} << ", year " << c.t.Year;
    }
}

} // namespace
} // namespace tempix
