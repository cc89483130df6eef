// The model's timers as a front end runs them: one tick at a time, a tick due meanwhile coming once after.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "tempix/core/Timer.h"

namespace tempix {

// What the two window front ends share of running the model's timers on
// their toolkit's: the handler of each timer, numbered from 1 in the order
// of binding, and the rule that ticks never overlap. A tick that falls due
// while another tick's handler still runs (a modal dialog or a message box
// inside it keeps the events going) waits until that handler has returned,
// and comes once. The front end starts and stops its own timers when told
// (Listener) and hands each of their ticks to Fire.
class TimerSlots final : public TTimerListener {
  public:
    explicit TimerSlots(std::function<void(std::size_t number, TTimer& timer)> changed);
    ~TimerSlots() override;
    TimerSlots(const TimerSlots&) = delete;
    TimerSlots& operator=(const TimerSlots&) = delete;

    // Binds the timer (its Tag becomes its number) and reports it once as changed.
    std::size_t Bind(TTimer& timer, std::function<void()> handler);
    // A tick of the timer with this number.
    void Fire(std::size_t number);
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

    std::function<void(std::size_t, TTimer&)> changed_;
    bool busy_ = false;
    std::vector<std::unique_ptr<Slot>> slots_;
};

} // namespace tempix
