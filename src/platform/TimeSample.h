// A time sample for a time service, and where samples go.
#pragma once

#include <cstdint>
#include <string>

namespace tempix {

// One second pulse whose true time is known: when it began on the system
// clock (CLOCK_REALTIME) and the true UTC time it marks, both nanoseconds
// since the epoch.
struct TimeSample {
    std::int64_t SystemNs = 0;
    std::int64_t TrueNs = 0;
};

// A consumer of samples: chronyd's SOCK socket, the NTP shared memory.
class SampleOutput {
  public:
    virtual ~SampleOutput() = default;
    virtual void Send(const TimeSample& sample) = 0;
    // A message to show once (not there, gone, back), then empty.
    virtual std::string TakeNotice() { return {}; }
};

} // namespace tempix
