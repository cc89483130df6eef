// Time samples under the robust decoder: simulated live receptions, each sample against the true second.
#include "tempix/core/TimeSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/MainDriver.h"
#include "decode/MsfFrame.h"
#include "platform/LondonTime.h"
#include "sim/SimOptions.h"
#include "sim/SimSignal.h"
#include "support/RobustSimRun.h"
#include "tempix/decode/RobustDecoder.h"

namespace tempix {
namespace {

constexpr std::int64_t SecondNs = 1000000000;
const std::int64_t Lead = PulseLeadNs(28, 0.0);

struct SampleStats {
    long Samples = 0;
    long Labels = 0;
    std::int64_t FirstLabelMinute = -1; // minutes from the start
    std::int64_t Minutes = 0;           // of the run
    std::set<std::int64_t> SampledMinutes;
    double SumMs = 0;
    double SumSquaresMs = 0;
    double WorstMs = 0; // the largest error either way
    // The share of the minutes after the first label's with a sample.
    double Share() const {
        long after = 0;
        for (std::int64_t m : SampledMinutes) {
            after += m > FirstLabelMinute ? 1 : 0;
        }
        const std::int64_t n = Minutes - 1 - FirstLabelMinute;
        return n > 0 ? static_cast<double>(after) / static_cast<double>(n) : 0.0;
    }
    double SpreadMs() const {
        const double mean = SumMs / static_cast<double>(Samples);
        return std::sqrt(SumSquaresMs / static_cast<double>(Samples) - mean * mean);
    }
};

// A simulated reception, each character fed with its arrival time to the
// robust decoder and then to the sample rule, with the clock rule's
// outcome at a label that follows the one before: set, or refused (the
// allowed difference). The arrival times are on the true clock, so a
// sample's error is its true time less its pulse start.
SampleStats RunSim(const TSimOptions& options, TClockOutcome atFollowingLabel = TClockOutcome::Set) {
    std::string zoneError;
    EXPECT_TRUE(UseLondonZone(zoneError)) << zoneError;
    TSimSignal signal(options);
    auto robust = std::make_unique<TRobustDecoder>();
    TRobustSampleRule rule;
    rule.LeadNs = Lead;
    TSimChar chars[kMaxCharsPerSecond];
    SampleStats stats;
    stats.Minutes = options.Seconds / 60;
    for (std::int64_t second = 0; !signal.Done(); ++second) {
        const std::size_t n = signal.NextSecond(chars);
        for (std::size_t i = 0; i < n; ++i) {
            const std::int64_t atNs = options.StartUtc * SecondNs + std::llround(chars[i].AtMs * 1e6);
            const TRobustLabel& label = robust->Feed(chars[i].Value, 0, atNs);
            if (label.Labelled) {
                ++stats.Labels;
                if (stats.FirstLabelMinute < 0) {
                    stats.FirstLabelMinute = second / 60;
                }
            }
            const TClockOutcome clock =
                label.Labelled && label.Follows ? atFollowingLabel : TClockOutcome::None;
            TimeSample s;
            if (!RobustSampleStep(rule, *robust, clock, atNs, s)) {
                continue;
            }
            ++stats.Samples;
            const double errorMs = static_cast<double>(s.TrueNs - s.SystemNs) / 1e6;
            stats.SumMs += errorMs;
            stats.SumSquaresMs += errorMs * errorMs;
            stats.WorstMs = std::max(stats.WorstMs, std::fabs(errorMs));
            stats.SampledMinutes.insert(s.TrueNs / SecondNs / 60 - options.StartUtc / 60);
        }
    }
    return stats;
}

TSimOptions Noisy(double fault, double jitterMs, std::uint64_t seed) {
    std::int64_t start = 0;
    EXPECT_TRUE(ParseUtcStart("2024-10-26T21:00Z", start));
    return test::NoisySim(start, 60, fault, jitterMs, seed);
}

// An hour at 5 % of every fault (a character garbled, lost or followed by
// an extra one), without edge jitter and with 15 ms of it: samples in at
// least 90 % of the minutes after the first label, every one within 5 ms
// of the true second without jitter, and spread no wider than the jitter
// with it (none a second off: within 4 jitters).
TEST(RobustSamples, ANoisyReceptionFeedsNearlyEveryMinuteAtTheTrueSecond) {
    const struct {
        const char* Name;
        double JitterMs;
        std::uint64_t Seed;
        double WorstMs;
    } cases[] = {
        {"no jitter", 0.0, 3, 5.0},
        {"no jitter, another night", 0.0, 4, 5.0},
        {"15 ms of jitter", 15.0, 3, 60.0},
        {"15 ms of jitter, another night", 15.0, 4, 60.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const SampleStats s = RunSim(Noisy(0.05, c.JitterMs, c.Seed));
        ASSERT_GE(s.FirstLabelMinute, 0) << "no label";
        EXPECT_LE(s.FirstLabelMinute, 6);
        EXPECT_GE(s.Share(), 0.90) << s.SampledMinutes.size() << " minutes with samples";
        EXPECT_GT(s.Samples, 40L * 50) << "most pulses of those minutes";
        EXPECT_LE(s.WorstMs, c.WorstMs);
        if (c.JitterMs > 0) {
            EXPECT_LE(s.SpreadMs(), c.JitterMs);
        }
        std::printf("%s: %ld samples, %zu minutes of %lld after the first label (%.1f %%), spread %.2f ms, "
                    "worst %.2f ms\n",
                    c.Name, s.Samples, s.SampledMinutes.size(),
                    static_cast<long long>(s.Minutes - 1 - s.FirstLabelMinute), 100 * s.Share(), s.SpreadMs(),
                    s.WorstMs);
    }
}

// A label the clock rule refused for lying too far from the system clock
// fixes no true time: no sample.
TEST(RobustSamples, TheDifferenceGuardHoldsThemBack) {
    const SampleStats s = RunSim(Noisy(0.01, 0.0, 5), TClockOutcome::Refused);
    EXPECT_GT(s.Labels, 30);
    EXPECT_EQ(s.Samples, 0);
}

// Every sample of a run, as the time source hands them out: the byte's
// true second (second 0 of 10:00 UTC is 0) and its error in ms.
struct Sampled final : TDriverEvents {
    explicit Sampled(const TRobustDecoder* robust, const test::Driver& d) : Robust(robust), D(d) {
        Rules.SetLead(Lead);
    }
    void ByteDone(const TDecoderState& state, TClockOutcome clock) override {
        TimeSample s;
        const std::int64_t arrival = *D.port.LastArrival();
        if (TimeSampleStep(Rules, state, Robust, clock, arrival, s)) {
            Seconds.push_back(s.TrueNs / SecondNs - Start);
            EXPECT_EQ(s.SystemNs, arrival - Lead);
        }
    }
    static constexpr std::int64_t Start = 1717236000; // 2024-06-01 10:00 UTC
    const TRobustDecoder* Robust;
    const test::Driver& D;
    TSampleRules Rules;
    std::vector<std::int64_t> Seconds;
};

// Through the driver, on a port that stamps each byte as it came: without
// the robust decoder the samples are the strict rule's, from the marker
// of the first minute it accepts (the third, 10:02) on, one for every
// second; with it they come from the labels. A signal whose every minute
// has one pulse garbled (second 30) never gives the strict rule two
// perfect minutes: no sample without the robust decoder, and with it the
// pulses, garbled one included, at their true seconds.
TEST(RobustSamples, WithoutTheRobustDecoderTheStrictRuleAloneGivesThem) {
    const struct {
        const char* Name;
        bool Robust;
        bool Garbled;
        std::int64_t First; // the first sample's second, -1: none
    } cases[] = {
        {"strict, clean", false, false, 120},
        {"strict, a pulse garbled every minute", false, true, -1},
        {"robust, clean", true, false, -2},
        {"robust, a pulse garbled every minute", true, true, -2},
    };
    constexpr int Seconds = 8 * 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        test::Driver d({"-NoReg", "-PSet,1,28,"});
        TRobustDecoder robust;
        if (c.Robust) {
            d.model.Robust = &robust;
        }
        Sampled sampled(c.Robust ? &robust : nullptr, d);
        d.model.Events = &sampled;
        d.model.FormCreate();
        d.ticks.Advance(3000);
        for (std::int64_t i = 0; i < Seconds; ++i) {
            const auto minute = static_cast<unsigned>(i / 60 + 1);
            std::uint8_t byte = test::FrameBytes(test::Frame(2024, 6, 1, 6, 11, minute, true))[i % 60];
            if (c.Garbled && i % 60 == 30) {
                byte = 0x3C;
            }
            d.port.ArriveAt(byte, (Sampled::Start + i) * SecondNs + Lead);
            d.PollAfter(1000);
        }
        if (c.First == -1) {
            EXPECT_TRUE(sampled.Seconds.empty());
            continue;
        }
        ASSERT_FALSE(sampled.Seconds.empty());
        if (c.First >= 0) {
            EXPECT_EQ(sampled.Seconds.front(), c.First);
        } else {
            // A label comes three bytes after its marker, within five minutes.
            EXPECT_EQ(sampled.Seconds.front() % 60, 3);
            EXPECT_LE(sampled.Seconds.front(), 5 * 60 + 3);
        }
        // From then on every second, each at its true time.
        for (std::size_t k = 0; k < sampled.Seconds.size(); ++k) {
            EXPECT_EQ(sampled.Seconds[k], sampled.Seconds.front() + static_cast<std::int64_t>(k)) << k;
        }
        EXPECT_EQ(sampled.Seconds.back(), Seconds - 1);
    }
}

} // namespace
} // namespace tempix
