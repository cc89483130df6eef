// Time samples: which second pulses have a known true time, and when each began.
#pragma once

#include <cstdint>

#include "platform/TimeSample.h"
#include "tempix/core/Main.h"
#include "tempix/decode/HdlEmp.h"
#include "tempix/decode/RobustDecoder.h"

namespace tempix {

// A character is delivered when its stop bit is sampled, 9.5 bit times
// after the falling edge of the pulse that started it: that lead plus the
// receiver's own delay is taken off a byte's arrival to get its pulse start.
std::int64_t PulseLeadNs(std::int32_t baud, double receiverDelayMs);

// The state of the rule that hands out samples. A pulse has a known true
// time from the marker of a minute that the clock rule accepted (perfect,
// following the minute before, within the allowed difference when that
// guard is on) for as long as every marker since came on time after a full
// count: it is that minute's UTC plus its second number. A pulse whose
// offset (true minus system time) moved by more than MaxStepNs from the
// one before (a byte lost or one too many) ends it until the rule accepts
// a minute again.
struct TSampleRule {
    static constexpr std::int64_t MaxStepNs = 200000000;

    std::int64_t LeadNs = 0;
    bool Anchored = false;
    std::int64_t MinuteUtcMs = 0; // UTC of the marker the count runs from
    bool HaveOffset = false;
    std::int64_t LastOffsetNs = 0;
};

// One byte's step, after the clock rule ran on it (its outcome in clock);
// arrivalNs is when the byte arrived on the system clock. True with the
// byte's sample in out.
bool SampleStep(TSampleRule& rule, const TDecoderState& state, TClockOutcome clock, std::int64_t arrivalNs,
                TimeSample& out);

// The rule under the robust decoder. A label that follows the one before
// (and that the clock rule did not refuse, when the difference guard is on)
// fixes the true time of its byte: its minute and second; a later label
// that agrees with the count below renews it as well. From there the
// locked second grid counts the seconds, so every later byte that the
// alignment takes for the pulse of the second the count gives, at odds of
// at least SurePulse, has a known true time: the label's minute plus the
// seconds counted. Passed over, the count going on: a byte taken for an
// extra character at those odds, and one whose place the alignment agrees
// with but not quite surely as the pulse (Doubt to SurePulse: through edge
// jitter a pulse and an extra character near the grid look alike). The
// first doubt about the count itself ends it until the next such label:
// the alignment putting the byte elsewhere (below Doubt), a second byte in
// a second already counted, the grid's lock or count lost, the end of the
// second minute after the last label's, or an offset that moved by more
// than MaxStepNs from the one before.
struct TRobustSampleRule {
    static constexpr float SurePulse = 0.99F;
    static constexpr float Doubt = 0.9F;
    static constexpr std::int64_t MaxStepNs = TSampleRule::MaxStepNs;
    static constexpr std::int64_t MaxSeconds = 180; // from the label's minute start

    std::int64_t LeadNs = 0;
    bool Anchored = false;
    std::int64_t MinuteUtcMs = 0; // UTC of the label's minute start
    std::int64_t MinuteCount = 0; // the grid's count of seconds at that start
    std::int64_t LastCount = 0;   // the grid's count of the last pulse taken
    bool HaveOffset = false;
    std::int64_t LastOffsetNs = 0;
};

// One byte's step, after the robust decoder was fed it and the clock rule
// ran on it (its outcome in clock); arrivalNs is when the byte arrived on
// the system clock. True with the byte's sample in out.
bool RobustSampleStep(TRobustSampleRule& rule, const TRobustDecoder& robust, TClockOutcome clock,
                      std::int64_t arrivalNs, TimeSample& out);

// Both rules, of which one applies: the robust one when the robust
// decoder runs (robust not null), else the strict one.
struct TSampleRules {
    TSampleRule Strict;
    TRobustSampleRule Robust;
    void SetLead(std::int64_t leadNs) {
        Strict.LeadNs = leadNs;
        Robust.LeadNs = leadNs;
    }
};
bool TimeSampleStep(TSampleRules& rules, const TDecoderState& state, const TRobustDecoder* robust,
                    TClockOutcome clock, std::int64_t arrivalNs, TimeSample& out);

} // namespace tempix
