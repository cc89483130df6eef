// Tick clock backend: CLOCK_MONOTONIC in milliseconds, wrapping at 2^32.
#include "platform/TickClock.h"

#include <time.h>

namespace tempix {

std::uint32_t LinuxTickClock::GetTickCount() {
    timespec ts{};
    // CLOCK_MONOTONIC cannot fail with a valid clock id and pointer.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const auto ms =
        static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    // Keeping only the low 32 bits gives the same wrap as the original tick.
    return static_cast<std::uint32_t>(ms);
}

} // namespace tempix
