// The model's timers on QTimers: one tick at a time, on real or scaled time.
#pragma once

#include <QObject>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "host/ScaledTickClock.h"
#include "host/TimerSlots.h"
#include "tempix/core/Timer.h"

namespace tempix {

// Runs every TTimer of the model on a QTimer. A change of the model's
// Enabled or Interval restarts the period, as the model expects. Ticks
// never overlap (TimerSlots). What a tick did is shown by the after hook,
// which the view uses to render the model.
class TimerBinding final : public QObject {
  public:
    // Intervals are divided by speed (scaled time).
    explicit TimerBinding(double speed, QObject* parent = nullptr);
    ~TimerBinding() override;

    void Bind(TTimer& timer, std::function<void()> handler);
    // Runs work as a tick would: never inside another tick.
    void RunAsTick(const std::function<void()>& work) { slots_.RunAsTick(work); }

    // For tests: whether a QTimer runs and with which period.
    bool IsActive(const TTimer& timer) const;
    int QtInterval(const TTimer& timer) const;

  private:
    void Changed(std::size_t number, TTimer& timer);
    const QTimer* Find(const TTimer& timer) const;

    double speed_;
    std::vector<std::unique_ptr<QTimer>> qt_; // by the timers' numbers, from 1
    TimerSlots slots_;

  public:
    // Called after every tick that ran.
    std::function<void()>& AfterTick = slots_.AfterTick;
    // What a failing tick does with its error (the tick has been left).
    std::function<void(std::exception_ptr)>& OnError = slots_.OnError;
};

} // namespace tempix
