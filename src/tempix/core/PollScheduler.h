// Runs the main window's poll on virtual time: which poll next has work,
// how far a run of polls may go, when the hook and the signals are looked at.
#pragma once

#include <climits>
#include <cstdint>

#include "tempix/core/Main.h"

namespace tempix {

// A replay on virtual time gives the results of real time at the speed of
// the machine by leaving out what would change nothing: the polls that take
// no byte and change nothing are jumped over, and steady polls run back to
// back inside one pass of the loop. The rule that keeps the results those
// of running every poll: a poll jumped over must be one whose work would
// change nothing, and a poll that runs does so at exactly the tick (and so
// the system time) it would have had run alone.
class TPollScheduler {
  public:
    // A poll whose timer is off is never due.
    static constexpr std::int64_t Never = INT64_MAX;
    // The longest run of polls in one pass, in virtual milliseconds, so
    // that the signals are looked at between runs.
    static constexpr std::int64_t RunSpanMs = 1024 * 1000;
    // On virtual time the signals are looked at every SignalCheckNs of real
    // time, whatever a pass costs (a poll of the second decoder costs a
    // hundred times a plain one); the real clock is read every
    // ClockCheckEvery passes, next to nothing beside them.
    static constexpr std::uint32_t ClockCheckEvery = 16;
    static constexpr std::int64_t SignalCheckNs = 10 * 1000 * 1000;

    // The hook after the polls must run after every poll, not after a run
    // up to a minute marker: what it looks at changes at any byte (a time
    // service's notices).
    bool HookEveryPoll = false;

    // A replay poll now would leave its timer as it finds it (running at
    // the poll interval, the program not closing) and there is no window to
    // redraw: its work may run without its timer stopped and restarted, in
    // a run (RunPolls).
    static bool Steady(const TPrec1& model) {
        return model.View == nullptr && model.ComRec.Replay.Active && model.SecTimer.Enabled &&
               model.SecTimer.Interval == TPrec1::PollMs && !model.CloseTimer.Enabled;
    }
    // How long, in milliseconds from tick on, polls would take no byte and
    // change nothing (0: a poll at tick has work).
    static std::uint32_t IdleSpan(const TPrec1& model, std::uint32_t tick);
    // When the poll after one at tick now is due, jumping over the idle
    // polls between (Never: the poll's timer is off).
    static std::int64_t NextPollDue(const TPrec1& model, std::int64_t now);

    // The steady poll (Steady) due at clock and those after it, each at the tick it
    // would have run alone, back to back: up to the first that takes a
    // minute marker (where the output, a write error and the end of the
    // replay are found), ends the replay, leaves the poll unsteady or whose
    // read gave way to a termination signal, and never past otherDue (the
    // next other timer) or RunSpanMs on. Just the one poll when the hook
    // runs after every poll, or with the second decoder, whose findings
    // come at any byte. clock is the loop's clock, moved to each poll
    // before it runs. Returns when the next poll is due.
    [[gnu::hot, gnu::noinline]] std::int64_t RunPolls(TPrec1& model, std::int64_t& clock,
                                                      std::int64_t otherDue) const;

    // Asked once a pass: whether the termination signals are to be looked
    // at now; readNs reads the real monotonic clock in nanoseconds.
    template <typename ReadNs> bool SignalsDue(ReadNs&& readNs) {
        if (++passes_ % ClockCheckEvery != 0) {
            return false;
        }
        const std::int64_t now = readNs();
        if (now < nextCheckNs_) {
            return false;
        }
        nextCheckNs_ = now + SignalCheckNs;
        return true;
    }

  private:
    // The whole polls from one replay value's poll to the next value's: the
    // most that lie within a value's second, and one more.
    static constexpr std::int32_t ShortStep = TPrec1::ReplayValueMs / TPrec1::PollMs * TPrec1::PollMs;
    static constexpr std::int32_t LongStep = ShortStep + TPrec1::PollMs;
    static_assert(TPrec1::ReplayValueMs % TPrec1::PollMs != 0 && LongStep <= TPrec1::NoDataMs,
                  "the steps of a replay run");

    std::uint32_t passes_ = 0;
    std::int64_t nextCheckNs_ = 0;
};

} // namespace tempix
