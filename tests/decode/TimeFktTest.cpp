// Tests of the calendar helpers: month lengths, weekdays, stepping, distances and the UK summer-time window.
#include "tempix/decode/TimeFkt.h"
#include "support/Times.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace tempix {
namespace {

SYSTEMTIME Time(unsigned y, unsigned mo, unsigned d, unsigned h = 0, unsigned mi = 0, unsigned s = 0,
                unsigned dow = 0) {
    return test::MakeTime(int(y), int(mo), int(d), int(h), int(mi), int(s), 0, int(dow));
}

TEST(DaysInMonth, Table) {
    struct Case {
        unsigned Month, Year, Days;
    };
    const Case cases[] = {{1, 2023, 31},  {2, 2023, 28},  {3, 2023, 31}, {4, 2023, 30},  {5, 2023, 31},
                          {6, 2023, 30},  {7, 2023, 31},  {8, 2023, 31}, {9, 2023, 30},  {10, 2023, 31},
                          {11, 2023, 30}, {12, 2023, 31}, {2, 1900, 28}, {2, 2000, 29},  {2, 2024, 29},
                          {2, 2100, 28},  {2, 2400, 29},  {0, 2024, 28}, {13, 2024, 28}, {255, 2024, 28}};
    for (const Case& c : cases) {
        EXPECT_EQ(DaysInMonth(static_cast<std::uint16_t>(c.Month), static_cast<std::uint16_t>(c.Year)),
                  c.Days)
            << c.Month << "/" << c.Year;
    }
}

TEST(WeekdayOf, Table) {
    struct Case {
        SYSTEMTIME T;
        unsigned Weekday;
    };
    const Case cases[] = {{Time(2001, 1, 1), 1},
                          {Time(2024, 3, 24), 0},
                          {Time(2024, 3, 31), 0},
                          {Time(2000, 2, 29), 2},
                          {Time(1999, 12, 31), 5},
                          {Time(2100, 3, 1), 1},
                          // Year 0, a leap year like 2000: its days run on into 0001-01-01, a Monday.
                          {Time(0, 1, 1), 6},
                          {Time(0, 12, 31), 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(WeekdayOf(c.T), c.Weekday) << c.T.Year << "-" << c.T.Month << "-" << c.T.Day;
    }
}

TEST(SameMinute, ComparesToTheMinute) {
    EXPECT_TRUE(SameMinute(Time(2024, 5, 8, 12, 0, 5), Time(2024, 5, 8, 12, 0, 59)));
    EXPECT_TRUE(SameMinute(Time(2024, 5, 8, 12, 0, 5, 1), Time(2024, 5, 8, 12, 0, 5, 3)));
    EXPECT_FALSE(SameMinute(Time(2024, 5, 8, 12, 0), Time(2024, 5, 9, 12, 0)));
    EXPECT_FALSE(SameMinute(Time(2024, 5, 8, 12, 0), Time(2024, 6, 8, 12, 0)));
    EXPECT_FALSE(SameMinute(Time(2024, 5, 8, 12, 0), Time(2025, 5, 8, 12, 0)));
    EXPECT_FALSE(SameMinute(Time(2024, 5, 8, 12, 0), Time(2024, 5, 8, 13, 0)));
    EXPECT_FALSE(SameMinute(Time(2024, 5, 8, 12, 0), Time(2024, 5, 8, 12, 1)));
}

TEST(AddWrap, Table) {
    struct Case {
        bool Hours;
        unsigned Field;
        int Delta;
        unsigned Result;
        int Carry;
    };
    const Case cases[] = {{false, 0, 0, 0, 0},    {false, 30, 29, 59, 0}, {false, 30, 30, 0, 1},
                          {false, 59, 59, 58, 1}, {false, 0, -1, 59, -1}, {false, 30, -30, 0, 0},
                          {false, 0, -59, 1, -1}, {true, 23, 1, 0, 1},    {true, 10, 13, 23, 0},
                          {true, 0, -1, 23, -1},  {true, 5, -23, 6, -1},  {true, 23, 23, 22, 1}};
    for (const Case& c : cases) {
        std::uint16_t field = static_cast<std::uint16_t>(c.Field);
        const int carry = c.Hours ? AddWrap24(field, c.Delta) : AddWrap60(field, c.Delta);
        EXPECT_EQ(field, c.Result) << c.Field << (c.Delta < 0 ? "" : "+") << c.Delta;
        EXPECT_EQ(carry, c.Carry) << c.Field << (c.Delta < 0 ? "" : "+") << c.Delta;
    }
}

TEST(NextPrevDay, StepOverMonthAndYearEndsKeepingWeekday) {
    struct Case {
        SYSTEMTIME Day;
        SYSTEMTIME Next;
    };
    const Case cases[] = {{Time(2024, 5, 8), Time(2024, 5, 9)},   {Time(2024, 4, 30), Time(2024, 5, 1)},
                          {Time(2024, 2, 28), Time(2024, 2, 29)}, {Time(2024, 2, 29), Time(2024, 3, 1)},
                          {Time(2023, 2, 28), Time(2023, 3, 1)},  {Time(2100, 2, 28), Time(2100, 3, 1)},
                          {Time(2024, 12, 31), Time(2025, 1, 1)}, {Time(2099, 12, 31), Time(2100, 1, 1)}};
    for (const Case& c : cases) {
        SYSTEMTIME t = c.Day;
        t.DayOfWeek = 4;
        NextDay(t);
        SYSTEMTIME want = c.Next;
        want.DayOfWeek = 4;
        EXPECT_EQ(t, want) << "NextDay of " << c.Day.Year << "-" << c.Day.Month << "-" << c.Day.Day;
        PrevDay(t);
        want = c.Day;
        want.DayOfWeek = 4;
        EXPECT_EQ(t, want) << "PrevDay of " << c.Next.Year << "-" << c.Next.Month << "-" << c.Next.Day;
    }
}

TEST(AddSeconds, Table) {
    struct Case {
        SYSTEMTIME From;
        int Seconds;
        SYSTEMTIME To;
    };
    const Case cases[] = {
        {Time(2024, 5, 1, 0, 20, 0, 3), -3600, Time(2024, 4, 30, 23, 20, 0, 3)},
        {Time(2024, 3, 1, 0, 10, 0, 5), -3600, Time(2024, 2, 29, 23, 10, 0, 5)},
        {Time(2023, 3, 1, 0, 10, 0, 3), -3600, Time(2023, 2, 28, 23, 10, 0, 3)},
        {Time(2024, 1, 1, 0, 20, 0, 1), -3600, Time(2023, 12, 31, 23, 20, 0, 1)},
        {Time(2024, 12, 31, 23, 30, 0, 2), 3600, Time(2025, 1, 1, 0, 30, 0, 2)},
        {Time(2024, 7, 15, 12, 30, 0, 1), -3600, Time(2024, 7, 15, 11, 30, 0, 1)},
        {Time(2024, 7, 15, 12, 30, 10), -11, Time(2024, 7, 15, 12, 29, 59)},
        {Time(2024, 7, 15, 12, 30, 50), 10, Time(2024, 7, 15, 12, 31, 0)},
        {Time(2024, 7, 15, 23, 59, 59), 1, Time(2024, 7, 16, 0, 0, 0)},
        {Time(2024, 7, 16, 0, 0, 0), -1, Time(2024, 7, 15, 23, 59, 59)},
        {Time(2024, 7, 15, 12, 0, 0), 3 * 86400 + 61, Time(2024, 7, 18, 12, 1, 1)},
        {Time(2024, 7, 15, 12, 0, 0), -(40 * 86400), Time(2024, 6, 5, 12, 0, 0)},
        {Time(2024, 7, 15, 12, 0, 0), 0, Time(2024, 7, 15, 12, 0, 0)},
    };
    for (const Case& c : cases) {
        SYSTEMTIME t = c.From;
        t.Milliseconds = 150;
        AddSeconds(t, c.Seconds);
        SYSTEMTIME want = c.To;
        want.Milliseconds = 150;
        EXPECT_EQ(t, want) << c.From.Year << "-" << c.From.Month << "-" << c.From.Day << " " << c.From.Hour
                           << ":" << c.From.Minute << ":" << c.From.Second << " " << c.Seconds;
    }
}

TEST(MinuteOfYear, Table) {
    EXPECT_EQ(MinuteOfYear(Time(2024, 1, 1)), 0);
    EXPECT_EQ(MinuteOfYear(Time(2024, 1, 1, 23, 59)), 1439);
    EXPECT_EQ(MinuteOfYear(Time(2024, 3, 1)), 60 * 1440);
    EXPECT_EQ(MinuteOfYear(Time(2023, 3, 1)), 59 * 1440);
    EXPECT_EQ(MinuteOfYear(Time(2024, 12, 31, 23, 59)), 366 * 1440 - 1);
}

TEST(SummerBounds, Table) {
    struct Case {
        int Year, Start, End;
    };
    const Case cases[] = {{2024, 129720, 432120}, {2025, 126840, 429240}, {2000, 122520, 435000}};
    for (const Case& c : cases) {
        const TSummerBounds b = SummerBounds(c.Year);
        EXPECT_EQ(b.Year, c.Year);
        EXPECT_EQ(b.Start, c.Start) << c.Year;
        EXPECT_EQ(b.End, c.End) << c.Year;
    }
}

// Runs with TZ=Europe/London and puts the previous zone back afterwards.
class LondonZone : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) {
            saved_ = tz;
        }
        setenv("TZ", "Europe/London", 1);
        tzset();
    }
    void TearDown() override {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

    // The first instant from `from` on, in steps of `step` seconds, whose isdst differs from that of `from`.
    static std::time_t NextChange(std::time_t from, std::time_t step) {
        std::tm tm{};
        localtime_r(&from, &tm);
        const int dst = tm.tm_isdst;
        std::time_t t = from;
        for (int i = 0; i < 100000; ++i) {
            t += step;
            localtime_r(&t, &tm);
            if (tm.tm_isdst != dst) {
                return t;
            }
        }
        return -1;
    }

    // The UTC instant at which the zone's summer time begins or ends in the given month.
    static std::time_t Change(int year, int month) {
        std::tm start{};
        start.tm_year = year - 1900;
        start.tm_mon = month - 1;
        start.tm_mday = 1;
        start.tm_hour = 12;
        start.tm_isdst = -1;
        const std::time_t from = mktime(&start);
        const std::time_t hour = NextChange(from, 3600);
        return NextChange(hour - 3600, 60);
    }

  private:
    std::optional<std::string> saved_;
};

