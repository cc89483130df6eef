// The message loop of the windowless driver: runs the timers one at a time.
#include "tempixd/Loop.h"

#include "platform/ProcessSignals.h"

namespace tempix {

namespace {
// Virtual time starts at a tick count a running machine could show.
constexpr std::int64_t VirtualStart = 1000000;

} // namespace

TDaemonLoop::TDaemonLoop(double speed, TerminationSignals& signals)
    : speed_(speed), signals_(signals), virtualNow_(VirtualStart), startNs_(MonotonicNs()) {}

void TDaemonLoop::Bind(TPrec1& model) {
    // Systimer only refreshes a window's time display: left unbound here.
    slots_[0] = {&model.SecTimer, &TPrec1::SecTimerTimer, 0};
    slots_[1] = {&model.CloseTimer, &TPrec1::CloseTimerTimer, 0};
    slots_[2] = {&model.TipTimer, &TPrec1::TipTimerTimer, 0};
    slots_[3] = {&model.MsgTimer, &TPrec1::MsgTimerTimer, 0};
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        slots_[i].Timer->Listener = this;
        slots_[i].Timer->Tag = static_cast<int>(i);
        slots_[i].Due = slots_[i].Timer->Enabled ? Now() + slots_[i].Timer->Interval : Never;
    }
}

std::int64_t TDaemonLoop::ScaledNow() {
    const double elapsedMs = static_cast<double>(MonotonicNs() - startNs_) / 1e6 * speed_;
    return VirtualStart + static_cast<std::int64_t>(elapsedMs);
}

void TDaemonLoop::TimerChanged(TTimer& timer) {
    if (timer.Tag >= 0 && static_cast<std::size_t>(timer.Tag) < slots_.size()) {
        slots_[static_cast<std::size_t>(timer.Tag)].Due = timer.Enabled ? Now() + timer.Interval : Never;
    }
}

bool TDaemonLoop::CheckSignals() { return signals_.Pending(); }

bool TDaemonLoop::WaitReal(std::int64_t due) {
    if (due == Never) {
        return signals_.SleepUntil(Never);
    }
    const double waitMs = static_cast<double>(due - VirtualStart) / speed_;
    const std::int64_t deadline = startNs_ + static_cast<std::int64_t>(waitMs * 1e6);
    return signals_.SleepUntil(deadline);
}

} // namespace tempix
