// What tempixd prints: a line per minute and per clock setting, or JSON.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "tempix/core/Main.h"
#include "tempixd/LineBuffer.h"
#include "tempix/decode/RobustDecoder.h"

namespace tempix {

class TDaemonReport final : public TDriverEvents {
public:
    // status, when given, gets a line with the signal timing level at
    // every marker.
    // robust, when given, is the second decoder whose labels are shown too.
    TDaemonReport(std::FILE* out, bool json, std::FILE* status = nullptr, const TRobustDecoder* robust = nullptr)
        : out_(out), status_(status), robust_(robust), json_(json) {}
    void ByteDone(const TDecoderState& state, TClockOutcome clock) override;
    std::uint64_t Markers() const { return markers_; }
    // errno of the first failed write to the output, 0 while none failed.
    int WriteError() const { return writeError_; }

private:
    // The line of a minute; apart, so that the bytes between markers cost
    // a test and no more.
    [[gnu::noinline]] void MarkerDone(const TDecoderState& state, TClockOutcome clock);
    void WriteJson(const TMinuteRec& minute, TClockOutcome clock);
    void WriteText(const TMinuteRec& minute, TClockOutcome clock);
    // The label of the byte just done, if the robust decoder gave one.
    const TRobustLabel* RobustLabel() const;

    std::FILE* out_;
    std::FILE* status_;
    const TRobustDecoder* robust_;
    bool json_;
    std::uint64_t markers_ = 0;
    int writeError_ = 0;
    TLineBuffer line_;
};

} // namespace tempix
