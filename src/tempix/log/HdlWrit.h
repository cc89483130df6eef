// Log records: banners, the settings block, minute reports and raw values.
#pragma once

#include <string>
#include <vector>

#include "tempix/decode/HdlEmp.h"
#include "tempix/settings/Typen.h"

namespace tempix {

class SystemClock;

// Each does nothing while the log is not active; a failing write raises
// EInOutError and leaves the record unfinished.
void LogStart(Tlog& log, SystemClock& clock);
void LogSettings(TOptRec& live);
void LogOptionChanged(TOptRec& live, SystemClock& clock);
// The text lines of the report on a minute just closed, without the
// log's prefix: "Startbit found ! " and what became of the minute.
std::vector<std::string> MinuteReport(const TMinuteRec& minute);
void LogSample(const TDecoderState& state, Tlog& log);
void LogClosed(Tlog& log);
void LogFileChanged(Tlog& log);

} // namespace tempix
