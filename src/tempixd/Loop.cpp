// The message loop of the windowless driver: runs the timers one at a time.
#include "tempixd/Loop.h"

#include "platform/PortSleep.h"

namespace tempix {

namespace {
// Virtual time starts at a tick count a running machine could show.
constexpr std::int64_t VirtualStart = 1000000;

} // namespace

TDaemonLoop::TDaemonLoop(double speed, TerminationSignals& signals, bool everyPoll)
    : speed_(speed), virtual_(speed <= 0.0), everyPoll_(everyPoll), signals_(signals),
      virtualNow_(VirtualStart), startNs_(MonotonicNs()) {}

void TDaemonLoop::Bind(TPrec1& model) {
    // Systimer only refreshes a window's time display and TipTimer only its
    // hints: both left unbound here.
    timers_ = {&model.SecTimer, &model.CloseTimer, &model.MsgTimer};
    handlers_ = {&TPrec1::SecTimerTimer, &TPrec1::CloseTimerTimer, &TPrec1::MsgTimerTimer};
    for (std::size_t i = 0; i < Slots; ++i) {
        timers_[i]->Listener = this;
        timers_[i]->Tag = static_cast<int>(i);
        SetDue(i, timers_[i]->Enabled ? Now() + timers_[i]->Interval : Never);
    }
}

std::int64_t TDaemonLoop::ScaledNow() {
    const double elapsedMs = static_cast<double>(MonotonicNs() - startNs_) / 1e6 * speed_;
    return VirtualStart + static_cast<std::int64_t>(elapsedMs);
}

void TDaemonLoop::TimerChanged(TTimer& timer) {
    const auto slot = static_cast<std::size_t>(timer.Tag);
    if (slot < Slots && timers_[slot] == &timer) {
        SetDue(slot, timer.Enabled ? Now() + timer.Interval : Never);
    }
}

bool TDaemonLoop::CheckSignals() {
    return signals_.Pending();
}

bool TDaemonLoop::WaitReal(std::int64_t due) {
    std::int64_t deadline = Never;
    if (due != Never) {
        const double waitMs = static_cast<double>(due - VirtualStart) / speed_;
        deadline = startNs_ + static_cast<std::int64_t>(waitMs * 1e6);
    }
    return sleep_ != nullptr ? sleep_->SleepUntil(deadline) : signals_.SleepUntil(deadline);
}

} // namespace tempix
