// The minute frame: UK civil time from the tz database, flags, DUT1, and what the decoder makes of it.
#include "sim/SimFrame.h"

#include <gtest/gtest.h>

#include "SimTestUtil.h"
#include "platform/SystemClock.h"
#include "sim/SimOptions.h"
#include "tempix/decode/KHz60.h"

namespace tempix {
namespace {

using simtest::DecodeRun;
using simtest::RunChars;

class SimFrame : public ::testing::Test {
  protected:
    void SetUp() override { simtest::UseLondon(); }
};

std::int64_t Utc(const char* text) {
    std::int64_t t = 0;
    EXPECT_TRUE(ParseUtcStart(text, t)) << text;
    return t;
}

// The flags byte as the decoder reads it: bit 6 second 53, bit 1 second 58.
unsigned FlagsOf(const TMsfFrame& f) {
    return (f.B[53] ? 0x40u : 0u) | (f.B[58] ? 0x02u : 0u);
}

struct DescribeCase {
    const char* MinuteUtc;
    unsigned Year, Month, Day, DayOfWeek, Hour, Minute;
    unsigned Flags;
};

// UK civil time of described minutes, as the law gives it: the changes are
// at 01:00 UTC on the last Sundays of March and October (2024-03-31 and
// 2024-10-27); the warning covers the sixty minutes that start in the hour
// before a change.
TEST_F(SimFrame, DescribedMinuteIsUkCivilTime) {
    const DescribeCase cases[] = {
        {"2024-01-15T12:00Z", 2024, 1, 15, 1, 12, 0, 0x00},
        {"2024-06-01T09:01Z", 2024, 6, 1, 6, 10, 1, 0x02},
        {"2024-03-30T23:59Z", 2024, 3, 30, 6, 23, 59, 0x00},
        {"2024-03-31T00:00Z", 2024, 3, 31, 0, 0, 0, 0x40},
        {"2024-03-31T00:59Z", 2024, 3, 31, 0, 0, 59, 0x40},
        {"2024-03-31T01:00Z", 2024, 3, 31, 0, 2, 0, 0x02},
        {"2024-10-26T23:59Z", 2024, 10, 27, 0, 0, 59, 0x02},
        {"2024-10-27T00:00Z", 2024, 10, 27, 0, 1, 0, 0x42},
        {"2024-10-27T00:59Z", 2024, 10, 27, 0, 1, 59, 0x42},
        {"2024-10-27T01:00Z", 2024, 10, 27, 0, 1, 0, 0x00},
        {"2024-10-27T02:00Z", 2024, 10, 27, 0, 2, 0, 0x00},
        {"2024-05-31T23:20Z", 2024, 6, 1, 6, 0, 20, 0x02},
        {"2024-12-31T23:59Z", 2024, 12, 31, 2, 23, 59, 0x00},
        {"2000-02-29T08:30Z", 2000, 2, 29, 2, 8, 30, 0x00},
        {"2025-03-30T00:30Z", 2025, 3, 30, 0, 0, 30, 0x40},
        {"2025-10-26T00:30Z", 2025, 10, 26, 0, 1, 30, 0x42},
    };
    for (const DescribeCase& c : cases) {
        const TDescribedMinute m = DescribeMinute(Utc(c.MinuteUtc));
        EXPECT_EQ(m.Local.Year, c.Year) << c.MinuteUtc;
        EXPECT_EQ(m.Local.Month, c.Month) << c.MinuteUtc;
        EXPECT_EQ(m.Local.Day, c.Day) << c.MinuteUtc;
        EXPECT_EQ(m.Local.DayOfWeek, c.DayOfWeek) << c.MinuteUtc;
        EXPECT_EQ(m.Local.Hour, c.Hour) << c.MinuteUtc;
        EXPECT_EQ(m.Local.Minute, c.Minute) << c.MinuteUtc;
        TMsfFrame f;
        EncodeFrame(m, 0, f);
        EXPECT_EQ(FlagsOf(f), c.Flags) << c.MinuteUtc;
    }
}

// Over a whole year the zone changes exactly twice, and the warning is on
// in exactly the sixty minutes before each change.
TEST_F(SimFrame, WarningWindowsOfAYear) {
    const std::int64_t march = Utc("2024-03-31T01:00Z");
    const std::int64_t october = Utc("2024-10-27T01:00Z");
    std::vector<std::int64_t> changes;
    std::int64_t warnings = 0;
    bool summer = DescribeMinute(Utc("2024-01-01T00:00Z")).Summer;
    for (std::int64_t t = Utc("2024-01-01T00:00Z"); t < Utc("2025-01-01T00:00Z"); t += 60) {
        const TDescribedMinute m = DescribeMinute(t);
        if (m.Summer != summer) {
            changes.push_back(t);
            summer = m.Summer;
        }
        if (m.Warning) {
            ++warnings;
            const bool inWindow = (t >= march - 3600 && t < march) || (t >= october - 3600 && t < october);
            EXPECT_TRUE(inWindow) << FormatUtc(t);
        }
    }
    EXPECT_EQ(changes, (std::vector<std::int64_t>{march, october}));
    EXPECT_EQ(warnings, 120);
}

TEST_F(SimFrame, FixedBitsAndParity) {
    TMsfFrame f;
    EncodeFrame(DescribeMinute(Utc("2024-06-01T09:01Z")), 0, f);
    // 52A to 59A: 01111110.
    const std::uint8_t tail[8] = {0, 1, 1, 1, 1, 1, 1, 0};
    for (unsigned s = 52; s <= 59; ++s) {
        EXPECT_EQ(f.A[s], tail[s - 52]) << s;
    }
    // Year 24 in BCD: 0010 0100, second 17 first.
    const std::uint8_t year[8] = {0, 0, 1, 0, 0, 1, 0, 0};
    for (unsigned s = 17; s <= 24; ++s) {
        EXPECT_EQ(f.A[s], year[s - 17]) << s;
    }
    // Odd parity: each group together with its parity bit holds an odd number of ones.
    const struct {
        unsigned First, Last, Parity;
    } groups[] = {{17, 24, 54}, {25, 35, 55}, {36, 38, 56}, {39, 51, 57}};
    for (const auto& g : groups) {
        unsigned ones = f.B[g.Parity];
        for (unsigned s = g.First; s <= g.Last; ++s) {
            ones += f.A[s];
        }
        EXPECT_EQ(ones % 2, 1u) << g.Parity;
    }
}

TEST_F(SimFrame, Dut1AsDoublePulses) {
    const struct {
        int Tenths;
        unsigned First, Count;
    } cases[] = {{0, 1, 0}, {3, 1, 3}, {8, 1, 8}, {-5, 9, 5}, {-8, 9, 8}};
    for (const auto& c : cases) {
        TSimOptions o;
        o.StartUtc = Utc("2024-06-01T10:00Z");
        o.Seconds = 60;
        o.Dut1Tenths = c.Tenths;
        const std::vector<TSimChar> chars = RunChars(o);
        ASSERT_EQ(chars.size(), 60u);
        for (unsigned s = 1; s <= 16; ++s) {
            const bool dbl = s >= c.First && s < c.First + c.Count;
            EXPECT_EQ(chars[s].Value, dbl ? 0x9C : 0xFC) << c.Tenths << " second " << s;
        }
    }
}

struct RoundTripCase {
    const char* Start;
    int Minutes;
    bool Summer;
};

// Runs through the receiver model and the driver's own decoder (high level
// check, so every pulse must land in its exact class): every full minute is
// perfect, decodes to the UTC minute that begins at its closing marker and
// follows the one before.
TEST_F(SimFrame, DecoderReadsEveryMinuteOfTheRun) {
    const RoundTripCase cases[] = {
        {"2024-06-01T10:00Z", 5, true},  {"2024-01-15T12:00Z", 5, false}, {"2023-12-31T23:57Z", 5, false},
        {"2024-02-28T23:57Z", 5, false}, {"2024-04-30T22:57Z", 5, true},  {"2024-10-27T00:00Z", 59, true},
        {"2024-10-27T02:00Z", 5, false},
    };
    for (const RoundTripCase& c : cases) {
        TSimOptions o;
        o.StartUtc = Utc(c.Start);
        o.Seconds = (c.Minutes + 1) * 60;
        const std::vector<TMinuteRec> minutes = DecodeRun(o, false);
        ASSERT_EQ(minutes.size(), static_cast<std::size_t>(c.Minutes + 1)) << c.Start;
        for (std::size_t i = 1; i < minutes.size(); ++i) {
            const TMinuteRec& m = minutes[i];
            const SYSTEMTIME want = EpochMsToUtc((o.StartUtc + static_cast<std::int64_t>(i) * 60) * 1000);
            EXPECT_TRUE(m.FullMinute && m.TimingOk) << c.Start << " minute " << i;
            EXPECT_EQ(m.Quality, 43) << c.Start << " minute " << i;
            EXPECT_EQ(m.Summer, c.Summer) << c.Start << " minute " << i;
            EXPECT_EQ(m.UtcTime.Year, want.Year) << c.Start;
            EXPECT_EQ(m.UtcTime.Month, want.Month) << c.Start;
            EXPECT_EQ(m.UtcTime.Day, want.Day) << c.Start;
            EXPECT_EQ(m.UtcTime.Hour, want.Hour) << c.Start << " minute " << i;
            EXPECT_EQ(m.UtcTime.Minute, want.Minute) << c.Start << " minute " << i;
            EXPECT_EQ(m.Follows, i >= 2) << c.Start << " minute " << i;
        }
    }
}

} // namespace
} // namespace tempix
