// Receive handler: counts the seconds of each minute, classifies the pulses and closes the minute at its marker.
#include "tempix/decode/HdlEmp.h"

#include "platform/TickClock.h"
#include "tempix/decode/KHz60.h"

namespace tempix {

using hdl_detail::InRange;

void CheckFollowing(TDecoderState& state) {
    // Only a decoded minute holds a time to follow. A minute of 43 valid
    // pulses whose marker came out of time (the first after start always
    // does) or after a byte too many was never decoded: its UtcTime is an
    // older minute's, and it must not lower the perfect minute after it to 42.
    if (!Decoded(state.Previous)) {
        return;
    }
    if (IsNextMinute(state.Previous.UtcTime, state.Current.UtcTime)) {
        state.Current.Follows = true;
    } else {
        state.Current.Quality = 42;
    }
}

void EndOfMinute(TDecoderState& state) {
    TMinuteRec& cur = state.Current;
    if (state.Pulse.Count == 60) {
        cur.FullMinute = true;
        cur.MarkerInterval = TickDiff(cur.MarkerTick, state.Previous.MarkerTick);
        if (InRange(cur.MarkerInterval, 59001, 60999)) {
            cur.TimingOk = true;
            DecodeMinute(cur.Bits, cur);
            if (cur.Quality == 43) {
                CheckFollowing(state);
            }
        } else {
            cur.TimingOk = false;
        }
    } else {
        cur.FullMinute = false;
    }
    state.Previous = cur;
    ClearMinute(cur);
    state.Pulse.Count = 0;
}

void InitPulseState(TPulseState& pulse) {
    pulse.Stamp2 = 0;
    pulse.Stamp1 = 0;
    pulse.Stamp0 = 0;
    pulse.TimingReady = false;
    pulse.ShownLevel = 1;
    pulse.Level = 28;
}

void ClearMinute(TMinuteRec& minute) {
    minute.Quality = 0;
    minute.Follows = false;
    minute.FullMinute = false;
    minute.TimingOk = false;
}

} // namespace tempix
