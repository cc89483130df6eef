// Defaults of the settings, putting them into force and out of it, and applying changed ones.
#include "tempix/settings/OptChange.h"

#include <exception>

#include "platform/SerialPort.h"
#include "tempix/log/HdlWrit.h"

namespace tempix {

void SetDefaults(TOptRec& rec) {
    rec.State = TPortState::NotSelected;
    rec.Baud = 28;
    rec.AllowPopUp = false;
    rec.Log.Active = false;
    rec.Log.Line.RowCount = 1;
    rec.Log.Line.Prefix = "* ";
    rec.Log.Line.Separator = ",";
    rec.Log.Line.LineClosed = false;
    rec.Replay.Active = false;
    rec.OneSync = false;
    rec.AllowDiff = true;
    rec.Diff = 120;
    rec.DateFormat = 0;
    rec.TimeFormat = 0;
    rec.NormCheck = true;
    rec.Accepted = false;
}

void StartSettings(TOptRec& live, const TOptRec& source, SerialPort& port, SystemClock& clock) {
    live = source;
    // A start banner that fails to write must not leave the port unopened:
    // the error is passed on once the settings are wholly in force.
    std::exception_ptr logError;
    if (live.Log.Active) {
        if (TextCreate(live.Log.LogFile, live.Log.FileName)) {
            try {
                LogStart(live.Log, clock);
            } catch (const EInOutError&) {
                logError = std::current_exception();
            }
        } else {
            live.Log.Active = false;
        }
    }
    OpenSettingsPort(live, port);
    if (live.MsgPopUp < 1) {
        live.AllowPopUp = false;
    }
    if (logError) {
        std::rethrow_exception(logError);
    }
}

void OpenSettingsPort(TOptRec& live, SerialPort& port) {
    if (live.State != TPortState::Open) {
        return;
    }
    std::uint8_t failed = 1;
    if (live.ComPort >= 1 && live.ComPort <= PortNames.size()) {
        port.OpenPort(live.PortHandle, PortNames[live.ComPort - 1], live.Baud, failed, true);
    }
    if (failed != 0) {
        live.State = TPortState::NotOpened;
    }
}

void StopSettings(TOptRec& live, SerialPort& port) {
    if (live.Log.Active) {
        TextClose(live.Log.LogFile);
    }
    if (live.State == TPortState::Open) {
        port.ClosePort(live.PortHandle);
    }
}

std::uint8_t CompareSettings(const TOptRec& live, const TOptRec& edited, const TColorSet& liveColors,
                             const TColorSet& editedColors) {
    std::uint8_t flags = 0;
    if (live.AllowPopUp != edited.AllowPopUp || live.MsgPopUp != edited.MsgPopUp ||
        live.AllowDiff != edited.AllowDiff || live.Diff != edited.Diff) {
        flags |= ChangePopUp;
    }
    if (live.DateFormat != edited.DateFormat || live.TimeFormat != edited.TimeFormat ||
        live.OneSync != edited.OneSync) {
        flags |= ChangeDisplay;
    }
    if (live.Log.FileName != edited.Log.FileName || live.Log.Active != edited.Log.Active) {
        flags |= ChangeLog;
    }
    const bool colorsDiffer =
        liveColors.TextColor != editedColors.TextColor || liveColors.StateColor != editedColors.StateColor ||
        liveColors.ErrColor != editedColors.ErrColor || liveColors.BackColor != editedColors.BackColor ||
        liveColors.GridColor != editedColors.GridColor;
    if (live.State != edited.State || live.ComPort != edited.ComPort || live.NormCheck != edited.NormCheck ||
        colorsDiffer) {
        flags |= ChangePort;
    }
    return flags;
}

void ApplyPopUp(TOptRec& live, const TOptRec& edited) {
    live.AllowPopUp = edited.AllowPopUp;
    live.MsgPopUp = edited.MsgPopUp;
    live.AllowDiff = edited.AllowDiff;
    live.Diff = edited.Diff;
}

void ApplyDisplay(TOptRec& live, const TOptRec& edited) {
    live.DateFormat = edited.DateFormat;
    live.TimeFormat = edited.TimeFormat;
    live.OneSync = edited.OneSync;
}

namespace {

// Logging off after a failed record: the file is closed, and a close that
// fails too adds nothing to what was already reported.
void SwitchLogOff(Tlog& log) {
    log.Active = false;
    try {
        TextClose(log.LogFile);
    } catch (const EInOutError&) {
    }
}

} // namespace

void ApplyLog(TOptRec& live, const TOptRec& edited, SystemClock& clock, std::vector<EInOutError>& failures) {
    if (live.Log.Active) {
        try {
            LogFileChanged(live.Log);
        } catch (const EInOutError& error) {
            failures.push_back(error);
            SwitchLogOff(live.Log);
        }
        if (live.Log.Active) {
            live.Log.Active = false;
            try {
                TextClose(live.Log.LogFile);
            } catch (const EInOutError& error) {
                failures.push_back(error);
            }
        }
    }
    if (edited.Log.Active) {
        live.Log.FileName = edited.Log.FileName;
        if (TextCreate(live.Log.LogFile, live.Log.FileName)) {
            live.Log.Active = true;
            try {
                LogStart(live.Log, clock);
            } catch (const EInOutError& error) {
                failures.push_back(error);
                SwitchLogOff(live.Log);
            }
        }
    }
}

void ApplyPort(TOptRec& live, const TOptRec& edited, SerialPort& port) {
    if (live.State == TPortState::Open) {
        port.ClosePort(live.PortHandle);
    }
    live.State = edited.State;
    live.ComPort = edited.ComPort;
    live.Baud = edited.Baud;
    OpenSettingsPort(live, port);
    live.NormCheck = edited.NormCheck;
}

} // namespace tempix
