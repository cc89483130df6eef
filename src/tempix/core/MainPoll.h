// The poll's work: every byte due through the decoder, the clock setting,
// the log and the displays, then the silence check. Inline, so that a
// scheduler's runs of replay polls (TPollScheduler) have it in their loop.
#pragma once

#include <optional>

#include "platform/EInOutError.h"
#include "platform/SerialPort.h"
#include "platform/SystemClock.h"
#include "tempix/core/Main.h"
#include "tempix/decode/HdlEmp.h"
#include "tempix/log/HdlWrit.h"

namespace tempix {

template <bool FromReplay, bool MayRobust> inline void TPrec1::PollWorkOf(std::uint32_t now, bool eachByte) {
    TPulseState& pulse = Decoder.Pulse;
    pulse.Tick = now;
    // All bytes due are taken: those of a backlog share this one tick, so
    // their minutes fail the timing window and none of them sets the clock.
    const std::uint32_t n = FromReplay ? DueSeconds(pulse.Tick, ComRec.Replay.NextTick)
                                       : sys_.Port.BytesWaiting(ComRec.PortHandle);
    if (MayRobust && Robust != nullptr && n > 0) {
        // The two year digits are taken in the hundred years around the
        // system clock's date.
        Robust->SetToday(sys_.Clock.GetSystemTime());
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        if constexpr (FromReplay) {
            const std::uint8_t value = Replay.NextReplayByte(ComRec.Replay);
            if (Replay.Interrupted()) [[unlikely]] {
                // The read gave way to a termination signal: the driver is
                // to close, and no byte the file did not give is decoded or
                // logged.
                break;
            }
            pulse.RxByte = value;
        } else {
            pulse.RxByte = sys_.Port.ReadPortByte(ComRec.PortHandle);
            if (sys_.Port.Vanished(ComRec.PortHandle)) [[unlikely]] {
                // The device went between the count and the read: the byte
                // read is none the receiver sent (a 0 would be a marker).
                PortLost(now);
                return;
            }
        }
        ReceiveStep(Decoder, ComRec.NormCheck);
        if (MayRobust && Robust != nullptr) {
            // A live port's arrival times put the bytes on the second grid;
            // a replay has none.
            Robust->Feed(pulse.RxByte, pulse.Tick, FromReplay ? std::nullopt : sys_.Port.LastArrival());
        }
        outcome_ = TClockOutcome::None;
        ClockStep<MayRobust>();
        if (ComRec.Log.Active) {
            Logged([&] { LogSample(Decoder, ComRec.Log); });
        }
        if (pulse.Marker ? Events != nullptr : eachByte) {
            Events->ByteDone(Decoder, outcome_);
        }
        RecordQuality();
        if (pulse.TimingReady) {
            StepLevel();
            UpdateDisplays();
        }
        Decoder.Previous.Follows = false;
        AskImpulse(true, pulse.RxByte);
        if (pulse.Marker) {
            ++Tips.Minutes;
        }
    }
    if constexpr (!FromReplay) {
        if (n != 0) {
            PortRetry.Heard = true;
        } else if (sys_.Port.Vanished(ComRec.PortHandle)) {
            PortLost(now);
            return;
        }
    }
    // A poll that took a byte stamped it with its own tick: no silence.
    if (n == 0 && TickDiff(pulse.Tick, pulse.Stamp0) > NoDataMs) {
        DropLevel();
        UpdateDisplays();
        AskImpulse(false, 0);
    }
}

template <bool MayRobust> inline void TPrec1::ClockStep() {
    TMinuteRec& prev = Decoder.Previous;
    if (MayRobust && Robust != nullptr) {
        // The strict rule still decodes and logs, but the robust labels set
        // the clock: a label one minute after the label at the marker
        // before, at a moment whose place in the minute is sure.
        const TRobustSetting& setting = Robust->Setting();
        if (setting.Due) {
            SetClockFrom(setting.Utc, prev);
        }
        return;
    }
    if (prev.Follows) {
        SetClockFrom(prev.UtcTime, prev);
    }
}

template <typename F> void TPrec1::Logged(F&& record) {
    try {
        record();
    } catch (const EInOutError& error) {
        if (error.FileName != ComRec.Log.FileName) {
            throw;
        }
        LogError(error);
    }
}

} // namespace tempix
