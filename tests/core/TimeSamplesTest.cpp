// Tests of the time sample rule: which pulses have a known true time, and the pulse start at 28 baud.
#include "tempix/core/TimeSamples.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/SystemClock.h"

namespace tempix {
namespace {

TEST(PulseLead, NineAndAHalfBitTimesPlusTheReceiversDelay) {
    EXPECT_EQ(PulseLeadNs(28, 0.0), 339285714); // 9.5 / 28 s
    EXPECT_EQ(PulseLeadNs(28, 12.5), 351785714);
    EXPECT_EQ(PulseLeadNs(50, 0.0), 190000000);
    EXPECT_EQ(PulseLeadNs(0, 3.0), 3000000) << "no rate: the delay alone";
}

// One byte as the decoder leaves it for the observers. Minutes begin at
// 12:00 UTC on 2024-06-01 plus the minute number given.
constexpr std::int64_t Noon = 1717243200000; // ms since the epoch
constexpr std::int64_t Lead = 339285714;

struct Byte {
    enum Kind { Pulse, Marker } What = Pulse;
    // For markers: how the minute that ended came out.
    bool Follows = false;
    bool Full = true;
    bool OnTime = true;
    bool Perfect = false;
    int Minute = 0; // the minute that begins at the marker, from noon
    TClockOutcome Clock = TClockOutcome::None;
    int ArrivalShiftMs = 0; // moves the byte's arrival off its true second
};

Byte Accepted(int minute, TClockOutcome clock = TClockOutcome::Set) {
    return {Byte::Marker, true, true, true, true, minute, clock};
}
Byte OnTime() {
    return {Byte::Marker, false, true, true, false};
}

struct Outcome {
    int Samples = 0;
    std::vector<std::int64_t> TrueMs; // of each sample
};

// RunBytes runs the bytes one second apart through the rule; the system clock is
// 2.5 ms behind the true time and every byte arrives 9.5 bit times after
// its pulse began.
Outcome RunBytes(const std::vector<Byte>& bytes, int firstMinute = 0) {
    TSampleRule rule;
    rule.LeadNs = Lead;
    TDecoderState state;
    // The first byte is the marker that begins minute firstMinute.
    std::int64_t trueMs = Noon + firstMinute * 60000LL - 1000;
    Outcome out;
    for (const Byte& b : bytes) {
        trueMs += 1000;
        state.Pulse.Marker = b.What == Byte::Marker;
        if (state.Pulse.Marker) {
            state.Pulse.Count = 0;
            TMinuteRec& m = state.Previous;
            m.Follows = b.Follows;
            m.FullMinute = b.Full;
            m.TimingOk = b.OnTime;
            m.Quality = b.Perfect ? 43 : 30;
            // As decoded: with the fixed part the clock setting adds.
            m.UtcTime = EpochMsToUtc(Noon + b.Minute * 60000LL + 150);
        } else {
            ++state.Pulse.Count;
        }
        const std::int64_t systemNs = (trueMs * 1000000) - 2500000;
        const std::int64_t arrival = systemNs + Lead + b.ArrivalShiftMs * 1000000LL;
        TimeSample s;
        if (SampleStep(rule, state, b.Clock, arrival, s)) {
            ++out.Samples;
            out.TrueMs.push_back(s.TrueNs / 1000000);
            EXPECT_EQ(s.TrueNs - s.SystemNs, 2500000 - b.ArrivalShiftMs * 1000000LL);
        }
    }
    return out;
}

// A minute of bytes: the marker, then 59 pulses.
void AddMinute(std::vector<Byte>& bytes, const Byte& marker) {
    bytes.push_back(marker);
    for (int i = 0; i < 59; ++i)
        bytes.push_back(Byte{});
}

TEST(TimeSamples, TheAcceptedMinuteAndItsSecondsAtTheirTrueTime) {
    std::vector<Byte> bytes;
    AddMinute(bytes, Accepted(1));
    // The marker of 12:01 is second 0; each pulse after it one second more
    // (the times are only right if bytes are one true second apart, which
    // Run makes them).
    const Outcome o = RunBytes(bytes, 1);
    ASSERT_EQ(o.Samples, 60);
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(o.TrueMs[static_cast<std::size_t>(i)], Noon + 60000 + i * 1000LL) << i;
}

TEST(TimeSamples, WhichPulsesGetSamples) {
    const struct {
        const char* Name;
        std::vector<Byte> Markers; // each followed by 59 pulses
        int Samples;
    } cases[] = {
        {"none before the first accepted minute", {OnTime(), OnTime()}, 0},
        {"from the accepted minute on", {OnTime(), Accepted(1)}, 60},
        {"on-time markers after a full count go on", {Accepted(0), OnTime(), OnTime()}, 180},
        {"a late marker ends it", {Accepted(0), {Byte::Marker, false, true, false}, OnTime()}, 60},
        {"a wrong count ends it", {Accepted(0), {Byte::Marker, false, false, true}, OnTime()}, 60},
        {"until the rule accepts a minute again",
         {Accepted(0), {Byte::Marker, false, false, true}, OnTime(), Accepted(3)},
         120},
        {"a minute refused by the allowed difference is no anchor",
         {Accepted(0, TClockOutcome::Refused), OnTime()},
         0},
        {"an accepted minute whose setting failed is one", {Accepted(0, TClockOutcome::Failed)}, 60},
        {"a decoded minute that disagrees with the count ends it",
         {Accepted(0), {Byte::Marker, false, true, true, true, 5}},
         60},
        {"a decoded minute that agrees goes on",
         {Accepted(0), {Byte::Marker, false, true, true, true, 1}},
         120},
    };
    for (const auto& c : cases) {
        std::vector<Byte> bytes;
        for (const Byte& m : c.Markers)
            AddMinute(bytes, m);
        EXPECT_EQ(RunBytes(bytes).Samples, c.Samples) << c.Name;
    }
}

// A byte lost or one too many moves the count off the true seconds: the
// offset jumps, and there are no samples until a minute is accepted again.
TEST(TimeSamples, AByteTooManyOrMissingEndsTheSamples) {
    std::vector<Byte> bytes;
    AddMinute(bytes, Accepted(0));
    bytes[20].ArrivalShiftMs = -700; // an extra character 300 ms after the one before
    EXPECT_EQ(RunBytes(bytes).Samples, 20);
    bytes[20].ArrivalShiftMs = 0;
    // Jitter of a few milliseconds is no jump.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i].ArrivalShiftMs = (i % 2 == 0) ? 3 : -3;
    EXPECT_EQ(RunBytes(bytes).Samples, 60);
}

TEST(TimeSamples, NoSampleBeyondSecond59) {
    std::vector<Byte> bytes;
    AddMinute(bytes, Accepted(0));
    bytes.push_back(Byte{}); // a 61st second (a lost marker)
    bytes.push_back(Byte{});
    bytes.push_back(OnTime()); // too late, and not full anyway
    EXPECT_EQ(RunBytes(bytes).Samples, 60);
}

} // namespace
} // namespace tempix
