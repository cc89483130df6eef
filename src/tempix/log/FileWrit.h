// Log file writer: one entry, a text line or a value, in rows of twenty.
#pragma once

#include "platform/TextFile.h"
#include "tempix/settings/Typen.h"

namespace tempix {

// Raises EInOutError when a write fails.
void LogEntry(TextFile& file, TLogTyp& line);

} // namespace tempix
