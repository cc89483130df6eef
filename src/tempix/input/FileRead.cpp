// Recorded-signal file input: reads the byte values of a log back, in order.
#include "tempix/input/FileRead.h"

#include "platform/Dialogs.h"
#include "platform/TickClock.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace tempix {

namespace {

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
    replay.EndOfFile = false;
    replay.BadFormat = false;
    head_ = 0;
    count_ = 0;
    interrupted_ = false;
    inLine_ = false;
    lineNo_ = 0;
    lineBad_ = false;
    badLines_ = 0;
    firstBadLine_ = 0;
    firstBadText_.clear();
    if (file_.IsOpen()) {
        file_.Close();
    }
    // A failed open is not reported here: the first read raises EInOutError
    // with the reason, and that stops the poll like any read failure.
    file_.Open(fileName);
    return true;
}

std::uint8_t TReplaySource::RefillValue(TReadFile& replay) {
    std::uint8_t value = 0;
    // Values queued before a read gave way are the file's own: given. Only
    // a refill that queued nothing can have been interrupted, and the next
    // one, which comes through here again, says anew.
    const bool read = FillQueue(replay);
    const bool taken = TakeValue(value);
    interrupted_ = !taken && !read;
    if (taken) {
        return value;
    }
    // The line read held no complete value (an empty line, digits without
    // their closing separator, the empty read past a closing comment line):
    // the second gets the same byte as at the end of the file.
    return NoValue;
}

bool TReplaySource::FillQueue(TReadFile& replay) {
    if (!inLine_) {
        // Tested once only: a comment line at the very end makes the loop
        // below read one empty line past the end; the next call then finds
        // the end.
        const ReadState state = file_.More();
        if (state == ReadState::Interrupted) {
            return false;
        }
        if (state == ReadState::End) {
            replay.EndOfFile = true;
            return true;
        }
        StartLine(replay);
    }
    for (;;) {
        const LineEnd end = ScanLine(replay);
        if (end != LineEnd::Done) {
            // The queue is full, or the driver is closing: go on later.
            return end != LineEnd::Interrupted;
        }
        inLine_ = false;
        // Comment lines are skipped; reading stops after any other line and
        // after any line that queued a value.
        if (!endedOnComment_ || !QueueEmpty()) {
            return true;
        }
        StartLine(replay);
    }
}

void TReplaySource::StartLine(const TReadFile& replay) {
    inLine_ = true;
    // Once BadFormat is set lines are still read one per call, and looked
    // at only to count those that are no log format.
    queueing_ = !replay.BadFormat;
    skipLine_ = false;
    endedOnComment_ = false;
    pendingCr_ = false;
    digits_ = 0;
    number_ = 0;
    ++lineNo_;
    lineBad_ = false;
    if (firstBadLine_ == 0) {
        firstBadText_.clear();
    }
}

TReplaySource::LineEnd TReplaySource::ScanLine(TReadFile& replay) {
    for (;;) {
        const ReadState state = file_.More();
        if (state == ReadState::Interrupted) {
            return LineEnd::Interrupted;
        }
        if (state == ReadState::End) {
            // A CR without its LF at the very end stays in the line.
            if (pendingCr_) {
                pendingCr_ = false;
                BadCharacter(replay);
            }
            return LineEnd::Done;
        }
        const char* p = file_.Data();
        std::size_t used = 0;
        const LineEnd end = ScanBytes(replay, p, file_.Available(), used);
        // A line that ended well here needs none of its start kept: the
        // next line clears what was kept anyway.
        if (end != LineEnd::Done || lineBad_) {
            Keep(p, used);
        }
        file_.Take(used);
        if (end != LineEnd::NeedMore) {
            return end;
        }
    }
}

