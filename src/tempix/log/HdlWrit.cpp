// Log records: start banner, settings block, minute reports, raw values, closing banners.
#include "tempix/log/HdlWrit.h"

#include <string_view>

#include "platform/SystemClock.h"
#include "tempix/log/FileWrit.h"
#include "tempix/log/StrFkt.h"

namespace tempix {

namespace {

constexpr std::uint8_t PerfectQuality = 43;

void WriteText(Tlog& log, std::string_view text) {
    log.Line.Text.assign(text);
    LogEntry(log.LogFile, log.Line);
}

std::string Repeat(char c, std::size_t n) {
    return std::string(n, c);
}

// Time and date as the log writes every moment: 14:05, 21/12/2024.
std::string Stamp(const SYSTEMTIME& t) {
    return FormatTime(t, 1) + ", " + FormatDate(t, 1);
}

// The moment a banner reports, taken once before its first line is written.
struct TMoment {
    std::string Local;
    std::string Utc;
    std::string Zone;
};

TMoment TakeMoment(SystemClock& clock) {
    TMoment m;
    m.Local = Stamp(clock.GetLocalTime());
    m.Utc = Stamp(clock.GetSystemTime());
    m.Zone = clock.TimeZoneName();
    return m;
}

// The three lines shared by the start banner and the option-change banner.
void WriteMoment(Tlog& log, const TMoment& m) {
    WriteText(log, " - Starttime(GMT - Greenwich Mean Time) : " + m.Utc);
    WriteText(log, " - Starttime(local Time)                : " + m.Local);
    WriteText(log, " - running Timezone                     : " + m.Zone);
}

std::string PortName(std::uint8_t comPort) {
    // An open port implies a valid port number; a record that says otherwise
    // gets an empty name instead of a read outside the table.
    if (comPort < 1 || comPort > PortNames.size()) {
        return {};
    }
    return PortNames[comPort - 1u];
}

std::string ReceivedTime(const TMinuteRec& minute) {
    return FormatTime(minute.LocalTime, 1) + ", " + FormatDate(minute.LocalTime, 1) +
           (minute.Summer ? "GMT+1" : "GMT+0");
}

} // namespace

void LogStart(Tlog& log, SystemClock& clock) {
    if (!log.Active) {
        return;
    }
    const TMoment moment = TakeMoment(clock);
    log.Line.TextMode = true;
    log.Line.LineClosed = true; // a new file has no open row to end
    const std::string stars = " " + Repeat('*', 46);
    WriteText(log, stars);
    WriteText(log, " *** Driver for timereceiver Tempix 60kHz ***");
    WriteText(log, stars);
    WriteText(log, "");
    WriteText(log, " + *** General system information ***");
    WriteMoment(log, moment);
    WriteText(log, " + " + Repeat('*', 34));
    WriteText(log, "");
}

void LogSettings(TOptRec& live) {
    Tlog& log = live.Log;
    if (!log.Active) {
        return;
    }
    log.Line.TextMode = true;
    const std::string tildes = Repeat('~', 46);
    WriteText(log, tildes);
    WriteText(log, "~~~ Settings !!! ~~~");
    WriteText(log, tildes);
    if (live.State == TPortState::Open) {
        WriteText(log, "Version  : " + live.Version);
        WriteText(log, "Status   : " + std::to_string(PortStateNumber(live.State)));
        WriteText(log, "Port     : " + PortName(live.ComPort));
        WriteText(log, "Baudrate : " + std::to_string(static_cast<std::uint32_t>(live.Baud)));
    } else {
        WriteText(log, "Status : " + std::to_string(PortStateNumber(live.State)) + " - " +
                           PortStateText(live.State));
    }
    if (live.AllowPopUp) {
        WriteText(log, "PopUp Window after : " + std::to_string(live.MsgPopUp));
    } else {
        WriteText(log, "PopUp Window off . ");
    }
    if (live.Replay.Active) {
        WriteText(log, "Read from File !!! ");
    }
    if (live.OneSync) {
        WriteText(log, "Onesync activated . ");
    }
    // With the guard on, the block names the limit that applies; with it
    // off there is no limit, and the block says the guard is not in force.
    if (live.AllowDiff) {
        WriteText(log, "Allowed time difference : " + std::to_string(live.Diff) + " min.");
    } else {
        WriteText(log, "Systemtimedifference not allowed . ");
    }
    if (live.NormCheck) {
        WriteText(log, "Normal Checklevel . ");
    } else {
        WriteText(log, "CheckLevel is high . ");
    }
    WriteText(log, tildes);
    WriteText(log, "");
}

void LogOptionChanged(TOptRec& live, SystemClock& clock) {
    Tlog& log = live.Log;
    if (!log.Active) {
        return;
    }
    const TMoment moment = TakeMoment(clock);
    log.Line.TextMode = true;
    const std::string stars = " " + Repeat('*', 46);
    WriteText(log, stars);
    WriteText(log, " Option has changed !!!");
    WriteText(log, stars);
    WriteMoment(log, moment);
    WriteText(log, stars);
    WriteText(log, "");
    LogSettings(live);
}

std::vector<std::string> MinuteReport(const TMinuteRec& minute) {
    std::vector<std::string> lines;
    lines.reserve(3);
    lines.emplace_back("Startbit found ! ");
    if (!minute.FullMinute) {
        lines.emplace_back("Signaldisturbance ! Did not received 60 Bits");
    } else if (!minute.TimingOk) {
        lines.emplace_back("Signaldisturbance ! Time between last startbit are not 60 s");
        lines.push_back("TimeDifferenz : " + std::to_string(minute.MarkerInterval));
    } else if (minute.Quality != PerfectQuality) {
        lines.emplace_back("Signal contain wrong received Bits");
        const int wrong = int{PerfectQuality} - int{minute.Quality};
        lines.push_back("Number of wrong Bits : " + std::to_string(wrong));
    } else if (!minute.Follows) {
        lines.emplace_back("Received 1 correct Minute. Looking for the next one");
        lines.push_back("Time of this minute is : " + ReceivedTime(minute));
    } else {
        lines.emplace_back("Two Times are following !");
        lines.push_back("Received Time is" + ReceivedTime(minute));
    }
    return lines;
}

void LogSample(const TDecoderState& state, Tlog& log) {
    if (!log.Active) {
        return;
    }
    if (state.Pulse.Marker) {
        log.Line.TextMode = true;
        for (const std::string& text : MinuteReport(state.Previous)) {
            WriteText(log, text);
        }
    }
    log.Line.TextMode = false;
    log.Line.Value = state.Pulse.RxByte;
    LogEntry(log.LogFile, log.Line);
}

void LogClosed(Tlog& log) {
    if (!log.Active) {
        return;
    }
    log.Line.TextMode = true;
    const std::string dashes = Repeat('-', 31);
    WriteText(log, "");
    WriteText(log, dashes);
    WriteText(log, "--- Programm has closed !---");
    WriteText(log, dashes);
}

void LogFileChanged(Tlog& log) {
    if (!log.Active) {
        return;
    }
    log.Line.TextMode = true;
    const std::string dashes = Repeat('-', 45);
    WriteText(log, dashes);
    WriteText(log, "--- Logfile  option has changed !         ---");
    WriteText(log, "--- Program will be closed.               ---");
    WriteText(log, dashes);
}

} // namespace tempix
