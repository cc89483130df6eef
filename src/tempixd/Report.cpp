// What tempixd prints: a line per minute and per clock setting, or JSON.
#include "tempixd/Report.h"

#include <array>
#include <cerrno>
#include <charconv>

#include "tempix/log/HdlWrit.h"

namespace tempix {

namespace {

// Appends a number with at least the given count of digits.
void AppendPadded(std::string& out, unsigned value, int width) {
    std::array<char, 8> buf{};
    int n = 0;
    do {
        buf[static_cast<std::size_t>(n++)] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while ((value != 0 || n < width) && n < static_cast<int>(buf.size()));
    while (n > 0) {
        out += buf[static_cast<std::size_t>(--n)];
    }
}

// Appends "YYYY-MM-DDTHH:MM".
void AppendIsoMinute(std::string& out, const SYSTEMTIME& t) {
    AppendPadded(out, t.Year, 4);
    out += '-';
    AppendPadded(out, t.Month, 2);
    out += '-';
    AppendPadded(out, t.Day, 2);
    out += 'T';
    AppendPadded(out, t.Hour, 2);
    out += ':';
    AppendPadded(out, t.Minute, 2);
}

template <typename T> void AppendNumber(std::string& out, T value) {
    std::array<char, 24> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    out.append(buf.data(), res.ptr);
}

// A margin in nats, to one decimal.
void AppendMargin(std::string& out, double margin) {
    std::array<char, 32> buf{};
    const int n = std::snprintf(buf.data(), buf.size(), "%.1f", margin);
    out.append(buf.data(), static_cast<std::size_t>(n > 0 ? n : 0));
}

const char* Bool(bool b) { return b ? "true" : "false"; }

const char* ClockWord(TClockOutcome clock) {
    switch (clock) {
    case TClockOutcome::Set: return "set";
    case TClockOutcome::Failed: return "failed";
    case TClockOutcome::Refused: return "refused";
    case TClockOutcome::None: break;
    }
    return nullptr;
}

} // namespace

void TDaemonReport::ByteDone(const TDecoderState& state, TClockOutcome clock) {
    if (held_.Waiting) {
        ++held_.Age;
        if (clock != TClockOutcome::None) {
            held_.Clock = clock;
        }
        TakeLabel();
        if (held_.Labelled || held_.Age >= robust_->Rules.ConfirmBytes || state.Pulse.Marker) {
            Write();
        }
    }
    if (!state.Pulse.Marker) {
        return;
    }
    ++markers_;
    held_ = THeld{};
    held_.Waiting = true;
    held_.Minute = state.Previous;
    held_.Clock = clock;
    held_.Level = state.Pulse.Level;
    if (robust_ == nullptr) {
        Write();
        return;
    }
    TakeLabel();
    if (held_.Labelled || robust_->Rules.ConfirmBytes == 0) {
        Write();
    }
}

void TDaemonReport::Flush() {
    if (held_.Waiting) {
        Write();
    }
}

void TDaemonReport::TakeLabel() {
    if (robust_ != nullptr && robust_->Label().Labelled && robust_->Label().Back == held_.Age) {
        held_.Labelled = true;
        held_.Label = robust_->Label();
    }
}

void TDaemonReport::Write() {
    held_.Waiting = false;
    const TRobustLabel* label = held_.Labelled ? &held_.Label : nullptr;
    text_.clear();
    if (json_) {
        WriteJson(held_.Minute, held_.Clock, label);
    } else {
        WriteText(held_.Minute, held_.Clock, label);
    }
    const std::size_t written = std::fwrite(text_.data(), 1, text_.size(), out_);
    if ((written != text_.size() || std::ferror(out_) != 0) && writeError_ == 0) {
        writeError_ = errno != 0 ? errno : EIO;
    }
    if (status_ != nullptr) {
        std::fprintf(status_, "tempixd: marker %llu: signal timing level %u\n",
                     static_cast<unsigned long long>(markers_), unsigned{held_.Level});
    }
}

void TDaemonReport::WriteJson(const TMinuteRec& m, TClockOutcome clock, const TRobustLabel* label) {
    text_ += "{\"n\":";
    AppendNumber(text_, markers_);
    text_ += ",\"FullMinute\":";
    text_ += Bool(m.FullMinute);
    text_ += ",\"TimingOk\":";
    text_ += Bool(m.TimingOk);
    text_ += ",\"MarkerInterval\":";
    AppendNumber(text_, m.MarkerInterval);
    text_ += ",\"Quality\":";
    AppendNumber(text_, unsigned{m.Quality});
    text_ += ",\"Follows\":";
    text_ += Bool(m.Follows);
    // A minute with 43 valid pulses but its marker out of time was never
    // decoded: it has no time to show.
    if (Decoded(m)) {
        text_ += ",\"Summer\":";
        text_ += Bool(m.Summer);
        text_ += ",\"LocalTime\":\"";
        AppendIsoMinute(text_, m.LocalTime);
        text_ += "\",\"UtcTime\":\"";
        AppendIsoMinute(text_, m.UtcTime);
        text_ += '"';
    }
    if (label != nullptr) {
        text_ += ",\"RobustUtcTime\":\"";
        AppendIsoMinute(text_, label->Utc);
        text_ += "\",\"RobustMargin\":";
        AppendMargin(text_, label->Margin);
    }
    if (const char* word = ClockWord(clock)) {
        text_ += ",\"Clock\":\"";
        text_ += word;
        text_ += '"';
    }
    text_ += "}\n";
}

void TDaemonReport::WriteText(const TMinuteRec& m, TClockOutcome clock, const TRobustLabel* label) {
    // The log's minute report on one line.
    text_ += "Minute ";
    AppendNumber(text_, markers_);
    text_ += ':';
    for (const std::string& line : MinuteReport(m)) {
        text_ += ' ';
        text_ += line;
    }
    text_ += '\n';
    if (label != nullptr) {
        text_ += "Robust label: ";
        AppendIsoMinute(text_, label->Utc);
        text_ += " UTC, margin ";
        AppendMargin(text_, label->Margin);
        text_ += '\n';
    }
    if (clock == TClockOutcome::None) {
        return;
    }
    // Under --robust the clock is set from the robust label.
    const SYSTEMTIME& t = robust_ != nullptr && label != nullptr ? label->Utc : m.UtcTime;
    std::array<char, 128> buf{};
    int n = 0;
    switch (clock) {
    case TClockOutcome::Set:
        n = std::snprintf(buf.data(), buf.size(), "Clock set to %04u-%02u-%02u %02u:%02u:%02u.%03u UTC\n",
                          unsigned{t.Year}, unsigned{t.Month}, unsigned{t.Day}, unsigned{t.Hour},
                          unsigned{t.Minute}, unsigned{t.Second}, unsigned{t.Milliseconds});
        break;
    case TClockOutcome::Failed:
        n = std::snprintf(buf.data(), buf.size(),
                          "Clock not set: the system refused %04u-%02u-%02u %02u:%02u UTC\n", unsigned{t.Year},
                          unsigned{t.Month}, unsigned{t.Day}, unsigned{t.Hour}, unsigned{t.Minute});
        break;
    case TClockOutcome::Refused:
        n = std::snprintf(buf.data(), buf.size(),
                          "Clock not set: %04u-%02u-%02u %02u:%02u UTC is too far from the system time\n",
                          unsigned{t.Year}, unsigned{t.Month}, unsigned{t.Day}, unsigned{t.Hour},
                          unsigned{t.Minute});
        break;
    case TClockOutcome::None: break;
    }
    text_.append(buf.data(), static_cast<std::size_t>(n));
}

} // namespace tempix
