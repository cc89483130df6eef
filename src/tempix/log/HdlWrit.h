// Log records: banners, the settings block, minute reports and raw values.
#pragma once

#include "tempix/decode/HdlEmp.h"
#include "tempix/settings/Typen.h"

namespace tempix {

class SystemClock;

// Each does nothing while the log is not active; a failing write raises
// EInOutError and leaves the record unfinished.
void LogStart(Tlog& log, SystemClock& clock);
void LogSettings(TOptRec& live);
void LogOptionChanged(TOptRec& live, SystemClock& clock);
void LogSample(const TDecoderState& state, Tlog& log);
void LogClosed(Tlog& log);
void LogFileChanged(Tlog& log);

} // namespace tempix
