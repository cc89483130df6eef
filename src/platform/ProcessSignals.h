// Termination signals taken synchronously, and sleeping on the monotonic clock.
#pragma once

#include <cstdint>

namespace tempix {

// Nanoseconds of CLOCK_MONOTONIC, 64-bit: never wraps in practice.
std::int64_t MonotonicNs();

// True when SIGINT, SIGTERM or SIGHUP waits for the process (it is left
// waiting, to be taken by TerminationSignals); a read that would wait or
// runs long gives up then, so that the driver can close.
bool TerminationPending();

// A non-blocking signalfd that turns readable while a termination signal
// waits (without taking it), for a wait that polls other descriptors too;
// -1 when the system gives none.
int OpenTerminationSignalFd();

// Waits until fd can be read (data, end or error). False when a
// termination signal came first; it is left pending.
bool WaitReadable(int fd);

// Blocks SIGINT, SIGTERM and SIGHUP for the process so that they are taken
// here, between two timer ticks, and the driver can close the normal way.
// SIGPIPE is ignored: a write to a closed pipe fails with EPIPE instead,
// and the writer reports it.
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
