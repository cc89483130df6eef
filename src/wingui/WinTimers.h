// The model's timers on SetTimer: one tick at a time, on real or scaled time.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>

#include "host/TimerSlots.h"

namespace tempix {

// Runs every TTimer of the model as a Win32 timer of one window, numbered
// as TimerSlots numbers them; the window hands its WM_TIMER messages to
// Fire. A change of the model's Enabled or Interval sets the timer again,
// which restarts its period, as the model expects. Ticks never overlap.
class WinTimers {
  public:
    // Intervals are divided by speed (scaled time).
    WinTimers(HWND window, double speed);
    ~WinTimers();
    WinTimers(const WinTimers&) = delete;
    WinTimers& operator=(const WinTimers&) = delete;

    void Bind(TTimer& timer, std::function<void()> handler) { slots_.Bind(timer, std::move(handler)); }
    // WM_TIMER with this timer number.
    void Fire(UINT_PTR id) { slots_.Fire(id); }
    // Runs work as a tick would: never inside another tick.
    void RunAsTick(const std::function<void()>& work) { slots_.RunAsTick(work); }

  private:
    HWND window_;
    double speed_;
    std::size_t count_ = 0;
    TimerSlots slots_;

  public:
    // What a failing tick does with its error (the tick has been left).
    std::function<void(std::exception_ptr)>& OnError = slots_.OnError;
};

} // namespace tempix
