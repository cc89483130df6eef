// The robust decoder on noisy simulated receptions over summer-time, month, year and century changes.
#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <string>
#include <tuple>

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
    const char* Id;     // the case in the test's name
    const char* Around; // the change, UTC
    std::uint64_t Seed;
};

const TNoisyCase kChanges[] = {
    {"summer time begins", "SummerTimeBegins", "2024-03-31T01:00Z", 1},
    {"summer time ends", "SummerTimeEnds", "2024-10-27T01:00Z", 2},
    {"month end", "MonthEnd", "2024-05-31T23:00Z", 3},
    {"leap day", "LeapDay", "2024-02-29T00:00Z", 4},
    {"year end", "YearEnd", "2024-12-31T23:00Z", 5},
    {"century end", "CenturyEnd", "2099-12-31T23:00Z", 6},
};

struct TNoise {
    const char* Id;
    double Fault;
    double JitterMs;
    bool Arrivals;
};

// 2024-10-26 00:00 UTC, the start of the benchmark's days.
constexpr std::int64_t kBenchDay = 1729900800;

const TNoise kNoises[] = {{"TwoPercent", 0.02, 10, false},
                          {"FivePercent", 0.05, 15, false},
                          {"FivePercentTimed", 0.05, 15, true},
                          {"TenPercentTimed", 0.10, 30, true}};

// Three hours around each change, with two and with five per cent of every
// fault and the pulse edges jittering, from the bytes alone and with the
// characters' arrival times; with them also at ten per cent and 30 ms,
// where the bytes alone label nothing. No label wrong, and no clock
// setting more than half a second from the true time of its byte. Each run is a test of its own, so
// that they run side by side.
class RobustSimNoisyRun : public ::testing::TestWithParam<std::tuple<std::size_t, std::size_t>> {};

TEST_P(RobustSimNoisyRun, OverTheChangeLabelsNothingWrong) {
    simtest::UseLondon();
    const TNoise& noise = kNoises[std::get<0>(GetParam())];
    const TNoisyCase& c = kChanges[std::get<1>(GetParam())];
    std::int64_t around = 0;
    ASSERT_TRUE(ParseUtcStart(c.Around, around)) << c.Name;
    const TSimOptions options = test::NoisySim(around - 90 * 60, 180, noise.Fault, noise.JitterMs, c.Seed);
    const TRun run = DecodeSimRun(options, noise.Arrivals);
    EXPECT_EQ(run.Wrong, 0) << c.Name << " at " << noise.Fault << (noise.Arrivals ? " timed" : "");
    // Every clock setting within half a second of the true time of its byte.
    EXPECT_EQ(run.SettingsOff, 0) << c.Name << " at " << noise.Fault << (noise.Arrivals ? " timed" : "")
                                  << ": largest error " << run.MaxSettingErrorMs << " ms";
    // With arrival times most labels set the clock; from the bytes alone no
    // moment is sure enough (a zero may stand in for the marker, and the
    // bytes that tell come after it).
    if (noise.Arrivals) {
        EXPECT_GT(run.Settings, run.Labels / 2) << c.Name << " at " << noise.Fault << " timed";
    } else {
        EXPECT_EQ(run.Settings, 0) << c.Name << " at " << noise.Fault;
    }
    EXPECT_GT(run.Labels, run.Minutes / 2)
        << c.Name << " at " << noise.Fault << (noise.Arrivals ? " timed" : "");
}

INSTANTIATE_TEST_SUITE_P(RobustSim, RobustSimNoisyRun,
                         ::testing::Combine(::testing::Range<std::size_t>(0, std::size(kNoises)),
                                            ::testing::Range<std::size_t>(0, std::size(kChanges))),
                         [](const ::testing::TestParamInfo<RobustSimNoisyRun::ParamType>& run) {
                             return std::string(kNoises[std::get<0>(run.param)].Id) + "_" +
                                    kChanges[std::get<1>(run.param)].Id;
                         });

// Noisy days (five per cent of every fault, 15 ms of jitter) that each gave
// wrong labels from the bytes alone, up to just past the first of them: a
// zero of second 58 labelled as the marker (the marker lost, and the
// alignment still doubting it one byte after it), and a day whose
// alignment settled one second off over the data bits, so that the frames
// of a wrong time fitted best all day.
TEST(RobustSim, NoisyDaysThatGaveWrongLabelsFromTheBytesAlone) {
    simtest::UseLondon();
    struct TDay {
        const char* Name;
        std::uint64_t Seed;
        std::int64_t Minutes;
    };
    const TDay days[] = {
        {"a zero of second 58", 63, 150},
        {"the bits one second off", 86, 600},
    };
    for (const TDay& d : days) {
        const TRun run = DecodeSimRun(test::NoisySim(kBenchDay, d.Minutes, 0.05, 15, d.Seed));
        EXPECT_EQ(run.Wrong, 0) << d.Name;
    }
}

