// Tests of the Linux serial port on pseudo-terminals standing in for the receiver.
#include "platform/linux/LinuxSerialPort.h"

#include <gtest/gtest.h>

// The kernel's termios2, as the backend uses it; <termios.h> would clash.
#include <asm/ioctls.h>
#include <asm/termbits.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <numeric>
#include <vector>

#include "platform/Registry.h"
#include "support/TempDir.h"

namespace tempix {
namespace {

namespace fs = std::filesystem;

// Upper bound of the waits for bytes to cross the pseudo-terminal: 500 polls
// of 10 ms. Data normally arrives within the first one; the bound only keeps
// a broken test from hanging.
constexpr int WaitRounds = 500;

// A pseudo-terminal pair. The receiver's side is the slave device, which the
// backend opens by path; the test writes the receiver's bytes to the master.
// A second descriptor on the slave, opened before the backend takes the port
// (so TIOCEXCL does not stop it, root or not), watches the shared input
// queue and line settings.
class Pty {
  public:
    Pty() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            throw std::runtime_error("no pseudo-terminal");
        path_ = ::ptsname(master_);
        watch_ = ::open(path_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (watch_ < 0)
            throw std::runtime_error("cannot open " + path_);
    }
    ~Pty() {
        ::close(watch_);
        CloseMaster();
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    const std::string& Path() const { return path_; }
    int Watch() const { return watch_; }

    // The receiver sends: every byte written, waiting for room when the
    // queue is full.
    void Send(const std::vector<std::uint8_t>& bytes) {
        std::size_t done = 0;
        for (int round = 0; done < bytes.size() && round < WaitRounds; ++round) {
            const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            pollfd p{master_, POLLOUT, 0};
            ::poll(&p, 1, 10);
        }
        ASSERT_EQ(done, bytes.size());
    }

    // Bytes in the slave's input queue, the full count.
    int Queued() const {
        int n = -1;
        return ::ioctl(watch_, FIONREAD, &n) == 0 ? n : -1;
    }

    // Waits until the input queue holds count bytes; FIONREAD can still read
    // 0 right after a write to the master.
    bool WaitQueued(int count) const {
        for (int round = 0; round < WaitRounds; ++round) {
            if (Queued() >= count)
                return Queued() == count;
            ::poll(nullptr, 0, 10);
        }
        return false;
    }

    termios2 Line() const {
        termios2 t{};
        EXPECT_EQ(::ioctl(watch_, TCGETS2, &t), 0);
        return t;
    }

    void CloseMaster() {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }

  private:
    int master_ = -1;
    int watch_ = -1;
    std::string path_;
};

PortMap MapCom1To(const std::string& path) {
    PortMap map;
    EXPECT_TRUE(map.SetDevicePath(1, path));
    return map;
}

// Opens COM1 and checks that it worked.
std::uint32_t OpenCom1(LinuxSerialPort& port, std::int32_t baud = 28, bool raiseDtr = true) {
    std::uint32_t handle = 0;
    std::uint8_t failed = 2;
    port.OpenPort(handle, "COM1", baud, failed, raiseDtr);
    EXPECT_EQ(failed, 0) << port.LastError();
    EXPECT_NE(handle, 0U);
    return handle;
}

// Reads what the poll would: BytesWaiting, then that many bytes.
std::vector<std::uint8_t> ReadWaiting(LinuxSerialPort& port, std::uint32_t handle) {
    std::vector<std::uint8_t> got;
    for (std::uint32_t n = port.BytesWaiting(handle); n > 0; --n)
        got.push_back(port.ReadPortByte(handle));
    return got;
}

class SerialPortTest : public ::testing::Test {
  protected:
    Pty pty;
    LinuxSerialPort port{MapCom1To(pty.Path())};
};

// Sequences that a terminal left in cooked mode would change: control
// characters (interrupt, start/stop, carriage return, end of file, erase,
// quit, suspend, literal next), the PARMRK escape 0xFF and NUL, the bytes of
// a break or framing error.
TEST_F(SerialPortTest, EveryByteValuePassesUnchangedInOrder) {
    std::vector<std::uint8_t> ascending(256);
    std::iota(ascending.begin(), ascending.end(), std::uint8_t{0});
    std::vector<std::uint8_t> descending(ascending.rbegin(), ascending.rend());
    const struct {
        const char* What;
        std::vector<std::uint8_t> Bytes;
    } cases[] = {
        {"ascending", ascending},
        {"descending", descending},
        {"control characters",
         {0x03, 0x11, 0x13, 0x0D, 0x0A, 0x0D, 0x04, 0x7F, 0x1C, 0x1A, 0x16, 0x15, 0x17, 0x12, 0x0F, 0x13,
          0x11, 0x03}},
        {"escape and null bytes", {0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0xFE, 0x80, 0x00}},
    };
    const std::uint32_t handle = OpenCom1(port);
    for (const auto& c : cases) {
        // Sent in parts of 100 bytes, each read before the next is sent.
        std::vector<std::uint8_t> got;
        for (std::size_t at = 0; at < c.Bytes.size(); at += 100) {
            const std::vector<std::uint8_t> part(
                c.Bytes.begin() + static_cast<std::ptrdiff_t>(at),
                c.Bytes.begin() + static_cast<std::ptrdiff_t>(std::min(at + 100, c.Bytes.size())));
            pty.Send(part);
            ASSERT_TRUE(pty.WaitQueued(static_cast<int>(part.size()))) << c.What << " at " << at;
            const std::vector<std::uint8_t> read = ReadWaiting(port, handle);
            got.insert(got.end(), read.begin(), read.end());
        }
        EXPECT_EQ(got, c.Bytes) << c.What;
    }
    EXPECT_EQ(port.Failures(), 0U) << port.LastError();
}

// Every waiting byte is counted, also past 255: a count kept in 8 bits
// would leave 256 of 300 waiting bytes queued and the driver behind for good.
TEST_F(SerialPortTest, BytesWaitingIsTheWholeCount) {
    const std::uint32_t handle = OpenCom1(port);
    const struct {
        int Sent;
        std::uint32_t Reported;
    } cases[] = {{0, 0}, {1, 1}, {255, 255}, {256, 256}, {300, 300}, {511, 511}, {1500, 1500}};
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(c.Sent));
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 7);
        pty.Send(bytes);
        ASSERT_TRUE(pty.WaitQueued(c.Sent)) << c.Sent;
        EXPECT_EQ(port.BytesWaiting(handle), c.Reported) << c.Sent;

