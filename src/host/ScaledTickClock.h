// A tick clock that runs a chosen number of times faster than real time.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/TickClock.h"

namespace tempix {

// So that a replay at --speed 20 sees twenty seconds pass in one.
class ScaledTickClock final : public TickClock {
  public:
    explicit ScaledTickClock(double speed);
    std::uint32_t GetTickCount() override;
    double Speed() const { return speed_; }

  private:
    double speed_;
    std::chrono::steady_clock::time_point start_;
};

} // namespace tempix