// Noisy days (five per cent of every fault, 15 ms of jitter) whose clock
// settings from the bytes alone were made at a zero taken for the next
// marker, up to just past that moment: an extra zero after the pulse of
// second 1 with the marker lost (1.57 s early; its label, one second off,
// is one of the wrong labels of the limits), the pulse of second 58
// garbled into a zero with the pulses after it lost (1.8 s late), and an
// extra zero just after the pulse of second 59 (0.77 s late). At that
// moment none of them is told from the marker by any byte before it, and
// the model doubts the true markers as much (by 1 to 30 in 10,000): no
// byte of the bytes alone is sure enough to set a clock.
TEST(RobustSim, ZerosTakenForTheNextMarkerSetNoClock) {
    simtest::UseLondon();
    struct TDay {
        const char* Name;
        std::uint64_t Seed;
        std::int64_t Minutes;
    };
    const TDay days[] = {
        {"an extra zero after the pulse of second 1, the marker lost", 19, 354},
        {"the pulse of second 58 garbled into a zero", 93, 614},
        {"an extra zero after the pulse of second 59", 53, 717},
    };
    for (const TDay& d : days) {
        const TRun run = DecodeSimRun(test::NoisySim(kBenchDay, d.Minutes, 0.05, 15, d.Seed));
        EXPECT_EQ(run.SettingsOff, 0) << d.Name << ": " << run.Settings << " settings, largest error "
                                      << run.MaxSettingErrorMs << " ms";
    }
}

// Runs of the benchmark that gave a wrong label, up to just past it. With
// arrival times: at ten per cent of every fault a zero 72 ms after a
// garbled marker taken for the marker (a day), a first label 1 h 40 min
// off (a bit of the hour and one of the minute wrong, a rival of two fields
// that the single-field variants did not hold), and at five per cent a
// minute labelled as its marker lost on an extra character of second 1,
// after the marker and a garbled pulse of second 1. From the bytes alone at
// five per cent: first labels at the right time of day but 6 weeks, 12
// years and 9 weeks off, by 20 to 29 nats over the rivals the search had
// found; at two and five per cent two more 12 years off and on another day
// of the week, whose date's bits the alignment had placed a second late
// (the true time fitted the bytes as well, but was no rival checked).
// Each run is a test of its own, so that they run side by side.
struct TWrongBefore {
    const char* Id; // the case in the test's name
    const char* Name;
    std::int64_t StartUtc;
    double Fault;
    double JitterMs;
    std::uint64_t Seed;
    std::int64_t Minutes;
    bool Arrivals;
};

const TWrongBefore kWrongBefore[] = {
    {"ZeroAfterAGarbledMarker", "a zero just after a garbled marker", kBenchDay, 0.10, 30, 38, 1231, true},
    {"FirstLabelTwoFieldsOff", "a first label two fields off", 1729990047, 0.10, 30, 1076, 15, true},
    {"ExtraCharacterInSecondOne", "an extra character after a garbled pulse of second 1", 1717196405, 0.05,
     15, 3132, 11, true},
    {"SixWeeksOff", "a first label 6 weeks off", 4102443004, 0.05, 15, 2353, 12, false},
    {"TwelveYearsOff", "a first label 12 years off", 1729984085, 0.05, 15, 3121, 12, false},
    {"NineWeeksOff", "a first label 9 weeks off", 1717196672, 0.05, 15, 3182, 12, false},
    {"DateASecondLate", "a first label 12 years off, its date's bits a second late", 1711844576, 0.02, 10,
     13230, 6, false},
    {"DateASecondLateFollowed", "two labels 12 years off in a row, their date's bits a second late",
     1729985295, 0.05, 15, 6966, 7, false},
};

class RobustSimWrongBefore : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RobustSimWrongBefore, NoisyRunThatGaveAWrongLabelGivesNone) {
    simtest::UseLondon();
    const TWrongBefore& t = kWrongBefore[GetParam()];
    const TRun run =
        DecodeSimRun(test::NoisySim(t.StartUtc, t.Minutes, t.Fault, t.JitterMs, t.Seed), t.Arrivals);
    EXPECT_EQ(run.Wrong, 0) << t.Name;
    if (t.Arrivals) {
        EXPECT_GT(run.Labels, 0) << t.Name;
    }
}

INSTANTIATE_TEST_SUITE_P(RobustSim, RobustSimWrongBefore,
                         ::testing::Range<std::size_t>(0, std::size(kWrongBefore)),
                         [](const ::testing::TestParamInfo<std::size_t>& run) {
                             return std::string(kWrongBefore[run.param].Id);
                         });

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
