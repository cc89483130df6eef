// Time samples: the anchor minute, the second count and the pulse start of each byte.
#include "tempix/core/TimeSamples.h"

#include <cmath>

#include "platform/SystemClock.h"

namespace tempix {

namespace {

// The minute's start: the decoded time carries the fixed part that the
// clock setting adds, which is no part of the true time.
std::int64_t MinuteStartMs(SYSTEMTIME t) {
    t.Second = 0;
    t.Milliseconds = 0;
    return UtcToEpochMs(t);
}

} // namespace

std::int64_t PulseLeadNs(std::int32_t baud, double receiverDelayMs) {
    const double bits = baud > 0 ? 9.5e9 / baud : 0.0;
    return std::llround(bits + receiverDelayMs * 1e6);
}

bool SampleStep(TSampleRule& rule, const TDecoderState& state, TClockOutcome clock, std::int64_t arrivalNs,
                TimeSample& out) {
    const TPulseState& pulse = state.Pulse;
    if (pulse.Marker) {
        const TMinuteRec& ended = state.Previous;
        const bool accepted = ended.Follows && clock != TClockOutcome::Refused;
        if (accepted) {
            rule.MinuteUtcMs = MinuteStartMs(ended.UtcTime);
            rule.Anchored = true;
        } else if (rule.Anchored && ended.FullMinute && ended.TimingOk &&
                   (!Decoded(ended) || MinuteStartMs(ended.UtcTime) == rule.MinuteUtcMs + 60000)) {
            // On time after a full count; a minute that decoded must agree.
            rule.MinuteUtcMs += 60000;
        } else {
            rule.Anchored = false;
        }
    }
    if (!rule.Anchored || pulse.Count > 59) {
        rule.Anchored = false;
        rule.HaveOffset = false;
        return false;
    }
    const std::int64_t trueNs = (rule.MinuteUtcMs + 1000 * static_cast<std::int64_t>(pulse.Count)) * 1000000;
    const std::int64_t systemNs = arrivalNs - rule.LeadNs;
    const std::int64_t offset = trueNs - systemNs;
    const std::int64_t step = offset - rule.LastOffsetNs;
    if (rule.HaveOffset && (step > TSampleRule::MaxStepNs || step < -TSampleRule::MaxStepNs)) {
        rule.Anchored = false;
        rule.HaveOffset = false;
        return false;
    }
    rule.HaveOffset = true;
    rule.LastOffsetNs = offset;
    out = {systemNs, trueNs};
    return true;
}

} // namespace tempix
