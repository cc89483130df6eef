// The model's timers on QTimers: one tick at a time, on real or scaled time.
#pragma once

#include <QObject>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "host/ScaledTickClock.h"
#include "tempix/core/Timer.h"

namespace tempix {

// Runs every TTimer of the model on a QTimer. A change of the model's
// Enabled or Interval restarts the period, as the model expects. Ticks
// never overlap: a tick that falls due while another tick's handler is
// still running (a modal dialog inside it keeps the event loop going)
// waits until that handler has returned, and comes once. What a tick did
// is shown by the after hook, which the view uses to render the model.
class TimerBinding final : public QObject, public TTimerListener {
  public:
    // Intervals are divided by speed (scaled time).
    explicit TimerBinding(double speed, QObject* parent = nullptr);
    ~TimerBinding() override;

    void Bind(TTimer& timer, std::function<void()> handler);
    // Runs work as a tick would: never inside another tick.
    void RunAsTick(const std::function<void()>& work);
    // Called after every tick that ran.
    std::function<void()> AfterTick;
    // What a failing tick does with its error (the tick has been left).
    std::function<void(std::exception_ptr)> OnError;

    void TimerChanged(TTimer& timer) override;

    // For tests: whether a QTimer runs and with which period.
    bool IsActive(const TTimer& timer) const;
    int QtInterval(const TTimer& timer) const;

  private:
    struct Slot {
        TTimer* Model = nullptr;
        std::function<void()> Handler;
        std::unique_ptr<QTimer> Qt;
        bool Deferred = false;
    };
    void Fire(Slot& slot);
    void RunDeferred();
    Slot* Find(const TTimer& timer) const;

    double speed_;
    bool busy_ = false;
    std::vector<std::unique_ptr<Slot>> slots_;
};

} // namespace tempix