// The window's bounds are local wall-clock minutes: 02:00 BST in both months, i.e. the
// minute of the year, counted in BST, of the 01:00 UTC change.
TEST_F(LondonZone, SummerBoundsMatchTimeZoneDatabase2000To2099) {
    for (int year = 2000; year <= 2099; ++year) {
        const TSummerBounds b = SummerBounds(year);
        for (const int month : {3, 10}) {
            const std::time_t change = Change(year, month);
            ASSERT_NE(change, -1) << year << "/" << month;
            std::tm utc{};
            gmtime_r(&change, &utc);
            EXPECT_EQ(utc.tm_hour, 1) << year << "/" << month;
            EXPECT_EQ(utc.tm_min, 0) << year << "/" << month;
            EXPECT_EQ(utc.tm_wday, 0) << year << "/" << month;
            EXPECT_EQ(utc.tm_mon, month - 1) << year << "/" << month;
            EXPECT_GE(utc.tm_mday, 25) << year << "/" << month;
            // In BST the change is 02:00 local: after it in March, just before it (01:59 + 1) in October.
            std::tm local{};
            const std::time_t bstInstant = month == 3 ? change : change - 60;
            localtime_r(&bstInstant, &local);
            ASSERT_EQ(local.tm_isdst, 1) << year << "/" << month;
            const int minuteOfYear =
                local.tm_yday * 1440 + local.tm_hour * 60 + local.tm_min + (month == 3 ? 0 : 1);
            EXPECT_EQ(month == 3 ? b.Start : b.End, minuteOfYear) << year << "/" << month;
        }
    }
}

