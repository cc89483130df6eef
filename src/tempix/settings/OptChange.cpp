// Defaults of the settings, and putting them into force and out of it.
#include "tempix/settings/OptChange.h"

#include <exception>

#include "platform/EInOutError.h"
#include "platform/SerialPort.h"
#include "tempix/log/HdlWrit.h"

namespace tempix {

void SetDefaults(TOptRec& rec) {
    rec.State = 2;
    rec.Baud = 28;
    rec.AllowPopUp = false;
    rec.Log.Active = false;
    rec.Log.Line.RowCount = 1;
    rec.Log.Line.Prefix = "* ";
    rec.Log.Line.Separator = ",";
    rec.Log.Line.LineClosed = false;
    rec.Replay.Active = 0;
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
    if (live.State == 1) {
        std::uint8_t failed = 1;
        if (live.ComPort >= 1 && live.ComPort <= PortNames.size()) {
            port.OpenPort(live.PortHandle, PortNames[live.ComPort - 1], live.Baud, failed, true);
        }
        if (failed != 0) {
            live.State = 4;
        }
    }
    if (live.MsgPopUp < 1) {
        live.AllowPopUp = false;
    }
    if (logError) {
        std::rethrow_exception(logError);
    }
}

void StopSettings(TOptRec& live, SerialPort& port) {
    if (live.Log.Active) {
        TextClose(live.Log.LogFile);
    }
    if (live.State == 1) {
        port.ClosePort(live.PortHandle);
    }
}

} // namespace tempix