        // Nothing is lost: all of them come, in order.
        std::vector<std::uint8_t> got;
        got.reserve(bytes.size());
        for (int i = 0; i < c.Sent; ++i)
            got.push_back(port.ReadPortByte(handle));
        EXPECT_EQ(got, bytes) << c.Sent;
        EXPECT_EQ(pty.Queued(), 0) << c.Sent;
    }
    EXPECT_EQ(port.Failures(), 0U) << port.LastError();
}

struct LineCase {
    std::int32_t Baud;
    bool RaiseDtr;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.Baud << " baud, " << (c.RaiseDtr ? "DTR raised" : "RTS raised");
}

class SerialPortLineTest : public SerialPortTest, public ::testing::WithParamInterface<LineCase> {};

// A pseudo-terminal cannot produce a break or a framing error, so the path
// of the marker byte is checked through the flags. The line starts out with
// everything set that the receiver must not have.
TEST_P(SerialPortLineTest, LineIsRaw8N1AtTheAskedRate) {
    termios2 dirty = pty.Line();
    dirty.c_iflag |=
        IGNBRK | BRKINT | IGNPAR | PARMRK | INPCK | ISTRIP | IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR;
    dirty.c_oflag |= OPOST;
    dirty.c_lflag |= ICANON | ECHO | ECHOE | ECHOK | ECHONL | ISIG | IEXTEN;
    dirty.c_cflag =
        (dirty.c_cflag & ~static_cast<tcflag_t>(CSIZE | CREAD | CLOCAL)) | CS7 | PARENB | CSTOPB | CRTSCTS;
    dirty.c_cc[VMIN] = 1;
    dirty.c_cc[VTIME] = 5;
    ASSERT_EQ(::ioctl(pty.Watch(), TCSETS2, &dirty), 0);

    const LineCase c = GetParam();
    const std::uint32_t handle = OpenCom1(port, c.Baud, c.RaiseDtr);
    const termios2 t = pty.Line();

    const struct {
        const char* Name;
        tcflag_t Flags;
        tcflag_t Bit;
    } clear[] = {
        {"IGNBRK", t.c_iflag, IGNBRK}, {"BRKINT", t.c_iflag, BRKINT},   {"IGNPAR", t.c_iflag, IGNPAR},
        {"PARMRK", t.c_iflag, PARMRK}, {"INPCK", t.c_iflag, INPCK},     {"ISTRIP", t.c_iflag, ISTRIP},
        {"IXON", t.c_iflag, IXON},     {"IXOFF", t.c_iflag, IXOFF},     {"IXANY", t.c_iflag, IXANY},
        {"ICRNL", t.c_iflag, ICRNL},   {"INLCR", t.c_iflag, INLCR},     {"IGNCR", t.c_iflag, IGNCR},
        {"OPOST", t.c_oflag, OPOST},   {"ICANON", t.c_lflag, ICANON},   {"ECHO", t.c_lflag, ECHO},
        {"ECHOE", t.c_lflag, ECHOE},   {"ECHOK", t.c_lflag, ECHOK},     {"ECHONL", t.c_lflag, ECHONL},
        {"ISIG", t.c_lflag, ISIG},     {"IEXTEN", t.c_lflag, IEXTEN},   {"PARENB", t.c_cflag, PARENB},
        {"CSTOPB", t.c_cflag, CSTOPB}, {"CRTSCTS", t.c_cflag, CRTSCTS},
    };
    for (const auto& f : clear)
        EXPECT_EQ(f.Flags & f.Bit, 0U) << f.Name << " is set";
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_NE(t.c_cflag & CREAD, 0U);
    EXPECT_NE(t.c_cflag & CLOCAL, 0U);
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
    EXPECT_EQ(t.c_ospeed, static_cast<speed_t>(c.Baud));
    EXPECT_EQ(t.c_ispeed, static_cast<speed_t>(c.Baud));
    port.ClosePort(handle);
}

