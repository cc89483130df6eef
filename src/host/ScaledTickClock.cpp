// A tick clock that runs a chosen number of times faster than real time.
#include "host/ScaledTickClock.h"

namespace tempix {

ScaledTickClock::ScaledTickClock(double speed) : speed_(speed), start_(std::chrono::steady_clock::now()) {}

std::uint32_t ScaledTickClock::GetTickCount() {
    // Starts where a running machine could stand; only differences count.
    constexpr double Start = 1000000.0;
    const std::chrono::duration<double, std::milli> real = std::chrono::steady_clock::now() - start_;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(Start + real.count() * speed_));
}

} // namespace tempix
