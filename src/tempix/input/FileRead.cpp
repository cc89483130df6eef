// Recorded-signal file input: reads the byte values of a log back, in order.
#include "tempix/input/FileRead.h"

#include "platform/Dialogs.h"
#include "platform/TickClock.h"

namespace tempix {

namespace {

// The byte the decoder gets when the file has nothing to give: a pulse that
// ended within the start bit, shown as "0 ms".
constexpr std::uint8_t NoValue = 255;

// The replay starts this long after the choice, so the window is up first.
constexpr std::uint32_t StartDelayMs = 3000;

} // namespace

bool TReplaySource::OpenReplayFile(TOptRec& settings, OpenDialog& dialog, TickClock& ticks) {
    std::string fileName;
    if (!dialog.Execute(fileName)) {
        return false;
    }
    TReadFile& replay = settings.Replay;
    replay.Active = 1;
    replay.FileName = fileName;
    replay.NextTick = ticks.GetTickCount() + StartDelayMs;
    replay.EndOfFile = 0;
    replay.BadFormat = 0;
    queue_.clear();
    head_ = 0;
    if (file_.IsOpen()) {
        file_.Close();
    }
    // A failed open is not reported here: the first read raises EInOutError
    // with the reason, and that stops the poll like any read failure.
    file_.Open(fileName);
    return true;
}

std::uint8_t TReplaySource::NextReplayByte(TReadFile& replay) {
    const std::uint8_t value = ReplayValue(replay);
    // Once the file ended or went bad, nothing it still holds is trusted.
    if (replay.BadFormat != 0 || replay.EndOfFile != 0) {
        return NoValue;
    }
    return value;
}

std::uint8_t TReplaySource::ReplayValue(TReadFile& replay) {
    std::uint8_t value = 0;
    if (TakeValue(value)) {
        return value;
    }
    FillQueue(replay);
    if (TakeValue(value)) {
        return value;
    }
    // The line read held no complete value (an empty line, digits without
    // their closing separator, the empty read past a closing comment line):
    // the second gets the same byte as at the end of the file.
    return NoValue;
}

void TReplaySource::FillQueue(TReadFile& replay) {
    // Tested once only: a comment line at the very end makes the loop below
    // read one empty line past the end; the next call then finds the end.
    if (file_.Eof()) {
        replay.EndOfFile = 1;
        return;
    }
    bool endedOnComment = false;
    do {
        file_.ReadLine(line_);
        endedOnComment = false;
        if (replay.BadFormat != 0) {
            continue; // lines are still consumed, but no longer looked at
        }
        // Three digits at most; counting stops at 4 so a long run of digits
        // can neither overflow the number nor wrap the count back below 4.
        unsigned digits = 0;
        unsigned number = 0;
        for (const char c : line_) {
            if (c >= '0' && c <= '9') {
                if (digits < 4) {
                    number = number * 10 + static_cast<unsigned>(c - '0');
                    ++digits;
                }
            } else if (c == ValueSeparator) {
                if (digits < 4 && number <= 255) {
                    QueueValue(static_cast<std::uint8_t>(number));
                    digits = 0;
                    number = 0;
                } else {
                    replay.BadFormat = 1;
                    break;
                }
            } else if (c == CommentMark) {
                endedOnComment = true;
                break;
            } else {
                replay.BadFormat = 1;
                break;
            }
        }
        // Digits after the last separator of the line are dropped.
    } while (endedOnComment && QueueEmpty());
}

void TReplaySource::QueueValue(std::uint8_t value) { queue_.push_back(value); }

bool TReplaySource::TakeValue(std::uint8_t& value) {
    if (head_ == queue_.size()) {
        return false;
    }
    value = queue_[head_++];
    if (head_ == queue_.size()) {
        // Drained: start again at the front; clear() keeps the capacity, so
        // the steady state allocates nothing.
        queue_.clear();
        head_ = 0;
    }
    return true;
}

} // namespace tempix
