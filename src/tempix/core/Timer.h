// Timer model: enabled and interval, with a front end told of every change.
#pragma once

#include <cstdint>

namespace tempix {

struct TTimer;

// The front end that runs a timer. A change of Enabled or Interval restarts
// the timer's period, so the front end reschedules on every notification.
// Setting a value a timer already has is no change and restarts nothing.
class TTimerListener {
  public:
    virtual ~TTimerListener() = default;
    virtual void TimerChanged(TTimer& timer) = 0;
};

struct TTimer {
    bool Enabled = false;
    std::uint32_t Interval = 1000; // milliseconds
    TTimerListener* Listener = nullptr;
    int Tag = -1; // for the front end: which of its timers this is

    // Inlined everywhere: the poll turns its timer off and on every time.
    [[gnu::always_inline]] void SetEnabled(bool enabled) {
        if (Enabled != enabled) {
            Enabled = enabled;
            Notify();
        }
    }
    [[gnu::always_inline]] void SetInterval(std::uint32_t interval) {
        if (Interval != interval) {
            Interval = interval;
            Notify();
        }
    }

  private:
    [[gnu::always_inline]] void Notify() {
        if (Listener != nullptr) {
            Listener->TimerChanged(*this);
        }
    }
};

} // namespace tempix
