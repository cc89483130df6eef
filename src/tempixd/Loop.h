// The message loop of the windowless driver: runs the timers one at a time.
#pragma once

#include <array>
#include <cstdint>

#include "platform/TickClock.h"
#include "tempix/core/Main.h"

namespace tempix {

class TerminationSignals;

// Runs the timers of the main window model on real, scaled or virtual
// time. Virtual time jumps straight to the next due timer, so a recording
// replays as fast as the machine goes with the results of real time.
class TDaemonLoop final : public TTimerListener, public TickClock {
public:
    // speed 0 means virtual time.
    TDaemonLoop(double speed, TerminationSignals& signals);

    // Binds the model's timers that matter without windows.
    void Bind(TPrec1& model);
    // Runs until the model has closed. The hook runs after every poll.
    template <typename Hook> void Run(TPrec1& model, Hook&& afterPoll);

    void TimerChanged(TTimer& timer) override;
    std::uint32_t GetTickCount() override { return static_cast<std::uint32_t>(Now()); }
    // Milliseconds on the loop's clock.
    std::int64_t Now() { return speed_ <= 0.0 ? virtualNow_ : ScaledNow(); }
    bool Interrupted() const { return interrupted_; }

private:
    // A disabled timer is never due.
    static constexpr std::int64_t Never = INT64_MAX;
    struct Slot {
        TTimer* Timer = nullptr;
        void (TPrec1::*Handler)() = nullptr;
        std::int64_t Due = Never;
    };
    Slot* NextDue() {
        Slot* best = &slots_[0];
        for (Slot& slot : slots_) {
            if (slot.Due < best->Due) {
                best = &slot;
            }
        }
        return best->Due == Never ? nullptr : best;
    }
    bool WaitUntil(std::int64_t due) {
        if (speed_ <= 0.0 && due != Never) {
            // Virtual time: jump to the moment, and now and then look
            // whether a termination signal came.
            virtualNow_ = due > virtualNow_ ? due : virtualNow_;
            return (++checkCount_ % SignalCheckEvery) == 0 && CheckSignals();
        }
        return WaitReal(due);
    }
    bool CheckSignals();
    std::int64_t ScaledNow();
    bool WaitReal(std::int64_t due);
    static constexpr std::uint32_t SignalCheckEvery = 4096;

    double speed_;
    TerminationSignals& signals_;
    std::array<Slot, 4> slots_{};
    std::int64_t virtualNow_;
    std::int64_t startNs_;
    bool interrupted_ = false;
    std::uint32_t checkCount_ = 0;
};

template <typename Hook> void TDaemonLoop::Run(TPrec1& model, Hook&& afterPoll) {
    while (!model.Closed()) {
        Slot* next = NextDue();
        if (next == nullptr) {
            // Nothing will ever run again (no port, no replay): wait for a
            // termination signal and close.
            if (WaitUntil(Never)) {
                model.Close();
            }
            continue;
        }
        if (WaitUntil(next->Due)) {
            interrupted_ = true;
            model.Close();
            continue;
        }
        // A periodic timer's next period starts now; a handler that changes
        // the timer reschedules it itself.
        next->Due = (speed_ > 0.0 ? Now() : next->Due) + next->Timer->Interval;
        (model.*(next->Handler))();
        if (next->Timer == &model.SecTimer) {
            afterPoll();
        }
    }
}

} // namespace tempix
