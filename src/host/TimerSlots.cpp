// The model's timers as a front end runs them: one tick at a time, a tick due meanwhile coming once after.
#include "host/TimerSlots.h"

namespace tempix {

// Runs timer handlers so that a tick arriving through Fire during another is put off, not nested.
// Bind ties a timer to its slot by storing the slot's number in Tag, and RunAsTick holds busy_
// while a handler runs, then reports, calls AfterTick and catches up on deferred slots.
TimerSlots::TimerSlots(std::function<void(std::size_t, TTimer&)> changed) : changed_(std::move(changed)) {}

// The bound timers must still exist here.
TimerSlots::~TimerSlots() {
    for (auto& slot : slots_) {
        slot->Model->Listener = nullptr;
    }
}

std::size_t TimerSlots::Bind(TTimer& timer, std::function<void()> handler) {
    auto slot = std::make_unique<Slot>();
    slot->Model = &timer;
    slot->Handler = std::move(handler);
    slots_.push_back(std::move(slot));
    // Tag must be set before TimerChanged, which finds the slot by it.
    timer.Tag = static_cast<int>(slots_.size());
    timer.Listener = this;
    TimerChanged(timer);
    return slots_.size();
}

void TimerSlots::TimerChanged(TTimer& timer) {
    const auto number = static_cast<std::size_t>(timer.Tag);
    if (timer.Tag < 1 || number > slots_.size() || slots_[number - 1]->Model != &timer) {
        return;
    }
    // Switching a timer off also drops its waiting tick.
    if (!timer.Enabled) {
        slots_[number - 1]->Deferred = false;
    }
    changed_(number, timer);
}

void TimerSlots::Fire(std::size_t number) {
    if (number < 1 || number > slots_.size()) {
        return;
    }
    Slot& slot = *slots_[number - 1];
    if (busy_) {
        slot.Deferred = true;
        return;
    }
    if (slot.Model->Enabled) {
        RunAsTick(slot.Handler);
    }
}

void TimerSlots::RunAsTick(const std::function<void()>& work) {
    std::exception_ptr error;
    busy_ = true;
    try {
        work();
    } catch (...) {
        error = std::current_exception();
    }
    // Cleared before OnError, so ticks arriving during its message box can run.
    busy_ = false;
    if (error && OnError) {
        OnError(error);
    }
    if (AfterTick) {
        AfterTick();
    }
    RunDeferred();
}

void TimerSlots::RunDeferred() {
    for (auto& slot : slots_) {
        if (slot->Deferred && !busy_) {
            // Cleared first, because RunAsTick comes back into this function.
            slot->Deferred = false;
            if (slot->Model->Enabled) {
                RunAsTick(slot->Handler);
            }
        }
    }
}

} // namespace tempix
