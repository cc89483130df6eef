// Termination signals taken synchronously, and sleeping on the monotonic clock.
#include "platform/ProcessSignals.h"

#include <cerrno>
#include <csignal>
#include <ctime>

namespace tempix {

namespace {

sigset_t TerminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

} // namespace

std::int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

TerminationSignals::TerminationSignals() {
    const sigset_t set = TerminationSet();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

bool TerminationSignals::Pending() {
    const sigset_t set = TerminationSet();
    sigset_t pending;
    sigemptyset(&pending);
    if (sigpending(&pending) != 0) {
        return false;
    }
    if (sigismember(&pending, SIGINT) != 1 && sigismember(&pending, SIGTERM) != 1) {
        return false;
    }
    const timespec zero{};
    const int sig = sigtimedwait(&set, nullptr, &zero);
    if (sig > 0) {
        last_ = sig;
        return true;
    }
    return false;
}

bool TerminationSignals::SleepUntil(std::int64_t deadlineNs) {
    const sigset_t set = TerminationSet();
    for (;;) {
        const std::int64_t left = deadlineNs - MonotonicNs();
        if (left <= 0) {
            return Pending();
        }
        timespec ts{};
        ts.tv_sec = static_cast<time_t>(left / 1000000000);
        ts.tv_nsec = static_cast<long>(left % 1000000000);
        const int sig = sigtimedwait(&set, nullptr, &ts);
        if (sig > 0) {
            last_ = sig;
            return true;
        }
        if (errno != EAGAIN && errno != EINTR) {
            return false;
        }
    }
}

} // namespace tempix
