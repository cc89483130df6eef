// Sleeping until a deadline while taking in a port's bytes: poll on the port and a signalfd.
#include "platform/PortSleep.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <poll.h>
#include <unistd.h>

#include "platform/ProcessSignals.h"

namespace tempix {

PortSleep::PortSleep(TerminationSignals& terminations, ReadableSource& source)
    : signals_(terminations), source_(source) {
    // The termination signals are blocked (TerminationSignals), so they
    // stay pending and the signalfd shows them; Pending() takes them.
    signalFd_ = OpenTerminationSignalFd();
}

PortSleep::~PortSleep() {
    if (signalFd_ >= 0) {
        ::close(signalFd_);
    }
}

bool PortSleep::SleepUntil(std::int64_t deadlineNs) {
    bool watch = true;
    for (;;) {
        if (signals_.Pending()) {
            return true;
        }
        const int fd = watch ? source_.WaitFd() : -1;
        if (signalFd_ < 0 && fd < 0) {
            return signals_.SleepUntil(deadlineNs);
        }
        timespec timeout{};
        const timespec* wait = nullptr;
        if (deadlineNs != INT64_MAX) {
            const std::int64_t left = deadlineNs - MonotonicNs();
            if (left <= 0) {
                return signals_.Pending();
            }
            timeout.tv_sec = static_cast<time_t>(left / 1000000000);
            timeout.tv_nsec = static_cast<long>(left % 1000000000);
            wait = &timeout;
        }
        pollfd fds[2] = {{signalFd_, POLLIN, 0}, {fd, POLLIN, 0}};
        const int ready = ::ppoll(fds, 2, wait, nullptr);
        if (ready < 0 && errno != EINTR) {
            return signals_.SleepUntil(deadlineNs);
        }
        if (ready > 0 && fds[1].revents != 0 && !source_.TakeArrived()) {
            watch = false;
        }
    }
}

} // namespace tempix
