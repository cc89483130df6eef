// Recorded-signal file input: the values of a log, one per second.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/TextFile.h"
#include "tempix/settings/Typen.h"

namespace tempix {

class OpenDialog;
class TickClock;

// The replay file and the queue of values read from it and not yet taken.
class TReplaySource {
public:
    static constexpr char ValueSeparator = ',';
    static constexpr char CommentMark = '*';

    // Lets the user choose the file and opens it for reading. False when
    // the choice was cancelled (the caller then closes the program).
    bool OpenReplayFile(TOptRec& settings, OpenDialog& dialog, TickClock& ticks);
    // The next byte for the poll: 255 once BadFormat or EndOfFile is set.
    std::uint8_t NextReplayByte(TReadFile& replay);
    std::uint8_t ReplayValue(TReadFile& replay);
    void FillQueue(TReadFile& replay);
    bool QueueEmpty() const { return head_ == queue_.size(); }
    TextReader& ReplayFile() { return file_; }

private:
    void QueueValue(std::uint8_t value);
    bool TakeValue(std::uint8_t& value);

    TextReader file_;
    std::vector<std::uint8_t> queue_;
    std::size_t head_ = 0;
    std::string line_;
};

} // namespace tempix
