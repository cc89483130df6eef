// tempixd under a service manager: READY=1 once the port is open, STOPPING=1 at the close, chronyd's absence
// said once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

using tempix::test::ChildProcess;
using tempix::test::TempDir;

// The service manager's end of $NOTIFY_SOCKET.
class NotifySocket {
  public:
    explicit NotifySocket(const std::string& path) {
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
            throw std::runtime_error("cannot bind " + path);
    }
    ~NotifySocket() { ::close(fd_); }
    // The next message within ten seconds, or "".
    std::string Next() const {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 10000) != 1)
            return "";
        char buf[512];
        const ssize_t got = ::recv(fd_, buf, sizeof buf, 0);
        return got > 0 ? std::string(buf, static_cast<std::size_t>(got)) : "";
    }

  private:
    int fd_ = -1;
};

TEST(Service, NotifiesReadyOnceThePortIsOpenAndStoppingAtTheClose) {
    const TempDir dir("tempix-service");
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string slave = ::ptsname(master);
    std::ofstream(dir / "registry.reg")
        << "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn\\Tempix\\Ports]\r\n"
           "\"COM1\"=\""
        << slave << "\"\r\n";
    const NotifySocket manager(dir / "notify");
    ChildProcess driver({TEMPIXD_PATH, "-NoReg", "-PSet,1,28,", "--registry", dir / "registry.reg",
                         "--chrony-sock", dir / "chrony.sock"},
                        {"XDG_RUNTIME_DIR=" + dir.Path(), "NOTIFY_SOCKET=" + (dir / "notify")}, dir / "out",
                        dir / "err");
    EXPECT_EQ(manager.Next(), "READY=1") << driver.Err();
    // A receiver byte arrives and is taken while the driver waits.
    const unsigned char pulse = 0xFC;
    ASSERT_EQ(::write(master, &pulse, 1), 1);
    ::poll(nullptr, 0, 500);
    driver.Signal(SIGTERM);
    EXPECT_EQ(manager.Next(), "STOPPING=1");
    const tempix::test::ChildResult r = driver.Wait();
    EXPECT_EQ(r.Status, 0) << r.Err;
    const std::string absent = "chronyd's socket " + (dir / "chrony.sock") + " is not there";
    const std::size_t at = r.Err.find(absent);
    EXPECT_NE(at, std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find(absent, at + 1), std::string::npos) << "said once: " << r.Err;
    ::close(master);
}

} // namespace
