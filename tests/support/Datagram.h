// A datagram socket that a test binds, as chronyd's SOCK driver and a service manager do, and reads.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace tempix::test {

// Bound at a path (replacing what is there) or at an abstract name after '@'.
class DatagramReceiver {
  public:
    explicit DatagramReceiver(const std::string& name) {
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, name.c_str(), name.size());
        if (name[0] == '@')
            addr.sun_path[0] = '\0';
        else
            ::unlink(name.c_str());
        const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&addr), size) != 0)
            throw std::runtime_error("cannot bind " + name);
    }
    ~DatagramReceiver() { ::close(fd_); }
    DatagramReceiver(const DatagramReceiver&) = delete;
    DatagramReceiver& operator=(const DatagramReceiver&) = delete;

    // The next datagram, or empty after waitMs without one.
    std::vector<unsigned char> Next(int waitMs = 1000) const {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, waitMs) != 1)
            return {};
        std::vector<unsigned char> buf(256);
        const ssize_t got = ::recv(fd_, buf.data(), buf.size(), 0);
        buf.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        return buf;
    }
    // The next datagram as text.
    std::string NextText(int waitMs = 1000) const {
        const std::vector<unsigned char> d = Next(waitMs);
        return std::string(d.begin(), d.end());
    }

  private:
    int fd_ = -1;
};

} // namespace tempix::test
