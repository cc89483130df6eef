// Pacing clock for live output: monotonic absolute sleeps and the real UTC clock.
#pragma once

#include <cstdint>

namespace tempix {

// Nanosecond clocks for emitting data at a real pace without drift: every
// deadline is absolute on the monotonic clock, so lateness never adds up.
class PaceClock {
  public:
    virtual ~PaceClock() = default;
    // CLOCK_MONOTONIC, nanoseconds.
    virtual std::int64_t MonotonicNs() = 0;
    // CLOCK_REALTIME (UTC), nanoseconds since the epoch.
    virtual std::int64_t RealtimeNs() = 0;
    // Returns once MonotonicNs() has reached deadlineNs (at once if it has).
    virtual void SleepUntil(std::int64_t deadlineNs) = 0;
};

// The real clocks; SleepUntil is clock_nanosleep with TIMER_ABSTIME,
// resumed after signals.
class LinuxPaceClock final : public PaceClock {
  public:
    std::int64_t MonotonicNs() override;
    std::int64_t RealtimeNs() override;
    void SleepUntil(std::int64_t deadlineNs) override;
};

} // namespace tempix
