// Sleeping until a deadline while taking in whatever a port delivers meanwhile.
#pragma once

#include <cstdint>

namespace tempix {

class TerminationSignals;

// Something with a descriptor to watch while waiting: a serial port that
// reads what arrived into its own queue the moment it arrives.
class ReadableSource {
  public:
    virtual ~ReadableSource() = default;
    // The descriptor to watch, -1 for none just now.
    virtual int WaitFd() = 0;
    // Called when WaitFd() is readable; false when nothing could be taken.
    virtual bool TakeArrived() = 0;
};

// Waits for the deadline on the monotonic clock, for a termination signal
// and for the source's descriptor at once (poll on it and on a signalfd of
// the blocked termination signals), handing the source every readable
// moment. A source that is readable without giving anything (hung up) is
// left alone for the rest of that wait, so the wait never spins.
class PortSleep {
  public:
    PortSleep(TerminationSignals& terminations, ReadableSource& source);
    ~PortSleep();
    PortSleep(const PortSleep&) = delete;
    PortSleep& operator=(const PortSleep&) = delete;

    // deadlineNs INT64_MAX waits for ever; true when a signal ended it.
    bool SleepUntil(std::int64_t deadlineNs);

  private:
    TerminationSignals& signals_;
    ReadableSource& source_;
    int signalFd_ = -1;
};

} // namespace tempix
