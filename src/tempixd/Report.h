// What tempixd prints: a line per minute and per clock setting, or JSON.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "tempix/core/Main.h"
#include "tempix/decode/RobustDecoder.h"
#include "tempixd/LineBuffer.h"

namespace tempix {

class TDaemonReport final : public TDriverEvents {
  public:
    // status, when given, gets a line with the signal timing level at
    // every marker.
    // robust, when given, is the second decoder whose labels are shown too.
    TDaemonReport(std::FILE* out, bool json, std::FILE* status = nullptr,
                  const TRobustDecoder* robust = nullptr)
        : out_(out), status_(status), robust_(robust), json_(json) {
        // Without the second decoder a line is written at a marker only.
        MarkersOnly = robust == nullptr;
    }
    void ByteDone(const TDecoderState& state, TClockOutcome clock) override;
    // A marker line still waiting for the second decoder's word gets none.
    void Restarted() override { Flush(); }
    // Where the time the clock was set to is read (the driver's
    // LastSetTime), for a setting that is not the received second plus
    // 150 ms (--precise-set); unset, the received time is shown.
    void ShowSetTimeFrom(const SYSTEMTIME* setTime) { setTime_ = setTime; }
    // Writes the line of a marker still waiting for the robust decoder's word.
    void Flush();
    std::uint64_t Markers() const { return markers_; }
    // errno of the first failed write to the output, 0 while none failed.
    int WriteError() const { return writeError_; }

  private:
    // A marker's line: the robust decoder labels a marker a few bytes after
    // it (and the clock is set then), so with it the line waits for them.
    struct THeld {
        bool Waiting = false;
        TMinuteRec Minute;
        TClockOutcome Clock = TClockOutcome::None;
        SYSTEMTIME ClockUtc{}; // under --robust, what the clock was set to
        std::uint8_t Level = 0;
        std::size_t Age = 0; // bytes done since the marker
        bool Labelled = false;
        TRobustLabel Label;
    };
    // A marker's line and the bytes while it is held.
    void MarkerWork(const TDecoderState& state, TClockOutcome clock);
    void Write();
    void WriteJson(const TMinuteRec& minute, TClockOutcome clock, const TRobustLabel* label);
    void WriteText(const TMinuteRec& minute, TClockOutcome clock, const TRobustLabel* label);
    // The outcome of a setting at the byte done now, kept for the held line.
    void HoldClock(TClockOutcome clock);
    // The line of a robust label that no marker line waits for.
    void WriteLabelOnly(const TRobustLabel& label, TClockOutcome clock);
    void AddClockLine(TClockOutcome clock, SYSTEMTIME t);
    void Output();
    // The robust label of the held marker, if the decoder gave one for it now.
    bool TakeLabel();

    std::FILE* out_;
    std::FILE* status_;
    const TRobustDecoder* robust_;
    const SYSTEMTIME* setTime_ = nullptr;
    bool json_;
    std::uint64_t markers_ = 0;
    int writeError_ = 0;
    TLineBuffer line_;
    THeld held_;
};

} // namespace tempix
