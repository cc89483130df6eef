// The robust decoder names no year outside the hundred years it is told, and labels nothing that is not MSF.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>

#include "sim/SimOptions.h"
#include "sim/SimSignal.h"
#include "sim/SimTestUtil.h"
#include "support/RobustSimRun.h"

namespace tempix {
namespace {

using test::DecodeSimRun;
using TRun = test::TRobustSimRun;

struct TCenturyCase {
    const char* Name;
    const char* Start; // of the log, UTC
    const char* Today; // the decoder's today, UTC
    int Minutes;
    double Fault; // every fault at this rate
    bool Arrivals;
    bool Labels; // right labels expected (else none at all)
};

// Across the century end and after it the two year digits are 99 and 00:
// taken in the hundred years around today they name the true year. With a
// today whose hundred years end before the log (2026: 1976 to 2075) no
// candidate is the true time, and however far ahead of its rivals the
// best one is, it explains the bytes far worse than the true frames would:
// no label.
TEST(RobustSim, OverTheCenturyEndLabelsAreRightOrNone) {
    simtest::UseLondon();
    const TCenturyCase cases[] = {
        {"the night across the century end", "2099-12-31T23:00Z", "2099-12-31T23:00Z", 120, 0.02, false,
         true},
        {"the same with arrival times", "2099-12-31T23:00Z", "2099-12-31T23:00Z", 120, 0.05, true, true},
        {"a log that starts after it", "2100-01-01T00:30Z", "2100-01-01T00:30Z", 90, 0.02, false, true},
        {"the same, today in 2026", "2100-01-01T00:30Z", "2026-12-31T12:00Z", 90, 0.02, false, false},
        {"clean, today in 2026", "2100-01-01T00:30Z", "2026-12-31T12:00Z", 90, 0, false, false},
        {"clean with arrival times, today in 2026", "2100-01-01T00:30Z", "2026-12-31T12:00Z", 90, 0, true,
         false},
        {"a log of 2080, today in 2026", "2080-03-01T00:30Z", "2026-12-31T12:00Z", 90, 0.02, true, false},
    };
    for (const TCenturyCase& c : cases) {
        std::int64_t start = 0;
        ASSERT_TRUE(ParseUtcStart(c.Start, start)) << c.Name;
        test::TSimRunSetup setup;
        ASSERT_TRUE(ParseUtcStart(c.Today, setup.TodayUtc)) << c.Name;
        const TSimOptions options = test::NoisySim(start, c.Minutes, c.Fault, c.Fault > 0 ? 10 : 0, 7);
        const TRun run = DecodeSimRun(options, c.Arrivals, setup);
        EXPECT_EQ(run.Wrong, 0) << c.Name;
        if (c.Labels) {
            EXPECT_GT(run.Labels, run.Minutes / 2) << c.Name;
        } else {
            EXPECT_EQ(run.Labels, 0) << c.Name;
        }
    }
}

// From the bytes alone, after half a day of year bits 99 learnt as
// constant, all of them change at the century end: a noisy night (two per
// cent of every fault, seed 2) whose alignment then slid one second over
// the data bits, so that the bits as placed favoured 2100-02-20 and only
// the bits read one second off the true time. It stopped labelling 16
// minutes after the change for the rest of the day; the true time, the
// best of the bits read one second off, is labelled on.
TEST(RobustSim, FromTheBytesAloneTheCenturyEndGoesOnLabelling) {
    simtest::UseLondon();
    std::int64_t start = 0;
    ASSERT_TRUE(ParseUtcStart("2099-12-31T12:00Z", start));
    const TSimOptions options = test::NoisySim(start, 14 * 60, 0.02, 10, 2);
    std::int64_t after = 0;
    ASSERT_TRUE(ParseUtcStart("2100-01-01T00:30Z", after));
    long late = 0; // labels from 00:30 to 02:00
    test::TSimRunSetup setup;
    setup.EachByte = [&](const TRobustDecoder&, const TRobustLabel& label, std::int64_t atNs) {
        late += label.Labelled && atNs / 1000000000 >= after ? 1 : 0;
    };
    const TRun run = DecodeSimRun(options, false, setup);
    EXPECT_EQ(run.Wrong, 0);
    EXPECT_GE(late, 45) << run.Labels << " labels";
}

// A receiver that inverts its output gives every byte's complement: a
// stream of the same rhythm, but no frame of the time code fits it.
TEST(RobustSim, InvertedBytesGetNoLabel) {
    simtest::UseLondon();
    struct TCase {
        const char* Name;
        double Fault;
        bool Arrivals;
    };
    const TCase cases[] = {
        {"clean", 0, false},
        {"clean with arrival times", 0, true},
        {"two per cent of every fault", 0.02, false},
        {"five per cent with arrival times", 0.05, true},
    };
    for (const TCase& c : cases) {
        std::int64_t start = 0;
        ASSERT_TRUE(ParseUtcStart("2024-06-01T10:00Z", start));
        const TSimOptions options = test::NoisySim(start, 90, c.Fault, 0, 3);
        test::TSimRunSetup setup;
        setup.Xor = 0xFF;
        const TRun run = DecodeSimRun(options, c.Arrivals, setup);
        EXPECT_EQ(run.Labels, 0) << c.Name;
    }
}

} // namespace
} // namespace tempix
