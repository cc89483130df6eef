// Log file writer: one entry, a text line or a value, in rows of twenty.
#pragma once

#include <string>

#include "platform/TextFile.h"
#include "tempix/settings/Typen.h"

namespace tempix {

// Raises EInOutError when a write fails.
void LogEntry(TextFile& file, TLogTyp& line);

// Why the last TextCreate on file failed, as one sentence naming the file
// (and the link it did not follow, when that was the reason);
// empty when it did not fail for a reason (it worked, or no name was given).
std::string LogCreateProblem(const TextFile& file);

} // namespace tempix
