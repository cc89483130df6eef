// The model's timers on SetTimer: one tick at a time, on real or scaled time.
#include "wingui/WinTimers.h"

#include <algorithm>
#include <cmath>

namespace tempix {

WinTimers::WinTimers(HWND window, double speed) : window_(window), speed_(speed > 0.0 ? speed : 1.0) {}

WinTimers::~WinTimers() {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        slots_[i]->Model->Listener = nullptr;
        KillTimer(window_, i + 1);
    }
}

void WinTimers::Bind(TTimer& timer, std::function<void()> handler) {
    auto slot = std::make_unique<Slot>();
    slot->Model = &timer;
    slot->Handler = std::move(handler);
    slots_.push_back(std::move(slot));
    timer.Tag = static_cast<int>(slots_.size());
    timer.Listener = this;
    TimerChanged(timer);
}

void WinTimers::TimerChanged(TTimer& timer) {
    if (timer.Tag < 1 || static_cast<std::size_t>(timer.Tag) > slots_.size() ||
        slots_[static_cast<std::size_t>(timer.Tag) - 1]->Model != &timer) {
        return;
    }
    const auto id = static_cast<UINT_PTR>(timer.Tag);
    if (timer.Enabled) {
        const double ms = std::max(1.0, std::round(static_cast<double>(timer.Interval) / speed_));
        SetTimer(window_, id, static_cast<UINT>(std::min(ms, 2147483647.0)), nullptr);
    } else {
        KillTimer(window_, id);
        slots_[id - 1]->Deferred = false;
    }
}

void WinTimers::Fire(UINT_PTR id) {
    if (id < 1 || id > slots_.size()) {
        return;
    }
    Slot& slot = *slots_[id - 1];
    if (busy_) {
        slot.Deferred = true;
        return;
    }
    if (slot.Model->Enabled) {
        RunAsTick(slot.Handler);
    }
}

void WinTimers::RunAsTick(const std::function<void()>& work) {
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

void WinTimers::RunDeferred() {
    for (auto& slot : slots_) {
        if (slot->Deferred && !busy_) {
            slot->Deferred = false;
            if (slot->Model->Enabled) {
                RunAsTick(slot->Handler);
            }
        }
    }
}

} // namespace tempix
