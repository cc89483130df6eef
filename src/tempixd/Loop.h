// The message loop of the windowless driver: runs the timers one at a time.
#pragma once

#include <array>
#include <cstdint>

#include "platform/ProcessSignals.h"
#include "platform/TickClock.h"
#include "tempix/core/Main.h"
#include "tempix/core/PollScheduler.h"

namespace tempix {

class PortSleep;

// Runs the timers of the main window model on real, scaled or virtual
// time. Virtual time jumps straight to the next due timer, so a recording
// replays as fast as the machine goes with the results of real time.
class TDaemonLoop final : public TTimerListener, public TickClock {
  public:
    // speed 0 means virtual time; everyPoll keeps it from jumping over
    // polls that would change nothing, and runs each poll the whole way,
    // its timer stopped and restarted (the plain path to compare with).
    TDaemonLoop(double speed, TerminationSignals& signals, bool everyPoll = false);

    // Binds the model's timers that matter without windows.
    void Bind(TPrec1& model);
    // On real time, waits through this instead, so that the port's bytes are
    // taken (and stamped) the moment they arrive rather than at the poll.
    void SetSleep(PortSleep* sleep) { sleep_ = sleep; }
    // Runs until the model has closed. The hook runs after every poll.
    template <typename Hook> void Run(TPrec1& model, Hook&& afterPoll);

    void TimerChanged(TTimer& timer) override;
    std::uint32_t GetTickCount() override { return static_cast<std::uint32_t>(Now()); }
    // Milliseconds on the loop's clock.
    std::int64_t Now() { return virtual_ ? virtualNow_ : ScaledNow(); }
    bool Interrupted() const { return interrupted_; }
    // The hook must run after every poll (see TPollScheduler).
    void SetHookEveryPoll(bool every) { scheduler_.HookEveryPoll = every; }

  private:
    // A disabled timer is never due.
    static constexpr std::int64_t Never = TPollScheduler::Never;
    static constexpr std::size_t SecSlot = 0;
    static constexpr std::size_t Slots = 3;

    bool WaitUntil(std::int64_t due) {
        if (virtual_ && due != Never) {
            // Virtual time: jump to the moment, and now and then look
            // whether a termination signal came.
            virtualNow_ = due > virtualNow_ ? due : virtualNow_;
            return SignalsDue() && CheckSignals();
        }
        return WaitReal(due);
    }
    bool CheckSignals();
    // On virtual time, now and then (TPollScheduler::SignalsDue).
    bool SignalsDue() {
        return scheduler_.SignalsDue([] { return MonotonicNs(); });
    }
    // The replay's read gave way to a termination signal: no value came, so
    // the run stops here and the driver closes, the signal taken. Asked
    // after every poll or run of polls: a plain flag of the reader, which
    // looks at the signals whenever its buffer runs dry.
    bool CloseIfReadInterrupted(TPrec1& model) {
        if (!model.Replay.Interrupted()) [[likely]] {
            return false;
        }
        CheckSignals();
        interrupted_ = true;
        model.Close();
        return true;
    }
    // Runs the poll with the poll timer's notices held back: the poll stops
    // its timer at its start and restarts it at its end, and the loop reads
    // the outcome once afterwards instead of rescheduling twice a poll.
    void RunPoll(TPrec1& model) {
        TTimer& timer = *timers_[SecSlot];
        timer.Listener = nullptr;
        struct Relisten {
            TDaemonLoop& loop;
            TTimer& timer;
            ~Relisten() {
                timer.Listener = &loop;
                loop.ReschedulePoll();
            }
        } relisten{*this, timer};
        model.SecTimerTimer();
    }
    // After a poll: the next one is due one interval on, unless the poll
    // stopped its timer.
    void ReschedulePoll() {
        const TTimer& timer = *timers_[SecSlot];
        due_[SecSlot] = timer.Enabled ? Now() + timer.Interval : Never;
    }
    // On virtual time, jumps to the poll and runs the polls back to back for
    // as long as the poll is the timer due next (on a tie it goes first, as
    // in Run).
    template <typename Hook> void RunPolls(TPrec1& model, Hook& afterPoll);
    // Sets when a timer is due; the earliest of the timers other than the
    // poll is kept at hand for the back-to-back polls.
    void SetDue(std::size_t slot, std::int64_t due) {
        due_[slot] = due;
        if (slot != SecSlot) {
            otherDue_ = due_[1];
            for (std::size_t i = 2; i < Slots; ++i) {
                otherDue_ = due_[i] < otherDue_ ? due_[i] : otherDue_;
            }
        }
    }
    bool WaitReal(std::int64_t due);
    std::int64_t ScaledNow();

    // The bound timers, their handlers and when each is due next; slot 0
    // is the poll.
    std::array<TTimer*, Slots> timers_{};
    std::array<void (TPrec1::*)(), Slots> handlers_{};
    std::array<std::int64_t, Slots> due_{Never, Never, Never};
    std::int64_t otherDue_ = Never;
    double speed_;
    bool virtual_; // speed 0: the clock is virtualNow_
    bool everyPoll_;
    TPollScheduler scheduler_;
    TerminationSignals& signals_;
    PortSleep* sleep_ = nullptr;
    std::int64_t virtualNow_;
    std::int64_t startNs_;
    bool interrupted_ = false;
};

template <typename Hook> void TDaemonLoop::Run(TPrec1& model, Hook&& afterPoll) {
    while (!model.Closed()) {
        std::size_t next = 0;
        for (std::size_t i = 1; i < Slots; ++i) {
            if (due_[i] < due_[next]) {
                next = i;
            }
        }
        const std::int64_t due = due_[next];
        if (next == SecSlot && virtual_ && due != Never) {
            // Virtual time jumps to each poll by itself.
            RunPolls(model, afterPoll);
            continue;
        }
        if (due == Never) {
            // Nothing will ever run again (no port, no replay): wait for a
            // termination signal and close.
            if (WaitUntil(Never)) {
                model.Close();
            }
            continue;
        }
        if (WaitUntil(due)) {
            interrupted_ = true;
            model.Close();
            continue;
        }
        if (next == SecSlot) {
            RunPoll(model);
            if (!CloseIfReadInterrupted(model)) {
                afterPoll();
            }
        } else {
            // A periodic timer's next period starts now; a handler that
            // changes the timer reschedules it itself.
            SetDue(next, (virtual_ ? due : Now()) + timers_[next]->Interval);
            (model.*handlers_[next])();
        }
    }
}

template <typename Hook> void TDaemonLoop::RunPolls(TPrec1& model, Hook& afterPoll) {
    while (!model.Closed()) {
        const std::int64_t due = due_[SecSlot];
        if (due == Never || due > otherDue_) {
            return;
        }
        virtualNow_ = due > virtualNow_ ? due : virtualNow_;
        if (SignalsDue() && CheckSignals()) {
            interrupted_ = true;
            model.Close();
            return;
        }
        if (!everyPoll_ && TPollScheduler::Steady(model)) {
            // What the polls would do, less stopping and restarting the
            // poll's timer: a change the work makes to it (a setting that
            // closes the program) is still heard.
            due_[SecSlot] = scheduler_.RunPolls(model, virtualNow_, otherDue_);
        } else {
            RunPoll(model);
        }
        if (CloseIfReadInterrupted(model)) {
            return;
        }
        afterPoll();
    }
}

} // namespace tempix
