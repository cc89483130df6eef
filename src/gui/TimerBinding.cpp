// The model's timers on QTimers: one tick at a time, on real or scaled time.
#include "gui/TimerBinding.h"

#include <algorithm>
#include <cmath>

namespace tempix {

TimerBinding::TimerBinding(double speed, QObject* parent)
    : QObject(parent), speed_(speed > 0.0 ? speed : 1.0) {}

TimerBinding::~TimerBinding() {
    for (auto& slot : slots_) {
        slot->Model->Listener = nullptr;
    }
}

void TimerBinding::Bind(TTimer& timer, std::function<void()> handler) {
    auto slot = std::make_unique<Slot>();
    slot->Model = &timer;
    slot->Handler = std::move(handler);
    slot->Qt = std::make_unique<QTimer>();
    slot->Qt->setTimerType(Qt::PreciseTimer);
    Slot* raw = slot.get();
    connect(slot->Qt.get(), &QTimer::timeout, this, [this, raw] { Fire(*raw); });
    slots_.push_back(std::move(slot));
    timer.Listener = this;
    TimerChanged(timer);
}

TimerBinding::Slot* TimerBinding::Find(const TTimer& timer) const {
    for (const auto& slot : slots_) {
        if (slot->Model == &timer) {
            return slot.get();
        }
    }
    return nullptr;
}

void TimerBinding::TimerChanged(TTimer& timer) {
    Slot* slot = Find(timer);
    if (slot == nullptr) {
        return;
    }
    if (timer.Enabled) {
        const double ms = std::max(1.0, std::round(static_cast<double>(timer.Interval) / speed_));
        slot->Qt->start(static_cast<int>(std::min(ms, 2147483647.0)));
    } else {
        slot->Qt->stop();
        slot->Deferred = false;
    }
}

void TimerBinding::RunAsTick(const std::function<void()>& work) {
    std::exception_ptr error;
    busy_ = true;
    try {
        work();
    } catch (...) {
        error = std::current_exception();
    }
    busy_ = false;
    if (error && OnError) {
        OnError(error);
    }
    if (AfterTick) {
        AfterTick();
    }
    RunDeferred();
}

void TimerBinding::Fire(Slot& slot) {
    if (busy_) {
        slot.Deferred = true;
        return;
    }
    if (!slot.Model->Enabled) {
        return;
    }
    RunAsTick(slot.Handler);
}

void TimerBinding::RunDeferred() {
    for (auto& slot : slots_) {
        if (slot->Deferred && !busy_) {
            slot->Deferred = false;
            if (slot->Model->Enabled) {
                RunAsTick(slot->Handler);
            }
        }
    }
}

bool TimerBinding::IsActive(const TTimer& timer) const {
    const Slot* slot = Find(timer);
    return slot != nullptr && slot->Qt->isActive();
}

int TimerBinding::QtInterval(const TTimer& timer) const {
    const Slot* slot = Find(timer);
    return slot != nullptr ? slot->Qt->interval() : -1;
}

} // namespace tempix
