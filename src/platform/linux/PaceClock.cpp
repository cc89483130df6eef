// Pacing clock backend: clock_gettime and clock_nanosleep.
#include "platform/PaceClock.h"

#include <cerrno>
#include <ctime>

namespace tempix {

namespace {

std::int64_t Read(clockid_t id) {
    timespec ts{};
    // Cannot fail with these clock ids and a valid pointer.
    clock_gettime(id, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

} // namespace

std::int64_t LinuxPaceClock::MonotonicNs() {
    return Read(CLOCK_MONOTONIC);
}

std::int64_t LinuxPaceClock::RealtimeNs() {
    return Read(CLOCK_REALTIME);
}

void LinuxPaceClock::SleepUntil(std::int64_t deadlineNs) {
    if (deadlineNs < 0) {
        return;
    }
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(deadlineNs / 1000000000);
    ts.tv_nsec = static_cast<long>(deadlineNs % 1000000000);
    // clock_nanosleep returns the error number itself; EINTR means a signal
    // came first and the same absolute deadline still holds.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

} // namespace tempix
