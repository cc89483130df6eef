// Termination signals taken synchronously, and sleeping on the monotonic clock.
#pragma once

#include <cstdint>

namespace tempix {

// Nanoseconds of CLOCK_MONOTONIC, 64-bit: never wraps in practice.
std::int64_t MonotonicNs();

// Blocks SIGINT and SIGTERM for the process so that they are taken here,
// between two timer ticks, and the driver can close the normal way.
class TerminationSignals {
public:
    TerminationSignals();
    // True when a termination signal has arrived (it is consumed).
    bool Pending();
    // Sleeps until the monotonic deadline; true when a signal ended it.
    bool SleepUntil(std::int64_t deadlineNs);
    int LastSignal() const { return last_; }

private:
    int last_ = 0;
};

} // namespace tempix