// 28 baud is the receiver's rate and no standard one; the others are.
INSTANTIATE_TEST_SUITE_P(Rates, SerialPortLineTest,
                         ::testing::Values(LineCase{28, true}, LineCase{28, false}, LineCase{50, true},
                                           LineCase{9600, true}, LineCase{115200, true}),
                         [](const ::testing::TestParamInfo<LineCase>& p) {
                             return "Baud" + std::to_string(p.param.Baud) +
                                    (p.param.RaiseDtr ? "Dtr" : "Rts");
                         });

TEST_F(SerialPortTest, SecondOpenFailsAndLeavesTheHandleAlone) {
    const std::uint32_t handle = OpenCom1(port);

    // The same program again, and another one: root passes TIOCEXCL, so
    // this holds only through the lock.
    LinuxSerialPort other(MapCom1To(pty.Path()));
    for (LinuxSerialPort* p : {&port, &other}) {
        std::uint32_t second = 12345;
        std::uint8_t failed = 0;
        p->OpenPort(second, "COM1", 28, failed, true);
        EXPECT_EQ(failed, 1);
        EXPECT_EQ(second, 12345U);
        EXPECT_NE(p->LastError().find("in use"), std::string::npos) << p->LastError();
        EXPECT_FALSE(p->PortExists("COM1"));
    }

    port.ClosePort(handle);
    EXPECT_TRUE(other.PortExists("COM1")) << other.LastError();
    const std::uint32_t again = OpenCom1(other);
    other.ClosePort(again);
}

// A pseudo-terminal keeps TIOCEXCL after the last close while its master is
// open; left set, it would lock out every later opener that is not root.
TEST_F(SerialPortTest, ExclusiveFlagOnlyWhileTheHandleIsOpen) {
    auto exclusive = [&] {
        int on = -1;
        EXPECT_EQ(::ioctl(pty.Watch(), TIOCGEXCL, &on), 0);
        return on;
    };
    EXPECT_TRUE(port.PortExists("COM1")) << port.LastError();
    EXPECT_EQ(exclusive(), 0);
    const std::uint32_t handle = OpenCom1(port);
    EXPECT_NE(exclusive(), 0);
    port.ClosePort(handle);
    EXPECT_EQ(exclusive(), 0);
}

// Another program that takes the port with TIOCEXCL alone: root could still
// open it, but the port counts as in use.
TEST_F(SerialPortTest, PortHeldExclusivelyElsewhereIsInUse) {
    ASSERT_EQ(::ioctl(pty.Watch(), TIOCEXCL), 0);
    EXPECT_FALSE(port.PortExists("COM1"));
    EXPECT_NE(port.LastError().find("in use"), std::string::npos) << port.LastError();
    ASSERT_EQ(::ioctl(pty.Watch(), TIOCNXCL), 0);
    EXPECT_TRUE(port.PortExists("COM1")) << port.LastError();
}

