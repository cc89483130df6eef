// tempixd under a service manager: READY=1 with the receiver's status, STOPPING=1 at the close, chronyd's
// absence said once, a receiver pulled out or missing at start opened when it is there.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "support/ChildProcess.h"
#include "support/Datagram.h"
#include "support/Files.h"
#include "support/JsonLine.h"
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
    EXPECT_EQ(manager.NextText(10000), "READY=1\nSTATUS=Receiver open on COM1 (" + slave + ")")
        << driver.Err();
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

// A receiver's terminal: the master end of a new pseudo-terminal, the
// slave end being the receiver's device.
struct Receiver {
    Receiver() {
        Master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (Master >= 0 && ::grantpt(Master) == 0 && ::unlockpt(Master) == 0) {
            Device = ::ptsname(Master);
        }
    }
    ~Receiver() { Pull(); }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    // The receiver goes away: its terminal hangs up.
    void Pull() {
        if (Master >= 0) {
            ::close(Master);
        }
        Master = -1;
    }
    bool Send(unsigned char byte) const { return ::write(Master, &byte, 1) == 1; }
    int Master = -1;
    std::string Device;
};

// link names the device from now on, as udev's names of a replugged
// adapter do; replaced in one step.
void PointAt(const std::string& link, const std::string& device) {
    const std::string next = link + ".next";
    ::unlink(next.c_str());
    ASSERT_EQ(::symlink(device.c_str(), next.c_str()), 0);
    ASSERT_EQ(::rename(next.c_str(), link.c_str()), 0);
}

// Waits up to ms for what to hold; false when it never did.
bool WaitFor(const std::function<bool()>& what, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!what()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        ::poll(nullptr, 0, 20);
    }
    return true;
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// The markers tempixd --json has printed.
std::size_t Markers(const ChildProcess& driver) {
    return tempix::test::Lines(driver.Out()).size();
}

// tempixd on COM1 at the link path, with a log, reporting to a stand-in
// service manager.
struct LinkedDriver {
    explicit LinkedDriver(const TempDir& dir)
        : Link(dir / "receiver"), Log(dir / "log.mfs"), Manager(dir / "notify") {
        tempix::test::WriteCom1Registry(dir / "registry.reg", Link);
    }
    void Start(const TempDir& dir) {
        Driver.emplace(
            std::vector<std::string>{TEMPIXD_PATH, "-NoReg", "-PSet,1,28,0," + Log + ",", "--json",
                                     "--registry", dir / "registry.reg"},
            std::vector<std::string>{"XDG_RUNTIME_DIR=" + dir.Path(), "NOTIFY_SOCKET=" + (dir / "notify")},
            dir / "out", dir / "err");
    }
    // The line a change of the receiver is said with, without its reason.
    bool Said(const std::string& part) const { return Driver->Err().find(part) != std::string::npos; }
    // Stops the driver the normal way; its standard error.
    std::string Stop() {
        Driver->Signal(SIGTERM);
        EXPECT_EQ(Manager.NextText(10000), "STOPPING=1");
        const tempix::test::ChildResult r = Driver->Wait();
        EXPECT_EQ(r.Status, 0) << r.Err;
        return r.Err;
    }
    const std::string Link;
    const std::string Log;
    const tempix::test::DatagramReceiver Manager;
    std::optional<ChildProcess> Driver;
};

// A receiver pulled out and plugged in again (its terminal hung up, the
// link then naming a new one): said once when it goes and once when it is
// back, the service status following, and the new terminal read and
// decoded within a minute of the replug (the first attempt comes a few
// seconds after the loss).
TEST(Service, APulledAndRepluggedReceiverIsReadAgain) {
    const TempDir dir("tempix-service");
    LinkedDriver run(dir);
    Receiver first;
    ASSERT_FALSE(first.Device.empty());
    PointAt(run.Link, first.Device);
    run.Start(dir);
    const std::string label = "COM1 (" + run.Link + ")";
    EXPECT_EQ(run.Manager.NextText(10000), "READY=1\nSTATUS=Receiver open on " + label) << run.Driver->Err();
    ASSERT_TRUE(first.Send(0x00));
    ASSERT_TRUE(WaitFor([&] { return Markers(*run.Driver) == 1; }, 10000)) << run.Driver->Err();

    // Pulled: the device's name goes with it, as udev removes an adapter's
    // link. A link left behind would name the next terminal that takes the
    // freed number, perhaps another test's receiver.
    ASSERT_EQ(::unlink(run.Link.c_str()), 0);
    first.Pull();
    const std::string gone = label + ": the device is gone";
    ASSERT_TRUE(WaitFor([&] { return run.Said(gone); }, 10000)) << run.Driver->Err();
    EXPECT_EQ(run.Manager.NextText(10000).rfind("STATUS=Receiver awaited: " + gone, 0), 0U);
    // Gone for a while: a few attempts fail.
    ::poll(nullptr, 0, 4000);
    ASSERT_LT(run.Driver->Poll(), 0) << run.Driver->Err();

    Receiver second;
    PointAt(run.Link, second.Device);
    const auto replugged = std::chrono::steady_clock::now();
    const std::string back = label + ": open, reception starts afresh";
    ASSERT_TRUE(WaitFor([&] { return run.Said(back); }, 60000)) << run.Driver->Err();
    EXPECT_LT(std::chrono::steady_clock::now() - replugged, std::chrono::seconds(60));
    EXPECT_EQ(run.Manager.NextText(10000), "STATUS=Receiver open on " + label);
    ASSERT_TRUE(second.Send(0xF0));
    ASSERT_TRUE(second.Send(0x00));
    ASSERT_TRUE(WaitFor([&] { return Markers(*run.Driver) == 2; }, 10000)) << run.Driver->Err();

    const std::string err = run.Stop();
    EXPECT_EQ(Occurrences(err, gone), 1U) << err;
    EXPECT_EQ(Occurrences(err, back), 1U) << err;
    // Both receivers' bytes went into the one log: the new one's 240 too.
    EXPECT_NE(tempix::test::ReadFile(run.Log).find("240,"), std::string::npos);
}

// A port that is not there at start: the service is ready and says it
// awaits the receiver, and opens it once it appears.
TEST(Service, APortThatAppearsAfterStartIsOpened) {
    const TempDir dir("tempix-service");
    LinkedDriver run(dir);
    run.Start(dir);
    const std::string label = "COM1 (" + run.Link + ")";
    const std::string missing = label + ": cannot open: No such file or directory";
    EXPECT_EQ(run.Manager.NextText(10000), "READY=1\nSTATUS=Receiver awaited: " + missing)
        << run.Driver->Err();
    ::poll(nullptr, 0, 1000);
    ASSERT_LT(run.Driver->Poll(), 0) << "a missing port does not end the driver: " << run.Driver->Err();

    Receiver receiver;
    PointAt(run.Link, receiver.Device);
    const std::string open = label + ": open, reception starts afresh";
    ASSERT_TRUE(WaitFor([&] { return run.Said(open); }, 60000)) << run.Driver->Err();
    EXPECT_EQ(run.Manager.NextText(10000), "STATUS=Receiver open on " + label);
    ASSERT_TRUE(receiver.Send(0x00));
    ASSERT_TRUE(WaitFor([&] { return Markers(*run.Driver) == 1; }, 10000)) << run.Driver->Err();

    const std::string err = run.Stop();
    EXPECT_EQ(Occurrences(err, missing), 1U) << err;
    EXPECT_EQ(Occurrences(err, open), 1U) << err;
}

} // namespace