TEST(SummerPhase, Table) {
    struct Case {
        SYSTEMTIME Local;
        unsigned Phase;
    };
    const Case cases[] = {
        {Time(2024, 1, 1), 0},          {Time(2024, 3, 30, 23, 59), 0}, {Time(2024, 3, 31, 0, 59), 0},
        {Time(2024, 3, 31, 1, 0), 2},   {Time(2024, 3, 31, 1, 59), 2},  {Time(2024, 3, 31, 2, 0), 1},
        {Time(2024, 7, 1), 1},          {Time(2024, 10, 27, 0, 59), 1}, {Time(2024, 10, 27, 1, 0), 3},
        {Time(2024, 10, 27, 1, 59), 3}, {Time(2024, 10, 27, 2, 0), 0},  {Time(2024, 12, 31, 23, 59), 0},
        {Time(2025, 3, 30, 0, 59), 0},  {Time(2025, 3, 30, 1, 0), 2},   {Time(2025, 3, 30, 3, 0), 1},
        {Time(2025, 3, 31, 1, 30), 1},  {Time(2025, 10, 26, 0, 59), 1}, {Time(2025, 10, 26, 1, 0), 3},
        {Time(2025, 10, 26, 2, 0), 0},  {Time(2025, 10, 27, 1, 30), 0},
    };
    for (const Case& c : cases) {
        const SYSTEMTIME& t = c.Local;
        EXPECT_EQ(SummerPhaseOf(t), c.Phase)
            << t.Year << "-" << t.Month << "-" << t.Day << " " << t.Hour << ":" << t.Minute;
        EXPECT_EQ(SummerPhase(MinuteOfYear(t), SummerBounds(t.Year)), c.Phase);
    }
}

