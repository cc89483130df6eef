// chronyd's SOCK reference clock: connect, send, and reconnect when chronyd comes back.
#include "platform/linux/ChronySock.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <utility>

namespace tempix {

ChronySockSample MakeChronySample(const TimeSample& sample) {
    ChronySockSample s;
    std::int64_t sec = sample.SystemNs / 1000000000;
    std::int64_t ns = sample.SystemNs % 1000000000;
    if (ns < 0) {
        ns += 1000000000;
        --sec;
    }
    s.Seconds = sec;
    s.Microseconds = ns / 1000;
    // The offset from the timestamp as sent, so the microseconds cut off
    // do not go missing from it.
    const std::int64_t sentNs = sec * 1000000000 + s.Microseconds * 1000;
    s.Offset = static_cast<double>(sample.TrueNs - sentNs) / 1e9;
    return s;
}

ChronySock::ChronySock(std::string path) : path_(std::move(path)) {}

ChronySock::~ChronySock() {
    Drop();
}

void ChronySock::Drop() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void ChronySock::Unreachable(const std::string& what, int err) {
    Drop();
    if (!reported_) {
        reported_ = true;
        notice_ = "chronyd's socket " + path_ + " " + what + " (" + std::strerror(err) +
                  "); samples go to it again once chronyd is there";
    }
}

bool ChronySock::Connect() {
    if (fd_ >= 0) {
        return true;
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path_.empty() || path_.size() >= sizeof addr.sun_path) {
        Unreachable("is no usable socket path", ENAMETOOLONG);
        return false;
    }
    std::memcpy(addr.sun_path, path_.c_str(), path_.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        Unreachable("cannot be reached", errno);
        return false;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        const int err = errno;
        ::close(fd);
        Unreachable(everConnected_ ? "went away" : "is not there", err);
        return false;
    }
    fd_ = fd;
    if (reported_) {
        notice_ = "chronyd's socket " + path_ + " is there: samples go to it";
    }
    reported_ = false;
    everConnected_ = true;
    return true;
}

void ChronySock::Send(const TimeSample& sample) {
    const ChronySockSample s = MakeChronySample(sample);
    // Twice: a chronyd that restarted made a new socket under the same
    // name, and the old connection only says so at the first send.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!Connect()) {
            return;
        }
        ssize_t got = 0;
        do {
            got = ::send(fd_, &s, sizeof s, MSG_NOSIGNAL);
        } while (got < 0 && errno == EINTR);
        if (got == static_cast<ssize_t>(sizeof s)) {
            ++sent_;
            return;
        }
        const int err = got < 0 ? errno : EMSGSIZE;
        if (err == EAGAIN) {
            return; // chronyd is behind: this sample is dropped, the next one goes
        }
        Drop();
        if (attempt == 1) {
            Unreachable("went away", err);
        }
    }
}

std::string ChronySock::TakeNotice() {
    return std::exchange(notice_, std::string());
}

} // namespace tempix
