// sock-sink: a stand-in for chronyd's SOCK reference clock that prints every sample it receives.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/linux/ChronySock.h"

// Usage: sock-sink PATH. Binds a datagram socket at PATH (replacing a stale
// one) and prints "SOCK <seconds> <microseconds> <offset> <magic>" per
// datagram until killed.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sock-sink PATH\n");
        return 2;
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (std::strlen(argv[1]) >= sizeof addr.sun_path) {
        std::fprintf(stderr, "sock-sink: path too long\n");
        return 2;
    }
    std::strcpy(addr.sun_path, argv[1]);
    ::unlink(argv[1]);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        std::perror("sock-sink");
        return 1;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    tempix::ChronySockSample s;
    for (;;) {
        const ssize_t got = ::recv(fd, &s, sizeof s, 0);
        if (got == static_cast<ssize_t>(sizeof s)) {
            std::printf("SOCK %lld %lld %.9f %x\n", static_cast<long long>(s.Seconds),
                        static_cast<long long>(s.Microseconds), s.Offset, static_cast<unsigned>(s.Magic));
        }
    }
}
