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
#include "support/Datagram.h"
#include "support/LiveSim.h"
#include "support/TempDir.h"

namespace {

using tempix::test::ChildProcess;
using tempix::test::TempDir;

TEST(Service, NotifiesReadyOnceThePortIsOpenAndStoppingAtTheClose) {
    const TempDir dir("tempix-service");
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string slave = ::ptsname(master);
    tempix::test::WriteCom1Registry(dir / "registry.reg", slave);
    const tempix::test::DatagramReceiver manager(dir / "notify");
    ChildProcess driver({TEMPIXD_PATH, "-NoReg", "-PSet,1,28,", "--registry", dir / "registry.reg",
                         "--chrony-sock", dir / "chrony.sock"},
                        {"XDG_RUNTIME_DIR=" + dir.Path(), "NOTIFY_SOCKET=" + (dir / "notify")}, dir / "out",
                        dir / "err");
    EXPECT_EQ(manager.NextText(10000), "READY=1\nSTATUS=Receiver open on COM1 (" + slave + ")") << driver.Err();
    // A receiver byte arrives and is taken while the driver waits.
    const unsigned char pulse = 0xFC;
    ASSERT_EQ(::write(master, &pulse, 1), 1);
    ::poll(nullptr, 0, 500);
    driver.Signal(SIGTERM);
    EXPECT_EQ(manager.NextText(10000), "STOPPING=1");
    const tempix::test::ChildResult r = driver.Wait();
    EXPECT_EQ(r.Status, 0) << r.Err;
    const std::string absent = "chronyd's socket " + (dir / "chrony.sock") + " is not there";
    const std::size_t at = r.Err.find(absent);
    EXPECT_NE(at, std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find(absent, at + 1), std::string::npos) << "said once: " << r.Err;
    ::close(master);
}

} // namespace
