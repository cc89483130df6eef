// Termination signals taken synchronously, and sleeping on the monotonic clock.
#include "platform/ProcessSignals.h"

#include <cerrno>
#include <csignal>
#include <ctime>

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace tempix {

namespace {

sigset_t TerminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

bool AnyPending(const sigset_t& pending) {
    return sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1 ||
           sigismember(&pending, SIGHUP) == 1;
}

} // namespace

bool TerminationPending() {
    sigset_t pending;
    sigemptyset(&pending);
    return sigpending(&pending) == 0 && AnyPending(pending);
}

int OpenTerminationSignalFd() {
    const sigset_t set = TerminationSet();
    return signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

bool WaitReadable(int fd) {
    // A signalfd turns readable while a blocked termination signal waits,
    // without taking it, so one poll waits for the file and the signals.
    const sigset_t set = TerminationSet();
    const int sfd = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    pollfd fds[2] = {{fd, POLLIN, 0}, {sfd, POLLIN, 0}};
    const nfds_t count = sfd >= 0 ? 2 : 1;
    bool readable = false;
    for (;;) {
        if (TerminationPending()) {
            break;
        }
        // Without a signalfd the signals are looked at every 100 ms.
        const int n = ::poll(fds, count, sfd >= 0 ? -1 : 100);
        if (n < 0 && errno != EINTR) {
            readable = true; // let the read itself report what is wrong
            break;
        }
        if (n > 0 && fds[0].revents != 0) {
            readable = true;
            break;
        }
    }
    if (sfd >= 0) {
        ::close(sfd);
    }
    return readable && !TerminationPending();
}

std::int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

TerminationSignals::TerminationSignals() {
    const sigset_t set = TerminationSet();
    sigprocmask(SIG_BLOCK, &set, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

bool TerminationSignals::Pending() {
    const sigset_t set = TerminationSet();
    sigset_t pending;
    sigemptyset(&pending);
    if (sigpending(&pending) != 0) {
        return false;
    }
    if (!AnyPending(pending)) {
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
