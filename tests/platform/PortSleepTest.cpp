// Tests of the port-watching wait: bytes taken while waiting, the deadline kept, signals end it, a hung-up
// port never spins.
#include "platform/PortSleep.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "platform/ProcessSignals.h"

namespace tempix {
namespace {

// A pipe as the watched port; Readable tells what TakeArrived finds.
class PipeSource final : public ReadableSource {
  public:
    PipeSource() {
        if (::pipe2(fds_, O_NONBLOCK | O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe");
    }
    ~PipeSource() override {
        ::close(fds_[0]);
        if (fds_[1] >= 0)
            ::close(fds_[1]);
    }
    int WaitFd() override { return fds_[0]; }
    bool TakeArrived() override {
        ++Calls;
        unsigned char buf[64];
        const ssize_t got = ::read(fds_[0], buf, sizeof buf);
        Taken += got > 0 ? static_cast<int>(got) : 0;
        return got > 0;
    }
    void Write(unsigned char byte) { ASSERT_EQ(::write(fds_[1], &byte, 1), 1); }
    void CloseWriter() {
        ::close(fds_[1]);
        fds_[1] = -1;
    }
    int Calls = 0;
    int Taken = 0;

  private:
    int fds_[2] = {-1, -1};
};

TEST(PortSleep, TakesWhatArrivesAndKeepsTheDeadline) {
    TerminationSignals signals;
    PipeSource source;
    PortSleep sleep(signals, source);
    source.Write(0xFC);
    source.Write(0xF0);
    const std::int64_t start = MonotonicNs();
    EXPECT_FALSE(sleep.SleepUntil(start + 100000000));
    EXPECT_GE(MonotonicNs() - start, 100000000) << "woke before the deadline";
    EXPECT_EQ(source.Taken, 2);
}

// End of file keeps the descriptor readable for good: it is asked once in
// that wait, not in a loop.
TEST(PortSleep, AHungUpPortIsLeftAloneForTheRestOfTheWait) {
    TerminationSignals signals;
    PipeSource source;
    PortSleep sleep(signals, source);
    source.CloseWriter();
    EXPECT_FALSE(sleep.SleepUntil(MonotonicNs() + 50000000));
    EXPECT_EQ(source.Calls, 1);
}

TEST(PortSleep, ATerminationSignalEndsTheWait) {
    TerminationSignals signals;
    PipeSource source;
    PortSleep sleep(signals, source);
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        ::raise(sig); // blocked: it waits, and the signalfd shows it
        EXPECT_TRUE(sleep.SleepUntil(INT64_MAX)) << sig;
        EXPECT_EQ(signals.LastSignal(), sig);
    }
}

} // namespace
} // namespace tempix
