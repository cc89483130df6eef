// The message loop of the windowless driver: runs the timers one at a time.
#include "tempixd/Loop.h"

#include "platform/ProcessSignals.h"

namespace tempix {

namespace {
// Virtual time starts at a tick count a running machine could show.
constexpr std::int64_t VirtualStart = 1000000;
// How often virtual time looks for a termination signal.
constexpr std::uint32_t SignalCheckEvery = 4096;
} // namespace

TDaemonLoop::TDaemonLoop(double speed, TerminationSignals& signals)
    : speed_(speed), signals_(signals), virtualNow_(VirtualStart), startNs_(MonotonicNs()) {}

void TDaemonLoop::Bind(TPrec1& model) {
    // Systimer only refreshes a window's time display: left unbound here.
    slots_[0] = {&model.SecTimer, &TPrec1::SecTimerTimer, 0};
    slots_[1] = {&model.CloseTimer, &TPrec1::CloseTimerTimer, 0};
    slots_[2] = {&model.TipTimer, &TPrec1::TipTimerTimer, 0};
    slots_[3] = {&model.MsgTimer, &TPrec1::MsgTimerTimer, 0};
    for (Slot& slot : slots_) {
        slot.Timer->Listener = this;
        slot.Due = Now() + slot.Timer->Interval;
    }
}

std::int64_t TDaemonLoop::Now() {
    if (speed_ <= 0.0) {
        return virtualNow_;
    }
    const double elapsedMs = static_cast<double>(MonotonicNs() - startNs_) / 1e6 * speed_;
    return VirtualStart + static_cast<std::int64_t>(elapsedMs);
}

void TDaemonLoop::TimerChanged(TTimer& timer) {
    for (Slot& slot : slots_) {
        if (slot.Timer == &timer) {
            slot.Due = Now() + timer.Interval;
            return;
        }
    }
}

TDaemonLoop::Slot* TDaemonLoop::NextDue() {
    Slot* best = nullptr;
    for (Slot& slot : slots_) {
        if (slot.Timer->Enabled && (best == nullptr || slot.Due < best->Due)) {
            best = &slot;
        }
    }
    return best;
}

bool TDaemonLoop::WaitUntil(std::int64_t due) {
    if (speed_ <= 0.0) {
        if (due != INT64_MAX && due > virtualNow_) {
            virtualNow_ = due;
        }
        if (++checkCount_ % SignalCheckEvery == 0 || due == INT64_MAX) {
            if (due == INT64_MAX) {
                return signals_.SleepUntil(INT64_MAX);
            }
            return signals_.Pending();
        }
        return false;
    }
    if (due == INT64_MAX) {
        return signals_.SleepUntil(INT64_MAX);
    }
    const double waitMs = static_cast<double>(due - VirtualStart) / speed_;
    const std::int64_t deadline = startNs_ + static_cast<std::int64_t>(waitMs * 1e6);
    return signals_.SleepUntil(deadline);
}

} // namespace tempix
