// Moments in UTC written the way the command lines take them.
#pragma once

#include <cstdint>
#include <string>

namespace tempix {

// "YYYY-MM-DDTHH:MM[:SS]Z", from 1970 on, to ms since the epoch; false when
// the text is malformed or names no such moment (2023-02-29, 24:00, :60).
bool ParseUtcText(const std::string& text, std::int64_t& epochMs);
// ms since the epoch as "YYYY-MM-DDTHH:MM:SSZ".
std::string FormatUtcText(std::int64_t epochMs);

} // namespace tempix
