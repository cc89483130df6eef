// Time samples: which second pulses have a known true time, and when each began.
#pragma once

#include <cstdint>

#include "platform/TimeSample.h"
#include "tempix/core/Main.h"
#include "tempix/decode/HdlEmp.h"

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

} // namespace tempix
