// UK civil time for a UTC instant, from the system's tz database (Europe/London).
#pragma once

#include <cstdint>
#include <string>

#include "platform/SystemTime.h"

namespace tempix {

struct TUkCivilTime {
    SYSTEMTIME Local{};             // wall-clock time in the UK, DayOfWeek 0 = Sunday
    std::int32_t OffsetSeconds = 0; // Local minus UTC: 0 in GMT, 3600 in BST
};

// Makes Europe/London the zone of this process (TZ and tzset). Fails, with
// the reason in error, when the tz database has no such zone: the C library
// would otherwise fall back to UTC without a word.
bool UseLondonZone(std::string& error);

// UK civil time at epochSeconds (UTC); needs UseLondonZone first.
TUkCivilTime UkCivilTimeAt(std::int64_t epochSeconds);

} // namespace tempix
