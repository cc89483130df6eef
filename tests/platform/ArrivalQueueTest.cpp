// Tests of the arrival queue and of the serial port serving from it: bytes in order, stamps from the moment
// of reading.
#include "platform/linux/ArrivalQueue.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/PaceClock.h"
#include "platform/linux/LinuxSerialPort.h"
#include "support/TempDir.h"

namespace tempix {
namespace {

// The real-time clock as the test sets it; the monotonic one is unused.
class SetClock final : public PaceClock {
  public:
    std::int64_t Now = 0;
    int Reads = 0;
    std::int64_t MonotonicNs() override { return 0; }
    std::int64_t RealtimeNs() override {
        ++Reads;
        return Now;
    }
    void SleepUntil(std::int64_t) override {}
};

class Pipe {
  public:
    Pipe() {
        if (::pipe2(fds_, O_NONBLOCK | O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe");
    }
    ~Pipe() {
        ::close(fds_[0]);
        CloseWriter();
    }
    int Reader() const { return fds_[0]; }
    void Write(const std::vector<std::uint8_t>& bytes) const {
        ASSERT_EQ(::write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void CloseWriter() {
        if (fds_[1] >= 0)
            ::close(fds_[1]);
        fds_[1] = -1;
    }

  private:
    int fds_[2] = {-1, -1};
};

std::vector<std::uint8_t> Counting(std::size_t n, std::size_t from = 0) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>((from + i) * 13);
    return v;
}

TEST(ArrivalQueue, EveryByteInOrderWithTheStampOfItsRead) {
    Pipe pipe;
    SetClock clock;
    ArrivalQueue q;
    EXPECT_EQ(q.Fill(pipe.Reader(), clock), ArrivalQueue::FillResult::Nothing);
    EXPECT_EQ(clock.Reads, 0) << "an empty read needs no stamp";

    // Two arrivals at two moments; the clock moves between them, and later
    // again before they are taken out: each keeps the moment it was read.
    pipe.Write({1, 2, 3});
    clock.Now = 1000;
    EXPECT_EQ(q.Fill(pipe.Reader(), clock), ArrivalQueue::FillResult::Took);
    pipe.Write({4});
    clock.Now = 2000;
    EXPECT_EQ(q.Fill(pipe.Reader(), clock), ArrivalQueue::FillResult::Took);
    clock.Now = 9999;
    ASSERT_EQ(q.Size(), 4U);
    const struct {
        std::uint8_t Byte;
        std::int64_t At;
    } want[] = {{1, 1000}, {2, 1000}, {3, 1000}, {4, 2000}};
    for (const auto& w : want) {
        std::int64_t at = 0;
        EXPECT_EQ(q.Pop(at), w.Byte);
        EXPECT_EQ(at, w.At) << int(w.Byte);
    }
    EXPECT_TRUE(q.Empty());
}

// Round and round the ring, with more waiting than fits: nothing is lost,
// what does not fit waits in the pipe, the order holds across the wrap.
TEST(ArrivalQueue, WrapsAndLeavesWhatDoesNotFitInTheKernel) {
    Pipe pipe;
    SetClock clock;
    ArrivalQueue q;
    std::vector<std::uint8_t> sent;
    std::vector<std::uint8_t> got;
    std::size_t next = 0;
    for (int round = 0; round < 5; ++round) {
        const std::vector<std::uint8_t> chunk = Counting(ArrivalQueue::Capacity / 2 + 300, next);
        next += chunk.size();
        pipe.Write(chunk);
        sent.insert(sent.end(), chunk.begin(), chunk.end());
        q.Fill(pipe.Reader(), clock);
        EXPECT_LE(q.Size(), ArrivalQueue::Capacity);
        for (std::size_t i = 0; i < 400 && !q.Empty(); ++i) {
            std::int64_t at = 0;
            got.push_back(q.Pop(at));
        }
    }
    while (q.Fill(pipe.Reader(), clock) == ArrivalQueue::FillResult::Took || !q.Empty()) {
        while (!q.Empty()) {
            std::int64_t at = 0;
            got.push_back(q.Pop(at));
        }
    }
    EXPECT_EQ(got, sent);
}

// A pipe's end of file reads 0 like an empty terminal: the bytes before it
// are taken, then nothing.
TEST(ArrivalQueue, AClosedWriterGivesItsBytesThenNothing) {
    Pipe pipe;
    SetClock clock;
    ArrivalQueue q;
    pipe.Write({7, 8});
    pipe.CloseWriter();
    EXPECT_EQ(q.Fill(pipe.Reader(), clock), ArrivalQueue::FillResult::Took);
    EXPECT_EQ(q.Size(), 2U);
    q.Clear();
    EXPECT_EQ(q.Fill(pipe.Reader(), clock), ArrivalQueue::FillResult::Nothing);
}

// The serial port on a pseudo-terminal: what the waiting loop took is served
// first, stamped; what came later is read straight from the device and
// stamped as it is read.
class PortQueue : public ::testing::Test {
  protected:
    PortQueue() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            throw std::runtime_error("no pseudo-terminal");
        slave_ = ::ptsname(master_);
    }
    ~PortQueue() override {
        if (master_ >= 0)
            ::close(master_);
    }
    PortMap Map() const {
        PortMap map;
        EXPECT_TRUE(map.SetDevicePath(1, slave_));
        return map;
    }
    void Send(const std::vector<std::uint8_t>& bytes) {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        // Wait until the slave side shows them.
        for (int i = 0; i < 500; ++i) {
            pollfd p{fd_, POLLIN, 0};
            if (fd_ >= 0 && ::poll(&p, 1, 10) > 0)
                return;
        }
    }
    int master_ = -1;
    int fd_ = -1;
    std::string slave_;
};

TEST_F(PortQueue, ServesTheTakenBytesFirstInOrderWithTheirArrival) {
    SetClock clock;
    LinuxSerialPort port(Map(), "/sys", &clock);
    std::uint32_t handle = 0;
    std::uint8_t failed = 1;
    port.OpenPort(handle, "COM1", 28, failed, true);
    ASSERT_EQ(failed, 0) << port.LastError();
    fd_ = port.WaitFd();
    ASSERT_GE(fd_, 0);

    Send({0xFC, 0xF0});
    clock.Now = 111;
    ASSERT_TRUE(port.TakeArrived());
    EXPECT_FALSE(port.TakeArrived()) << "nothing more waiting";
    Send({0x00});
    clock.Now = 222;
    EXPECT_EQ(port.BytesWaiting(handle), 3U);
    clock.Now = 333;
    const struct {
        std::uint8_t Byte;
        std::int64_t At;
    } want[] = {{0xFC, 111}, {0xF0, 111}, {0x00, 333}};
    for (const auto& w : want) {
        EXPECT_EQ(port.ReadPortByte(handle), w.Byte);
        EXPECT_EQ(port.LastArrivalNs(), w.At) << int(w.Byte);
    }
    EXPECT_EQ(port.BytesWaiting(handle), 0U);
    EXPECT_EQ(port.Failures(), 0U) << port.LastError();

    // The receiver pulled out with a byte taken but not yet served: the byte
    // comes, then the port is found gone, and the wait no longer watches it.
    Send({0xFE});
    clock.Now = 444;
    ASSERT_TRUE(port.TakeArrived());
    ::close(master_);
    master_ = -1;
    EXPECT_FALSE(port.TakeArrived());
    EXPECT_EQ(port.BytesWaiting(handle), 1U);
    EXPECT_EQ(port.ReadPortByte(handle), 0xFE);
    EXPECT_EQ(port.LastArrivalNs(), 444);
    EXPECT_EQ(port.BytesWaiting(handle), 0U);
    EXPECT_TRUE(port.Vanished());
    EXPECT_EQ(port.WaitFd(), -1);
    port.ClosePort(handle);
}

// The receive FIFO's trigger level in a fake sysfs tree: set to 1 when it
// may be; where it may not, the message says the delay and the fix.
TEST_F(PortQueue, ReceiveFifoTriggerLevel) {
    const test::TempDir sys("tempix-sysfs");
    const std::string tty = std::filesystem::path(slave_).filename().string();
    const std::string folder = sys / ("class/tty/" + tty);
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/rx_trig_bytes";
    const struct {
        const char* Name;
        std::string Content; // "" for no file; "->" for a link to a file nobody may write
        std::vector<std::string> Said;
        std::string After;
    } cases[] = {
        {"no FIFO", "", {}, ""},
        {"already 1", "1\n", {"trigger level 1 byte"}, "1\n"},
        {"set", "8\n", {"was 8 bytes, set to 1"}, "1\n"},
        {"may not", "->", {"cannot change it", "waits up to 1428 ms", "echo 1 > " + file}, ""},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(file);
        if (c.Content == "->")
            std::filesystem::create_symlink("/proc/sys/kernel/ngroups_max", file);
        else if (!c.Content.empty())
            std::ofstream(file) << c.Content;
        LinuxSerialPort port(Map(), sys.Path());
        std::uint32_t handle = 0;
        std::uint8_t failed = 1;
        port.OpenPort(handle, "COM1", 28, failed, true);
        ASSERT_EQ(failed, 0) << port.LastError();
        if (c.Said.empty()) {
            EXPECT_EQ(port.FifoNotice(), "") << c.Name;
        }
        for (const std::string& s : c.Said)
            EXPECT_NE(port.FifoNotice().find(s), std::string::npos) << c.Name << ": " << port.FifoNotice();
        if (!c.After.empty()) {
            std::ifstream in(file);
            std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(content, c.After) << c.Name;
        }
        port.ClosePort(handle);
    }
}

} // namespace
} // namespace tempix
