// Test helpers of the log tests: set moments and a fixed clock.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/SystemClock.h"
#include "support/Times.h"

namespace tempix::test {

inline SYSTEMTIME Time(int year, int month, int day, int hour, int minute, int second = 0) {
    return MakeTime(year, month, day, hour, minute, second);
}

// A clock that always shows the same moment and counts how often it was read.
class FixedClock final : public SystemClock {
  public:
    FixedClock(SYSTEMTIME utc, SYSTEMTIME local, std::string zone)
        : utc_(utc), local_(local), zone_(std::move(zone)) {}
    SYSTEMTIME GetSystemTime() override {
        ++reads;
        return utc_;
    }
    bool SetSystemTime(const SYSTEMTIME&) override { return false; }
    SYSTEMTIME GetLocalTime() override {
        ++reads;
        return local_;
    }
    std::string TimeZoneName() override {
        ++reads;
        return zone_;
    }
    int reads = 0;

  private:
    SYSTEMTIME utc_;
    SYSTEMTIME local_;
    std::string zone_;
};

} // namespace tempix::test
