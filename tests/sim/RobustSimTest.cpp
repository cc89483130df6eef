// The robust decoder on noisy simulated receptions over summer-time, month, year and century changes.
#include <gtest/gtest.h>

#include "sim/SimOptions.h"
#include "sim/SimSignal.h"
#include "sim/SimTestUtil.h"
#include "support/RobustSimRun.h"

namespace tempix {
namespace {

using test::DecodeSimRun;
using TRun = test::TRobustSimRun;

struct TNoisyCase {
    const char* Name;
    const char* Around; // the change, UTC
    std::uint64_t Seed;
};

const TNoisyCase kChanges[] = {
    {"summer time begins", "2024-03-31T01:00Z", 1}, {"summer time ends", "2024-10-27T01:00Z", 2},
    {"month end", "2024-05-31T23:00Z", 3},          {"leap day", "2024-02-29T00:00Z", 4},
    {"year end", "2024-12-31T23:00Z", 5},           {"century end", "2099-12-31T23:00Z", 6},
};

// Three hours around each change, with two and with five per cent of every
// fault and the pulse edges jittering, from the bytes alone and with the
// characters' arrival times.
TEST(RobustSim, NoisyRunsOverTheChangesLabelNothingWrong) {
    simtest::UseLondon();
    struct TNoise {
        double Fault;
        double JitterMs;
        bool Arrivals;
    };
    const TNoise noises[] = {{0.02, 10, false}, {0.05, 15, false}, {0.05, 15, true}};
    for (const TNoise& noise : noises) {
        for (const TNoisyCase& c : kChanges) {
            TSimOptions options;
            ASSERT_TRUE(ParseUtcStart(c.Around, options.StartUtc)) << c.Name;
            options.StartUtc -= 90 * 60;
            options.Seconds = 180 * 60;
            options.Wrong = noise.Fault;
            options.Lose = noise.Fault;
            options.Extra = noise.Fault;
            options.JitterMs = noise.JitterMs;
            options.Seed = c.Seed;
            const TRun run = DecodeSimRun(options, noise.Arrivals);
            EXPECT_EQ(run.Wrong, 0) << c.Name << " at " << noise.Fault << (noise.Arrivals ? " timed" : "");
            // After 2099 the two year digits name no year the decoder knows:
            // the labels stop there.
            EXPECT_GT(run.Labels, run.Minutes / 2) << c.Name << " at " << noise.Fault << (noise.Arrivals ? " timed" : "");
        }
    }
}

TEST(RobustSim, CleanRunLabelsAlmostEveryMinuteAndNothingWrong) {
    simtest::UseLondon();
    TSimOptions options;
    ASSERT_TRUE(ParseUtcStart("2024-06-01T10:00Z", options.StartUtc));
    options.Seconds = 120 * 60;
    const TRun run = DecodeSimRun(options);
    EXPECT_EQ(run.Wrong, 0);
    EXPECT_GE(run.Labels, run.Minutes * 9 / 10);
}

} // namespace
} // namespace tempix
