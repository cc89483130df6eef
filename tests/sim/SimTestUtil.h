// Helpers shared by the simulator's tests: the UK zone and decoding a run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/LondonTime.h"
#include "sim/SimSignal.h"
#include "tempix/decode/HdlEmp.h"

namespace tempix::simtest {

inline void UseLondon() {
    std::string error;
    ASSERT_TRUE(UseLondonZone(error)) << error;
}

// Every character of a run, in order.
inline std::vector<TSimChar> RunChars(const TSimOptions& options) {
    std::vector<TSimChar> out;
    TSimSignal signal(options);
    TSimChar chars[kMaxCharsPerSecond];
    while (!signal.Done()) {
        const std::size_t n = signal.NextSecond(chars);
        out.insert(out.end(), chars, chars + n);
    }
    return out;
}

// The driver's decoder fed with a run, each byte at its arrival time as
// the tick; the minute records closed by each marker, in order.
inline std::vector<TMinuteRec> DecodeRun(const TSimOptions& options, bool normCheck) {
    TDecoderState state{};
    InitPulseState(state.Pulse);
    ClearMinute(state.Current);
    ClearMinute(state.Previous);
    std::vector<TMinuteRec> minutes;
    for (const TSimChar& c : RunChars(options)) {
        state.Pulse.Tick = 100000u + static_cast<std::uint32_t>(c.AtMs + 0.5);
        state.Pulse.RxByte = c.Value;
        ReceiveStep(state, normCheck);
        if (state.Pulse.Marker) {
            minutes.push_back(state.Previous);
        }
    }
    return minutes;
}

} // namespace tempix::simtest