TEST(MinutesBetween, TableBothWays) {
    struct Case {
        SYSTEMTIME A, B;
        int Minutes;
    };
    const Case cases[] = {
        {Time(2024, 1, 31, 23, 59), Time(2024, 2, 1, 0, 1), 2},
        {Time(2023, 12, 31, 23, 59), Time(2024, 1, 1, 0, 0), 1},
        {Time(2024, 3, 1), Time(2024, 2, 28), 2880},
        {Time(2023, 3, 1), Time(2023, 2, 28), 1440},
        {Time(2024, 5, 8, 12, 0, 1), Time(2024, 5, 8, 12, 0, 59), 0},
        {Time(2024, 5, 8, 12, 0, 59), Time(2024, 5, 8, 12, 1, 0), 1},
        {Time(2024, 1, 1), Time(2025, 1, 1), 366 * 1440},
        {Time(2000, 1, 1), Time(2100, 1, 1), 36525 * 1440},
        {Time(0, 12, 31), Time(1, 1, 1), 1440},
        {Time(0, 1, 1), Time(1, 1, 1), 366 * 1440},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MinutesBetween(c.A, c.B), c.Minutes) << c.A.Year << "-" << c.A.Month << "-" << c.A.Day;
        EXPECT_EQ(MinutesBetween(c.B, c.A), c.Minutes) << c.B.Year << "-" << c.B.Month << "-" << c.B.Day;
    }
}

// Years far apart only need to read as far apart; the distance must not wrap negative.
TEST(MinutesBetween, FarApartStaysPositive) {
    EXPECT_EQ(MinutesBetween(Time(1, 1, 1), Time(65535, 12, 31)), 2147483647);
}

} // namespace
} // namespace tempix
