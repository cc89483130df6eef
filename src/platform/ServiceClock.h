// The clock the driver sets while a time service owns the system clock.
#pragma once

#include <cstdint>
#include <string>

#include "platform/SystemClock.h"

namespace tempix {

// Runs at the pace of the real clock from where the real clock stands, and
// takes every setting as its own offset: the driver's clock rule runs, logs
// and reports as ever, and the system clock is left to the time service
// that the samples feed.
class ServiceClock final : public SystemClock {
  public:
    SYSTEMTIME GetSystemTime() override;
    bool SetSystemTime(const SYSTEMTIME& utc) override;
    SYSTEMTIME GetLocalTime() override;
    std::string TimeZoneName() override;

    // The last setting: the time it set, and the system time (CLOCK_REALTIME
    // nanoseconds) at which it was made.
    std::int64_t LastSetMs() const { return lastSetMs_; }
    std::int64_t LastSetAtNs() const { return lastSetAtNs_; }
    int SetCount() const { return setCount_; }

  private:
    std::int64_t NowMs();

    LinuxSystemClock real_;
    std::int64_t offsetNs_ = 0;
    std::int64_t lastSetMs_ = 0;
    std::int64_t lastSetAtNs_ = 0;
    int setCount_ = 0;
};

} // namespace tempix
