// The model's timers on SetTimer: one tick at a time, on real or scaled time.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "tempix/core/Timer.h"

namespace tempix {

// Runs every TTimer of the model as a Win32 timer of one window, numbered
// by the order of binding; the window hands its WM_TIMER messages to Fire.
// A change of the model's Enabled or Interval sets the timer again, which
// restarts its period, as the model expects. Ticks never overlap: a tick
// that falls due while another tick's handler runs (a message box or the
// preferences inside it keep the messages going) waits until that handler
// has returned, and comes once.
class WinTimers final : public TTimerListener {
  public:
    // Intervals are divided by speed (scaled time).
    WinTimers(HWND window, double speed);
    ~WinTimers() override;
    WinTimers(const WinTimers&) = delete;
    WinTimers& operator=(const WinTimers&) = delete;

    void Bind(TTimer& timer, std::function<void()> handler);
    // WM_TIMER with this timer number.
    void Fire(UINT_PTR id);
    // Runs work as a tick would: never inside another tick.
    void RunAsTick(const std::function<void()>& work);
    // Called after every tick that ran.
    std::function<void()> AfterTick;
    // What a failing tick does with its error (the tick has been left).
    std::function<void(std::exception_ptr)> OnError;

    void TimerChanged(TTimer& timer) override;

  private:
    struct Slot {
        TTimer* Model = nullptr;
        std::function<void()> Handler;
        bool Deferred = false;
    };
    void RunDeferred();

    HWND window_;
    double speed_;
    bool busy_ = false;
    std::vector<std::unique_ptr<Slot>> slots_;
};

} // namespace tempix
