// Timer model: enabled and interval, with a front end told of every change.
#pragma once

#include <cstdint>

namespace tempix {

struct TTimer;

// The front end that runs a timer. A change of Enabled or Interval restarts
// the timer's period, so the front end reschedules on every notification.
class TTimerListener {
public:
    virtual ~TTimerListener() = default;
    virtual void TimerChanged(TTimer& timer) = 0;
};

struct TTimer {
    bool Enabled = false;
    std::uint32_t Interval = 1000; // milliseconds
    TTimerListener* Listener = nullptr;

    void SetEnabled(bool enabled) {
        Enabled = enabled;
        Notify();
    }
    void SetInterval(std::uint32_t interval) {
        Interval = interval;
        Notify();
    }

private:
    void Notify() {
        if (Listener != nullptr) {
            Listener->TimerChanged(*this);
        }
    }
};

} // namespace tempix
