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
    std::int64_t Now();
    bool Interrupted() const { return interrupted_; }

private:
    struct Slot {
        TTimer* Timer = nullptr;
        void (TPrec1::*Handler)() = nullptr;
        std::int64_t Due = 0;
    };
    Slot* NextDue();
    bool WaitUntil(std::int64_t due);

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
            if (WaitUntil(INT64_MAX)) {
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
        next->Due = Now() + next->Timer->Interval;
        (model.*(next->Handler))();
        if (next->Timer == &model.SecTimer) {
            afterPoll();
        }
    }
}

} // namespace tempix
