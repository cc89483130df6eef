// Live output: the pseudo-terminal pair, the paced run, and tempix-sim --pty as a program.
#include "sim/SimLive.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "SimTestUtil.h"

namespace tempix {
namespace {

// Reads up to count bytes from fd, waiting with poll() up to timeoutMs for each.
std::vector<std::uint8_t> ReadBytes(int fd, std::size_t count, int timeoutMs) {
    std::vector<std::uint8_t> got;
    while (got.size() < count) {
        pollfd p{fd, POLLIN, 0};
        const int r = poll(&p, 1, timeoutMs);
        if (r <= 0 || (p.revents & POLLIN) == 0) {
            break;
        }
        std::uint8_t buf[256];
        const ssize_t n = read(fd, buf, std::min(sizeof buf, count - got.size()));
        if (n <= 0) {
            break;
        }
        got.insert(got.end(), buf, buf + n);
    }
    return got;
}

class ScopedPty {
  public:
    ScopedPty() {
        std::string error;
        ok_ = OpenPty(pty_, error);
        EXPECT_TRUE(ok_) << error;
    }
    ~ScopedPty() { ClosePty(pty_); }
    TPty& Get() { return pty_; }
    bool Ok() const { return ok_; }

  private:
    TPty pty_;
    bool ok_ = false;
};

// A reader opens the slave the way the driver does.
int OpenReader(const std::string& path) {
    return open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

TEST(Pty, EveryByteValuePassesUnchanged) {
    ScopedPty pty;
    ASSERT_TRUE(pty.Ok());
    EXPECT_EQ(pty.Get().SlavePath.rfind("/dev/pts/", 0), 0u) << pty.Get().SlavePath;
    const int reader = OpenReader(pty.Get().SlavePath);
    ASSERT_GE(reader, 0) << std::strerror(errno);
    std::string error;
    for (unsigned v = 0; v < 256; ++v) {
        ASSERT_EQ(PtyWriteByte(pty.Get(), static_cast<std::uint8_t>(v), error), PtyWriteResult::Written)
            << error;
    }
    const std::vector<std::uint8_t> got = ReadBytes(reader, 256, 5000);
    close(reader);
    ASSERT_EQ(got.size(), 256u);
    for (unsigned v = 0; v < 256; ++v) {
        EXPECT_EQ(got[v], v);
    }
}

TEST(Pty, BothEndsCloseOnExec) {
    ScopedPty pty;
    ASSERT_TRUE(pty.Ok());
    EXPECT_NE(fcntl(pty.Get().Master, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_NE(fcntl(pty.Get().Slave, F_GETFD) & FD_CLOEXEC, 0);
}

// A clock that never sleeps and records every deadline it was given.
class RecordingClock final : public PaceClock {
  public:
    std::int64_t MonotonicNs() override { return now_; }
    std::int64_t RealtimeNs() override { return real_; }
    void SleepUntil(std::int64_t deadlineNs) override {
        deadlines.push_back(deadlineNs);
        if (deadlineNs > now_) {
            now_ = deadlineNs;
        }
    }
    std::vector<std::int64_t> deadlines;
    std::int64_t now_ = 5000000000;
    std::int64_t real_ = 1717236000250000000; // 2024-06-01T10:00:00.25Z
};

// Bytes written before any reader opened the slave are not lost, because
// the simulator holds the slave open; each one is due at the first pulse
// plus its arrival time, on absolute deadlines.
TEST(Pty, RunLiveDeliversEveryCharacterOnAbsoluteDeadlines) {
    simtest::UseLondon();
    ScopedPty pty;
    ASSERT_TRUE(pty.Ok());
    TSimOptions o;
    o.StartUtc = 1717236000;
    o.Seconds = 90;
    o.JitterMs = 2.0;
    RecordingClock clock;
    TSimLiveStats stats;
    std::string error;
    const std::int64_t first = 7000000000;
    ASSERT_TRUE(RunLive(o, pty.Get(), clock, first, stats, error)) << error;
    EXPECT_EQ(stats.Written, 90u);
    EXPECT_EQ(stats.Dropped, 0u);

    const std::vector<TSimChar> want = simtest::RunChars(o);
    ASSERT_EQ(clock.deadlines.size(), want.size() + 1);
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(static_cast<double>(clock.deadlines[i] - first), want[i].AtMs * 1e6, 1.0) << i;
    }
    EXPECT_EQ(clock.deadlines.back(), first + 90 * 1000000000LL);

    const int reader = OpenReader(pty.Get().SlavePath);
    ASSERT_GE(reader, 0) << std::strerror(errno);
    const std::vector<std::uint8_t> got = ReadBytes(reader, want.size(), 5000);
    pollfd more{reader, POLLIN, 0};
    EXPECT_EQ(poll(&more, 1, 0), 0) << "more bytes than characters";
    close(reader);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i], want[i].Value) << i;
    }
}

TEST(Pty, LiveStartIsTheNextFullSecondOfTheRealClock) {
    RecordingClock clock;
    const TLiveStart s = NextFullSecond(clock);
    EXPECT_EQ(s.Utc, 1717236001);
    EXPECT_EQ(s.MonotonicNs, clock.now_ + 750000000);
}

// The program itself: first line names the slave, bytes arrive on it at
// one per second, and it ends after its duration.
TEST(Pty, ProgramPrintsSlavePathAndSendsPulses) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execl(SIM_PATH, SIM_PATH, "--pty", "--start", "now", "--seconds", "2", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string line;
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) {
            break;
        }
        char ch = 0;
        if (read(out[0], &ch, 1) != 1 || ch == '\n') {
            break;
        }
        line += ch;
    }
    ASSERT_EQ(line.rfind("PTY /dev/pts/", 0), 0u) << line;
    const int reader = OpenReader(line.substr(4));
    ASSERT_GE(reader, 0) << std::strerror(errno);
    const std::vector<std::uint8_t> got = ReadBytes(reader, 2, 10000);
    close(reader);
    int status = 0;
    waitpid(pid, &status, 0);
    close(out[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(got.size(), 2u);
    // Whatever second of the minute it is now, each byte is one of the
    // nominal pulse classes.
    const std::set<std::uint8_t> nominal = {0x00, 0xFC, 0xF0, 0x80, 0x9C};
    for (const std::uint8_t v : got) {
        EXPECT_TRUE(nominal.count(v) == 1) << int{v};
    }
}

} // namespace
} // namespace tempix