TReplaySource::LineEnd TReplaySource::ScanBytes(TReadFile& replay, const char* p, std::size_t n,
                                                std::size_t& used) {
    std::size_t i = 0;
    while (i < n) {
        if (!skipLine_ && !pendingCr_) {
            // The common run of a log line, values and separators, on
            // locals: a store into the queue may alias any member, so the
            // members are read once and written back once. Anything else
            // leaves this loop for the full step below.
            unsigned number = number_;
            unsigned digits = digits_;
            std::size_t count = count_;
            const bool queue = queueing_ && !replay.BadFormat;
            bool full = false;
            while (i < n) {
                // Most values of a log are three digits and their separator:
                // taken whole, one after the other, as long as they are.
                if (queue && digits == 0) {
                    while (n - i >= 4 && p[i + 3] == ValueSeparator) {
                        const unsigned d0 = static_cast<unsigned char>(p[i]) - unsigned{'0'};
                        const unsigned d1 = static_cast<unsigned char>(p[i + 1]) - unsigned{'0'};
                        const unsigned d2 = static_cast<unsigned char>(p[i + 2]) - unsigned{'0'};
                        const unsigned whole = d0 * 100 + d1 * 10 + d2;
                        if ((d0 | d1 | d2) > 9 || whole > 255) {
                            break;
                        }
                        i += 4;
                        queue_[count++] = static_cast<std::uint8_t>(whole);
                        if (count == QueueSize) {
                            full = true;
                            break;
                        }
                    }
                    if (full || i == n) {
                        break;
                    }
                }
                const auto c = static_cast<unsigned char>(p[i]);
                const unsigned d = c - unsigned{'0'};
                if (d <= 9) {
                    // Three digits at most; counting stops at 4 so a long
                    // run of digits can neither overflow the number nor
                    // wrap the count.
                    if (digits < 4) {
                        number = number * 10 + d;
                        ++digits;
                    }
                    ++i;
                    continue;
                }
                if (c != ValueSeparator || digits >= 4 || number > 255) {
                    break;
                }
                ++i;
                if (queue) {
                    queue_[count++] = static_cast<std::uint8_t>(number);
                }
                number = 0;
                digits = 0;
                if (count == QueueSize) {
                    full = true;
                    break;
                }
            }
            number_ = number;
            digits_ = digits;
            count_ = count;
            if (full) {
                used = i;
                return LineEnd::Paused;
            }
            if (i == n) {
                break;
            }
        }
        if (skipLine_) {
            const void* lf = std::memchr(p + i, '\n', n - i);
            if (lf == nullptr) {
                used = n;
                return LineEnd::NeedMore;
            }
            used = static_cast<std::size_t>(static_cast<const char*>(lf) - p) + 1;
            return LineEnd::Done;
        }
        const char c = p[i];
        if (pendingCr_) {
            pendingCr_ = false;
            if (c == '\n') {
                used = i + 1;
                return LineEnd::Done;
            }
            BadCharacter(replay); // a CR inside the line
            continue;             // c is looked at again, now skipping
        }
        ++i;
        if (c >= '0' && c <= '9') {
            // Three digits at most; counting stops at 4 so a long run of
            // digits can neither overflow the number nor wrap the count.
            if (digits_ < 4) {
                number_ = number_ * 10 + static_cast<unsigned>(c - '0');
                ++digits_;
            }
        } else if (c == ValueSeparator) {
            if (digits_ < 4 && number_ <= 255) {
                if (queueing_ && !replay.BadFormat) {
                    QueueValue(static_cast<std::uint8_t>(number_));
                }
                digits_ = 0;
                number_ = 0;
                if (count_ == QueueSize) {
                    used = i;
                    return LineEnd::Paused;
                }
            } else {
                BadCharacter(replay);
            }
        } else if (c == CommentMark) {
            endedOnComment_ = queueing_;
            skipLine_ = true;
        } else if (c == '\n') {
            // Digits after the last separator of the line are dropped.
            used = i;
            return LineEnd::Done;
        } else if (c == '\r') {
            pendingCr_ = true;
        } else {
            BadCharacter(replay);
        }
    }
    used = n;
    return LineEnd::NeedMore;
}

void TReplaySource::BadCharacter(TReadFile& replay) {
    replay.BadFormat = true;
    // Nothing the file holds is trusted once it went bad: the values still
    // queued from before give the byte of a file that has nothing to give.
    // (The end of the file is found with the queue empty.)
    std::fill(queue_.begin() + static_cast<std::ptrdiff_t>(head_),
              queue_.begin() + static_cast<std::ptrdiff_t>(count_), NoValue);
    skipLine_ = true;
    if (!lineBad_) {
        lineBad_ = true;
        ++badLines_;
        if (firstBadLine_ == 0) {
            firstBadLine_ = lineNo_;
        }
    }
}

void TReplaySource::Keep(const char* p, std::size_t n) {
    // The start of every line is kept until the first bad one is known; of
    // that one, as much as the limit allows.
    if ((firstBadLine_ != 0 && firstBadLine_ != lineNo_) || firstBadText_.size() >= BadLineKept) {
        return;
    }
    const std::size_t room = BadLineKept - firstBadText_.size();
    firstBadText_.append(p, n < room ? n : room);
}

void TReplaySource::QueueValue(std::uint8_t value) {
    queue_[count_++] = value;
}

std::string BadLinesText(const TReplaySource& source) {
    if (source.BadLines() == 0) {
        return {};
    }
    std::string kept = source.FirstBadText();
    const bool whole = !kept.empty() && kept.back() == '\n';
    while (!kept.empty() && (kept.back() == '\n' || kept.back() == '\r')) {
        kept.pop_back();
    }
    std::string text = std::to_string(source.BadLines());
    text += source.BadLines() == 1 ? " line is" : " lines are";
    text += " no log format; the first is line ";
    text += std::to_string(source.FirstBadLine());
    text += ": \"";
    static constexpr char Hex[] = "0123456789abcdef";
    for (const char c : kept) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            text += '\\';
            text += c;
        } else if (u < 0x20 || u > 0x7e) {
            text += "\\x";
            text += Hex[u >> 4];
            text += Hex[u & 15];
        } else {
            text += c;
        }
    }
    text += '"';
    if (!whole && kept.size() >= TReplaySource::BadLineKept) {
        text += " (cut short)";
    }
    return text;
}

} // namespace tempix
