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

bool RobustSampleStep(TRobustSampleRule& rule, const TRobustDecoder& robust, TClockOutcome clock,
                      std::int64_t arrivalNs, TimeSample& out) {
    const TRobustLabel& label = robust.Label();
    const TGridSeconds& at = robust.Grid().Seconds();
    auto stop = [&rule] {
        rule.Anchored = false;
        rule.HaveOffset = false;
        return false;
    };
    if (label.Labelled && label.OnPulse && clock != TClockOutcome::Refused && at.Timed) {
        const std::int64_t minuteMs = MinuteStartMs(label.Utc);
        const std::int64_t minuteCount = at.Pulse - static_cast<std::int64_t>(label.Utc.Second);
        const bool agrees =
            rule.Anchored && (minuteCount - rule.MinuteCount) * 1000 == minuteMs - rule.MinuteUtcMs;
        if (label.Follows || agrees) {
            if (!agrees) {
                // A new start, or the label and the count disagree: the
                // label's time from here on, the offsets afresh.
                rule.HaveOffset = false;
                rule.LastCount = at.Pulse - 1;
            }
            rule.Anchored = true;
            rule.MinuteUtcMs = minuteMs;
            rule.MinuteCount = minuteCount;
        }
    }
    if (!rule.Anchored) {
        return false;
    }
    if (!at.Timed) {
        return stop();
    }
    const std::int64_t counted = at.Pulse - rule.MinuteCount;
    if (counted >= TRobustSampleRule::MaxSeconds) {
        return stop();
    }
    float pulse = 0;
    for (std::size_t s = 0; s < 60; ++s) {
        pulse += robust.PulseOdds(s);
    }
    if (pulse <= 1.0F - TRobustSampleRule::SurePulse) {
        return false; // surely an extra character: the count goes on
    }
    const float here = robust.PulseOdds(static_cast<std::size_t>(counted % 60));
    if (at.Pulse <= rule.LastCount || here < TRobustSampleRule::Doubt) {
        return stop();
    }
    if (here < TRobustSampleRule::SurePulse) {
        return false; // where it lies is sure, that it is the pulse not quite
    }
    const std::int64_t trueNs = (rule.MinuteUtcMs + 1000 * counted) * 1000000;
    const std::int64_t systemNs = arrivalNs - rule.LeadNs;
    const std::int64_t offset = trueNs - systemNs;
    const std::int64_t step = offset - rule.LastOffsetNs;
    if (rule.HaveOffset && (step > TRobustSampleRule::MaxStepNs || step < -TRobustSampleRule::MaxStepNs)) {
        return stop();
    }
    rule.LastCount = at.Pulse;
    rule.HaveOffset = true;
    rule.LastOffsetNs = offset;
    out = {systemNs, trueNs};
    return true;
}

bool TimeSampleStep(TSampleRules& rules, const TDecoderState& state, const TRobustDecoder* robust,
                    TClockOutcome clock, std::int64_t arrivalNs, TimeSample& out) {
    return robust != nullptr ? RobustSampleStep(rules.Robust, *robust, clock, arrivalNs, out)
                             : SampleStep(rules.Strict, state, clock, arrivalNs, out);
}

} // namespace tempix
