// The model's timers on SetTimer: one tick at a time, on real or scaled time.
#include "wingui/WinTimers.h"

#include <algorithm>
#include <cmath>

namespace tempix {

WinTimers::WinTimers(HWND window, double speed)
    : window_(window), speed_(speed > 0.0 ? speed : 1.0), slots_([this](std::size_t number, TTimer& timer) {
          count_ = std::max(count_, number);
          if (timer.Enabled) {
              const double ms = std::max(1.0, std::round(static_cast<double>(timer.Interval) / speed_));
              SetTimer(window_, number, static_cast<UINT>(std::min(ms, 2147483647.0)), nullptr);
          } else {
              KillTimer(window_, number);
          }
      }) {}

WinTimers::~WinTimers() {
    for (std::size_t number = 1; number <= count_; ++number) {
        KillTimer(window_, number);
    }
}

} // namespace tempix