TEST_F(SerialPortTest, PortsThatCannotBeOpenedSayWhy) {
    test::TempDir dir("tempix-platform");
    PortMap map;
    map.SetDevicePath(1, dir.File("no-such-device"));
    map.SetDevicePath(2, "/dev/null");
    LinuxSerialPort p(map);
    const struct {
        const char* Name;
        const char* Why;
    } cases[] = {
        {"COM1", "cannot open"},
        {"COM2", "not a serial port"},
        {"COM21", "is no port name"},
        {"", "is no port name"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(p.PortExists(c.Name)) << c.Name;
        EXPECT_NE(p.LastError().find(c.Why), std::string::npos) << c.Name << ": " << p.LastError();
        std::uint32_t handle = 777;
        std::uint8_t failed = 0;
        p.OpenPort(handle, c.Name, 28, failed, true);
        EXPECT_EQ(failed, 1) << c.Name;
        EXPECT_EQ(handle, 777U) << c.Name;
        EXPECT_NE(p.LastError().find(c.Why), std::string::npos) << c.Name << ": " << p.LastError();
    }
}

// A refused setting must not leave the port taken: the callers never close
// a port whose open failed.
TEST_F(SerialPortTest, RefusedRateClosesThePortAgain) {
    for (const std::int32_t baud : {0, -28}) {
        std::uint32_t handle = 99;
        std::uint8_t failed = 0;
        port.OpenPort(handle, "COM1", baud, failed, true);
        EXPECT_EQ(failed, 1) << baud;
        EXPECT_EQ(handle, 99U) << baud;
        EXPECT_NE(port.LastError().find("not valid"), std::string::npos) << port.LastError();
        EXPECT_TRUE(port.PortExists("COM1")) << port.LastError();
    }
}

// Adapters whose driver clamps a low rate without saying so, told by a fake
// sysfs tree; any other driver is fine.
TEST_F(SerialPortTest, AdaptersThatClampTheRateAreRefused) {
    const std::string tty = TtyNameOf(pty.Path());
    const struct {
        const char* Driver;
        bool Refused;
    } cases[] = {
        {"ch341", true},    {"ch341-uart", true},  {"cp210x", true},   {"pl2303", true},
        {"ftdi_sio", true}, {"serial8250", false}, {"cdc_acm", false}, {"port", false},
    };
    for (const auto& c : cases) {
        test::TempDir sys("tempix-platform");
        const fs::path device = fs::path(sys.Path()) / "class" / "tty" / tty / "device";
        fs::create_directories(device);
        fs::create_symlink(std::string("../../../../bus/usb-serial/drivers/") + c.Driver, device / "driver");
        LinuxSerialPort p(MapCom1To(pty.Path()), sys.Path());

        std::uint32_t handle = 4242;
        std::uint8_t failed = 2;
        p.OpenPort(handle, "COM1", 28, failed, true);
        if (c.Refused) {
            EXPECT_EQ(failed, 1) << c.Driver;
            EXPECT_EQ(handle, 4242U) << c.Driver;
            EXPECT_NE(p.LastError().find(c.Driver), std::string::npos) << p.LastError();
            EXPECT_NE(p.LastError().find("COM1"), std::string::npos) << p.LastError();
            EXPECT_TRUE(p.PortExists("COM1")) << c.Driver << ": left taken";
        } else {
            EXPECT_EQ(failed, 0) << c.Driver << ": " << p.LastError();
            p.ClosePort(handle);
        }
    }
}

// The receiver pulled out: the terminal hangs up. The poll must get 0 bytes
// from then on without asking the system again, and nothing may crash.
TEST_F(SerialPortTest, VanishedDeviceIsCountedOnceAndReportsNoBytes) {
    const struct {
        const char* What;
        bool FirstCallReads; // which call meets the hang-up first
    } cases[] = {{"seen by BytesWaiting", false}, {"seen by ReadPortByte", true}};
    for (const auto& c : cases) {
        Pty gone;
        LinuxSerialPort p(MapCom1To(gone.Path()));
        const std::uint32_t handle = OpenCom1(p);
        gone.Send({0xFE, 0xFC, 0x00});
        ASSERT_TRUE(gone.WaitQueued(3)) << c.What;
        EXPECT_EQ(p.BytesWaiting(handle), 3) << c.What;
        gone.CloseMaster();

        if (c.FirstCallReads)
            EXPECT_EQ(p.ReadPortByte(handle), 0) << c.What;
        else
            EXPECT_EQ(p.BytesWaiting(handle), 0) << c.What;
        EXPECT_TRUE(p.Vanished()) << c.What;
        EXPECT_TRUE(p.Vanished(handle)) << c.What;
        EXPECT_EQ(p.Failures(), 1U) << c.What;
        EXPECT_NE(p.LastError().find("gone"), std::string::npos) << p.LastError();

        for (int i = 0; i < 1000; ++i) {
            EXPECT_EQ(p.BytesWaiting(handle), 0);
            EXPECT_EQ(p.ReadPortByte(handle), 0);
        }
        EXPECT_EQ(p.Failures(), 1U) << c.What << ": asked the system again";

        p.ClosePort(handle);
        EXPECT_FALSE(p.Vanished()) << c.What;
    }
}

// A receiver pulled out and plugged in again, as the driver sees it through
// the port interface: the handle says it lost its device, the port behind
// the link that named it cannot be opened while it is away, and opens and
// reads again once the link names the new device.
TEST(SerialPortReplug, AVanishedPortOpensAgainOnceItsLinkNamesADevice) {
    const test::TempDir dir("tempix-platform");
    const std::string link = dir / "receiver";
    auto pointAt = [&](const std::string& device) {
        fs::remove(link);
        fs::create_symlink(device, link);
    };
    LinuxSerialPort backend(MapCom1To(link));
    SerialPort& port = backend;
    EXPECT_EQ(port.PortLabel("COM1"), "COM1 (" + link + ")");
    auto first = std::make_unique<Pty>();
    pointAt(first->Path());
    const std::uint32_t handle = OpenCom1(backend);
    first->CloseMaster();
    EXPECT_EQ(port.BytesWaiting(handle), 0U);
    EXPECT_TRUE(port.Vanished(handle));
    EXPECT_EQ(port.LastError().rfind("COM1 (" + link + "): the device is gone", 0), 0U) << port.LastError();
    port.ClosePort(handle);
    first.reset();

    std::uint32_t again = 0;
    std::uint8_t failed = 0;
    port.OpenPort(again, "COM1", 28, failed, true);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(port.LastError(), "COM1 (" + link + "): cannot open: No such file or directory");

    Pty second;
    pointAt(second.Path());
    port.OpenPort(again, "COM1", 28, failed, true);
    ASSERT_EQ(failed, 0) << port.LastError();
    EXPECT_FALSE(port.Vanished(again));
    second.Send({0xF0});
    ASSERT_TRUE(second.WaitQueued(1));
    EXPECT_EQ(ReadWaiting(backend, again), std::vector<std::uint8_t>{0xF0});
}

TEST_F(SerialPortTest, ReadWithoutAByteAnswersZeroAndCounts) {
    const std::uint32_t handle = OpenCom1(port);
    EXPECT_EQ(port.BytesWaiting(handle), 0);
    EXPECT_EQ(port.Failures(), 0U);
    EXPECT_EQ(port.ReadPortByte(handle), 0);
    EXPECT_EQ(port.Failures(), 1U);
    EXPECT_FALSE(port.Vanished());
    EXPECT_NE(port.LastError().find("no byte"), std::string::npos) << port.LastError();
}

// Handles not opened here (an unset PortHandle of 0, a stale one) do
// nothing, and above all close no descriptor that belongs to someone else.
TEST_F(SerialPortTest, ForeignHandlesAreLeftAlone) {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (const std::uint32_t handle : {0U, 1U, static_cast<std::uint32_t>(fd) + 1U, 0xFFFFFFFFU}) {
        EXPECT_EQ(port.BytesWaiting(handle), 0) << handle;
        EXPECT_EQ(port.ReadPortByte(handle), 0) << handle;
        port.ClosePort(handle);
    }
    EXPECT_NE(::fcntl(fd, F_GETFD), -1) << "closed a descriptor it did not open";
    ::close(fd);
}

TEST_F(SerialPortTest, DestructorGivesThePortBack) {
    {
        LinuxSerialPort p(MapCom1To(pty.Path()));
        OpenCom1(p);
        EXPECT_FALSE(port.PortExists("COM1"));
    }
    EXPECT_TRUE(port.PortExists("COM1")) << port.LastError();
}

// The device of COM1 as the store names it.
TEST_F(SerialPortTest, PortFromTheStore) {
    MemoryRegistry reg;
    ASSERT_TRUE(reg.OpenKey(PortMapKey, true));
    ASSERT_TRUE(reg.WriteString("COM1", pty.Path()));
    reg.CloseKey();
    PortMap map;
    EXPECT_TRUE(map.Load(reg).empty());
    LinuxSerialPort p(map);
    const std::uint32_t handle = OpenCom1(p);
    pty.Send({0x80});
    ASSERT_TRUE(pty.WaitQueued(1));
    EXPECT_EQ(ReadWaiting(p, handle), std::vector<std::uint8_t>{0x80});
}

} // namespace
} // namespace tempix
