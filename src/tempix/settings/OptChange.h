// Defaults of the settings, putting them into force and out of it, and applying changed ones.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/EInOutError.h"
#include "tempix/settings/Typen.h"
#include "tempix/view/ShowImag.h"

namespace tempix {

class SerialPort;
class SystemClock;

void SetDefaults(TOptRec& rec);
// live becomes a copy of source; the log is opened when asked for and the
// port when State is Open (NotOpened when that fails).
void StartSettings(TOptRec& live, const TOptRec& source, SerialPort& port, SystemClock& clock);
// Closes the log if active and the port if State is Open.
void StopSettings(TOptRec& live, SerialPort& port);
// Opens the port of an Open State with the record's rate, DTR raised; NotOpened
// when that fails or the port number is no port.
void OpenSettingsPort(TOptRec& live, SerialPort& port);

// What differs between the live settings and edited ones, as a set of these.
enum TChangeFlag : std::uint8_t {
    ChangePopUp = 1,   // AllowPopUp, MsgPopUp, AllowDiff, Diff
    ChangeDisplay = 4, // DateFormat, TimeFormat, OneSync
    ChangeLog = 8,     // Log.FileName, Log.Active
    ChangePort = 16,   // State, ComPort, NormCheck, any colour
};

std::uint8_t CompareSettings(const TOptRec& live, const TOptRec& edited, const TColorSet& liveColors,
                             const TColorSet& editedColors);
void ApplyPopUp(TOptRec& live, const TOptRec& edited);
void ApplyDisplay(TOptRec& live, const TOptRec& edited);
// Ends the old log with the logfile-changed record and starts the new one
// with its banner. Raises nothing: a record that fails to write switches
// logging off (its file closed) and its error is added to failures.
void ApplyLog(TOptRec& live, const TOptRec& edited, SystemClock& clock, std::vector<EInOutError>& failures);
// Closes the port, takes the port settings and the check level, reopens it.
void ApplyPort(TOptRec& live, const TOptRec& edited, SerialPort& port);

} // namespace tempix
