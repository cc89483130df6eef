// Recorded-signal file input: the values of a log, one per second.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/TextFile.h"
#include "tempix/settings/Typen.h"

namespace tempix {

class OpenDialog;
class TickClock;

// The replay file and the queue of values read from it and not yet taken.
// The file is scanned as its bytes come, so memory stays the same for any
// input: no line is ever held, a text line is skipped as it passes, and a
// line with more values than the queue holds is scanned on when the queue
// has been drained.
class TReplaySource {
  public:
    static constexpr char ValueSeparator = ',';
    static constexpr char CommentMark = '*';
    // The byte the decoder gets when the file has nothing to give: a pulse
    // that ended within the start bit, shown as "0 ms".
    static constexpr std::uint8_t NoValue = 255;
    // Far more than the twenty values of a logged row.
    static constexpr std::size_t QueueSize = 1024;
    // How much of the first line that is no log format is kept for the
    // message about it.
    static constexpr std::size_t BadLineKept = 80;

    // Lets the user choose the file and opens it for reading. False when
    // the choice was cancelled (the caller then closes the program).
    bool OpenReplayFile(TOptRec& settings, OpenDialog& dialog, TickClock& ticks);
    // The next byte for the poll: 255 once BadFormat or EndOfFile is set
    // (the values queued when the file goes bad become 255, and its end is
    // found with the queue empty). Inline, as the poll asks for every value:
    // the queue is refilled from the file out of line, once a line.
    [[gnu::always_inline]] std::uint8_t NextReplayByte(TReadFile& replay) {
        std::uint8_t value = 0;
        if (!TakeValue(value)) {
            value = RefillValue(replay);
        }
        return value;
    }
    // The queue is empty: fills it from the file and takes its first value
    // (NoValue when the line read held none, or when the read gave way to a
    // termination signal: see Interrupted).
    std::uint8_t RefillValue(TReadFile& replay);
    // Reads lines until a value is queued or a data line ended; false when
    // a termination signal stopped the read first (it goes on where it
    // stopped at the next call).
    bool FillQueue(TReadFile& replay);
    bool QueueEmpty() const { return head_ == count_; }
    // The byte NextReplayByte gave last is no value of the file: the read
    // gave way to a termination signal before a value came. The poll must
    // then take no byte: the driver is to close, and nothing the file does
    // not hold may reach the decoder or the log.
    bool Interrupted() const { return interrupted_; }
    TextReader& ReplayFile() { return file_; }

    // Lines that would set BadFormat, counted also after it was set; the
    // first of them by number (from 1) and its start, as read.
    std::uint64_t BadLines() const { return badLines_; }
    std::uint64_t FirstBadLine() const { return firstBadLine_; }
    const std::string& FirstBadText() const { return firstBadText_; }

  private:
    // How the scan of a line stopped: at its end, on a full queue, for a
    // termination signal, or (inside a block) at the end of the block.
    enum class LineEnd : std::uint8_t { Done, Paused, Interrupted, NeedMore };

    void QueueValue(std::uint8_t value);
    [[gnu::always_inline]] bool TakeValue(std::uint8_t& value) {
        if (head_ == count_) {
            return false;
        }
        value = queue_[head_++];
        if (head_ == count_) {
            head_ = 0; // drained: start again at the front
            count_ = 0;
        }
        return true;
    }
    void StartLine(const TReadFile& replay);
    LineEnd ScanLine(TReadFile& replay);
    // Scans the buffered bytes at p; used is how many it took.
    LineEnd ScanBytes(TReadFile& replay, const char* p, std::size_t n, std::size_t& used);
    void BadCharacter(TReadFile& replay);
    void Keep(const char* p, std::size_t n);

    TextReader file_;
    std::array<std::uint8_t, QueueSize> queue_{};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    bool interrupted_ = false;

    // The line being scanned, kept across calls.
    bool inLine_ = false;
    bool queueing_ = false; // BadFormat was clear when the line began
    bool skipLine_ = false; // after a comment mark or a bad character
    bool endedOnComment_ = false;
    bool pendingCr_ = false; // a CR that ends the line if a LF follows
    unsigned digits_ = 0;
    unsigned number_ = 0;

    std::uint64_t lineNo_ = 0;
    bool lineBad_ = false;
    std::uint64_t badLines_ = 0;
    std::uint64_t firstBadLine_ = 0;
    std::string firstBadText_;
};

// What the replay met of lines that are no log format, as one sentence:
// how many, and the first by number with its start (bytes that are no
// printable text written as \xNN); empty when there were none.
std::string BadLinesText(const TReplaySource& source);

} // namespace tempix
