// What tempixd prints: a line per minute and per clock setting, or JSON.
#include "tempixd/Report.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "tempix/log/HdlWrit.h"

namespace tempix {

namespace {

// "00" to "99" one after the other.
constexpr std::array<char, 200> DigitPairs = [] {
    std::array<char, 200> pairs{};
    for (unsigned i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// Appends "YYYY-MM-DDTHH:MM": the text made whole and added in one piece,
// two or three times a line of a minute. The fields of a time received
// have at most two digits (four for the year); each is taken modulo 100 so
// that no value reads past the table. Hot: a fast replay writes it for
// every minute (else it is compiled for size, its divisions real ones).
[[gnu::hot]] void AddIsoMinute(TLineBuffer& out, const SYSTEMTIME& t) {
    std::array<char, 16> text = {'0', '0', '0', '0', '-', '0', '0', '-',
                                 '0', '0', 'T', '0', '0', ':', '0', '0'};
    // The two digits of value % 100, ending before text[end].
    const auto put = [&text](std::size_t end, unsigned value) {
        std::memcpy(text.data() + end - 2, DigitPairs.data() + 2 * (value % 100U), 2);
    };
    put(2, t.Year / 100U);
    put(4, t.Year);
    put(7, t.Month);
    put(10, t.Day);
    put(13, t.Hour);
    put(16, t.Minute);
    out.Add(std::string_view(text.data(), text.size()));
}

// A margin in nats, to one decimal.
void AddMargin(TLineBuffer& out, double margin) {
    std::array<char, 32> buf{};
    const int n = std::snprintf(buf.data(), buf.size(), "%.1f", margin);
    // snprintf says how long the whole text would have been.
    const std::size_t kept = n <= 0 ? 0 : std::min(static_cast<std::size_t>(n), buf.size() - 1);
    out.Add(std::string_view(buf.data(), kept));
}

// "Robust label: YYYY-MM-DDTHH:MM UTC, margin M".
void AddRobustLabel(TLineBuffer& out, const TRobustLabel& label) {
    out.Add("Robust label: ");
    AddIsoMinute(out, label.Utc);
    out.Add(" UTC, margin ");
    AddMargin(out, label.Margin);
}

std::string_view Bool(bool b) {
    return b ? "true" : "false";
}

const char* ClockWord(TClockOutcome clock) {
    switch (clock) {
    case TClockOutcome::Set:
        return "set";
    case TClockOutcome::Failed:
        return "failed";
    case TClockOutcome::Refused:
        return "refused";
    case TClockOutcome::None:
        break;
    }
    return nullptr;
}

} // namespace

void TDaemonReport::ByteDone(const TDecoderState& state, TClockOutcome clock) {
    if (held_.Waiting || state.Pulse.Marker || (robust_ != nullptr && robust_->Label().Labelled)) {
        MarkerWork(state, clock);
    }
}

void TDaemonReport::MarkerWork(const TDecoderState& state, TClockOutcome clock) {
    const bool labelled = robust_ != nullptr && robust_->Label().Labelled;
    // Under --robust the clock is set at a label (with arrival times), its
    // outcome going with the line that shows the label, or (from the bytes
    // alone) by the strict rule at a marker, with that marker's line.
    bool taken = false;
    // A setting at a marker byte (the marker after a label) goes with that
    // marker's line, unless the held line's label came at this byte.
    bool clockHeld = false;
    if (held_.Waiting) {
        ++held_.Age;
        taken = TakeLabel();
        if (clock != TClockOutcome::None && (taken || (!labelled && !state.Pulse.Marker))) {
            HoldClock(clock, state.Previous);
            clockHeld = true;
        }
        if (held_.Labelled || held_.Age >= robust_->Rules.ConfirmBytes || state.Pulse.Marker) {
            Write();
        }
    }
    if (state.Pulse.Marker) {
        ++markers_;
        held_ = THeld{};
        held_.Waiting = true;
        held_.Minute = state.Previous;
        held_.Level = state.Pulse.Level;
        if (robust_ == nullptr) {
            held_.Clock = clock;
            Write();
            return;
        }
        const bool mine = TakeLabel();
        taken = taken || mine;
        HoldClock(!clockHeld && (mine || !labelled) ? clock : TClockOutcome::None, state.Previous);
        if (held_.Labelled || robust_->Rules.ConfirmBytes == 0) {
            Write();
        }
    }
    // A label at a byte that no marker line waits for: on the locked second
    // grid, a marker whose byte came garbled, or the pulse after a marker
    // that was lost.
    if (labelled && !taken) {
        WriteLabelOnly(robust_->Label(), clock);
    }
}

void TDaemonReport::HoldClock(TClockOutcome clock, const TMinuteRec& ended) {
    held_.Clock = clock;
    if (clock != TClockOutcome::None) {
        // A robust setting, or from the bytes alone the strict rule's at the
        // marker after its perfect pair.
        held_.ClockUtc = robust_->Setting().Due ? robust_->Setting().Utc : ended.UtcTime;
    }
}

void TDaemonReport::Flush() {
    if (held_.Waiting) {
        Write();
    }
}

bool TDaemonReport::TakeLabel() {
    if (robust_ != nullptr && robust_->Label().Labelled && robust_->Label().Back == held_.Age) {
        held_.Labelled = true;
        held_.Label = robust_->Label();
        return true;
    }
    return false;
}

void TDaemonReport::Write() {
    held_.Waiting = false;
    const TRobustLabel* label = held_.Labelled ? &held_.Label : nullptr;
    line_.Clear();
    if (json_) {
        WriteJson(held_.Minute, held_.Clock, label);
    } else {
        WriteText(held_.Minute, held_.Clock, label);
    }
    Output();
    if (status_ != nullptr) {
        std::fprintf(status_, "tempixd: marker %llu: signal timing level %u\n",
                     static_cast<unsigned long long>(markers_), unsigned{held_.Level});
    }
}

void TDaemonReport::Output() {
    const std::size_t written = std::fwrite(line_.Data(), 1, line_.Size(), out_);
    if ((written != line_.Size() || std::ferror(out_) != 0) && writeError_ == 0) {
        writeError_ = errno != 0 ? errno : EIO;
    }
}

void TDaemonReport::WriteLabelOnly(const TRobustLabel& label, TClockOutcome clock) {
    line_.Clear();
    if (json_) {
        // No "n" and none of the strict decoder's fields: it saw no marker.
        line_.Add("{\"RobustUtcTime\":\"");
        AddIsoMinute(line_, label.Utc);
        line_.Add("\",\"RobustMargin\":");
        AddMargin(line_, label.Margin);
        line_.Add(",\"RobustSecond\":");
        line_.AddNumber(unsigned{label.Utc.Second});
        if (label.ByteSecond == 0) {
            line_.Add(",\"RobustMarkerByte\":");
            line_.AddNumber(unsigned{label.MarkerByte});
        } else {
            line_.Add(",\"RobustMarkerLost\":true");
        }
        if (const char* word = ClockWord(clock)) {
            line_.Add(",\"Clock\":\"");
            line_.Add(word);
            line_.Add('"');
        }
        line_.Add("}\n");
    } else {
        AddRobustLabel(line_, label);
        std::array<char, 64> buf{};
        const int n = label.ByteSecond == 0
                          ? std::snprintf(buf.data(), buf.size(), " (its marker byte came as 0x%02X)\n",
                                          unsigned{label.MarkerByte})
                          : std::snprintf(buf.data(), buf.size(), " (its marker was lost)\n");
        line_.Add(
            std::string_view(buf.data(), n <= 0 ? 0 : std::min(static_cast<std::size_t>(n), buf.size() - 1)));
        AddClockLine(clock, robust_->Setting().Utc);
    }
    Output();
}

void TDaemonReport::WriteJson(const TMinuteRec& m, TClockOutcome clock, const TRobustLabel* label) {
    line_.Add("{\"n\":");
    line_.AddNumber(markers_);
    line_.Add(",\"FullMinute\":");
    line_.Add(Bool(m.FullMinute));
    line_.Add(",\"TimingOk\":");
    line_.Add(Bool(m.TimingOk));
    line_.Add(",\"MarkerInterval\":");
    line_.AddNumber(m.MarkerInterval);
    line_.Add(",\"Quality\":");
    line_.AddNumber(unsigned{m.Quality});
    line_.Add(",\"Follows\":");
    line_.Add(Bool(m.Follows));
    // A minute with 43 valid pulses but its marker out of time was never
    // decoded: it has no time to show.
    if (Decoded(m)) {
        line_.Add(",\"Summer\":");
        line_.Add(Bool(m.Summer));
        line_.Add(",\"LocalTime\":\"");
        AddIsoMinute(line_, m.LocalTime);
        line_.Add("\",\"UtcTime\":\"");
        AddIsoMinute(line_, m.UtcTime);
        line_.Add('"');
    }
    if (label != nullptr) {
        line_.Add(",\"RobustUtcTime\":\"");
        AddIsoMinute(line_, label->Utc);
        line_.Add("\",\"RobustMargin\":");
        AddMargin(line_, label->Margin);
    }
    if (const char* word = ClockWord(clock)) {
        line_.Add(",\"Clock\":\"");
        line_.Add(word);
        line_.Add('"');
    }
    line_.Add("}\n");
}

void TDaemonReport::WriteText(const TMinuteRec& m, TClockOutcome clock, const TRobustLabel* label) {
    // The log's minute report on one line.
    line_.Add("Minute ");
    line_.AddNumber(markers_);
    line_.Add(':');
    for (const std::string& line : MinuteReport(m)) {
        line_.Add(' ');
        line_.Add(line);
    }
    line_.Add('\n');
    if (label != nullptr) {
        AddRobustLabel(line_, *label);
        line_.Add('\n');
    }
    // Under --robust the clock is set as the robust decoder says, or from
    // the bytes alone as the strict rule does (held with the line).
    AddClockLine(clock, robust_ != nullptr ? held_.ClockUtc : m.UtcTime);
}

void TDaemonReport::AddClockLine(TClockOutcome clock, SYSTEMTIME t) {
    if (clock == TClockOutcome::None) {
        return;
    }
    std::array<char, 128> buf{};
    int n = 0;
    switch (clock) {
    case TClockOutcome::Set:
        if (setTime_ != nullptr) {
            // The setting is made once a minute at most: still the one of this line.
            t = *setTime_;
        }
        n = std::snprintf(buf.data(), buf.size(), "Clock set to %04u-%02u-%02u %02u:%02u:%02u.%03u UTC\n",
                          unsigned{t.Year}, unsigned{t.Month}, unsigned{t.Day}, unsigned{t.Hour},
                          unsigned{t.Minute}, unsigned{t.Second}, unsigned{t.Milliseconds});
        break;
    case TClockOutcome::Failed:
        n = std::snprintf(
            buf.data(), buf.size(), "Clock not set: the system refused %04u-%02u-%02u %02u:%02u UTC\n",
            unsigned{t.Year}, unsigned{t.Month}, unsigned{t.Day}, unsigned{t.Hour}, unsigned{t.Minute});
        break;
    case TClockOutcome::Refused:
        n = std::snprintf(buf.data(), buf.size(),
                          "Clock not set: %04u-%02u-%02u %02u:%02u UTC is too far from the system time\n",
                          unsigned{t.Year}, unsigned{t.Month}, unsigned{t.Day}, unsigned{t.Hour},
                          unsigned{t.Minute});
        break;
    case TClockOutcome::None:
        break;
    }
    line_.Add(
        std::string_view(buf.data(), n <= 0 ? 0 : std::min(static_cast<std::size_t>(n), buf.size() - 1)));
}

} // namespace tempix
