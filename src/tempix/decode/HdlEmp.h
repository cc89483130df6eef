// Receive handler: the per-byte step of the decoder, and the decoder state.
#pragma once

#include <array>
#include <cstdint>

#include "platform/SystemTime.h"

namespace tempix {

struct TMinuteRec {
    std::uint32_t MarkerTick = 0;       // tick of the marker that ends this minute
    std::int32_t MarkerInterval = 0;    // ms from the previous marker; only for 60-pulse minutes
    SYSTEMTIME UtcTime{};               // the minute that begins at the ending marker, UTC
    std::uint8_t Quality = 0;           // valid pulses of seconds 17..59 less errors; 43 perfect
    std::array<std::uint8_t, 7> Bits{}; // the 43 data bits (byte 0 top, byte 6 bottom)
    bool Follows = false;               // perfect, after a perfect minute one minute earlier
    bool FullMinute = false;            // 59 pulses lay between the markers
    bool TimingOk = false;              // MarkerInterval in 59001..60999
    SYSTEMTIME LocalTime{};             // as transmitted (UK civil time)
    bool Summer = false;                // British Summer Time in force
    bool DiffTooHigh = false;           // set on the previous minute by the clock setting
};

// The minute's time was decoded: its timing lay in the window, and it was
// perfect. Only then do UtcTime, LocalTime and Summer hold what was sent.
constexpr bool Decoded(const TMinuteRec& minute) {
    return minute.TimingOk && minute.Quality == 43;
}

struct TPulseState {
    std::uint8_t Count = 0;  // pulses since the last marker, wraps at 256
    std::uint8_t RxByte = 0; // the byte to process
    std::uint8_t Bit = 0;
    bool Valid = false;
    bool Marker = false;    // a marker arrived in this step
    std::uint32_t Tick = 0; // tick of the poll that took the byte
    std::uint32_t Stamp2 = 0;
    std::uint32_t Stamp1 = 0;
    std::uint32_t Stamp0 = 0;
    bool TimingReady = false;
    std::uint8_t ShownLevel = 0;
    std::uint8_t Level = 0; // signal-timing level 0..30
};

struct TDecoderState {
    TMinuteRec Current;
    TMinuteRec Previous;
    TPulseState Pulse;
};

struct TClassify {
    bool Valid = false;
    std::uint8_t Bit = 0;
};

// The marker closes the minute: decodes it, moves it to Previous.
void EndOfMinute(TDecoderState& state);
void CheckFollowing(TDecoderState& state);
void InitPulseState(TPulseState& pulse);
void ClearMinute(TMinuteRec& minute);

} // namespace tempix

// ReceiveStep (processes Pulse.RxByte; the caller has set Pulse.Tick and
// Pulse.RxByte), ClassifyPulse (second 0 asks for the marker test),
// EvaluatePulse, ShiftBit, RotateStamps and CheckTiming.
#include "tempix/decode/HdlStep.h"
