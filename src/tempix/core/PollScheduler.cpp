// Runs the main window's poll on virtual time: which poll next has work,
// how far a run of polls may go, when the hook and the signals are looked at.
#include "tempix/core/PollScheduler.h"

#include <algorithm>

#include "tempix/core/MainPoll.h"

namespace tempix {

std::uint32_t TPollScheduler::IdleSpan(const TPrec1& model, std::uint32_t tick) {
    if (!model.ComRec.Replay.Active) {
        // Bytes from a port come when they come.
        return 0;
    }
    // The poll takes a value once a whole second has passed NextTick.
    const std::int64_t elapsed = TickDiff(tick, model.ComRec.Replay.NextTick);
    if (elapsed >= TPrec1::ReplayValueMs) {
        return 0;
    }
    const std::int64_t span = TPrec1::ReplayValueMs - elapsed;
    // The no-data test of a poll without a byte changes something from
    // NoDataMs of silence on, until the level is down to 0 and shown so and
    // the last impulse is cleared.
    const TPulseState& pulse = model.Decoder.Pulse;
    const std::int64_t silent = TickDiff(tick, pulse.Stamp0);
    if (silent <= TPrec1::NoDataMs) {
        return static_cast<std::uint32_t>(std::min(span, std::int64_t{TPrec1::NoDataMs} + 1 - silent));
    }
    if (pulse.Level != 0 || pulse.ShownLevel != pulse.Level || model.ImpulseShown()) {
        return 0;
    }
    return static_cast<std::uint32_t>(span);
}

std::int64_t TPollScheduler::NextPollDue(const TPrec1& model, std::int64_t now) {
    if (!model.SecTimer.Enabled) {
        return Never;
    }
    const std::int64_t interval = model.SecTimer.Interval;
    const std::int64_t due = now + interval;
    if (interval == 0) {
        return due;
    }
    // The whole intervals that cover the idle milliseconds.
    const std::int64_t idle = IdleSpan(model, static_cast<std::uint32_t>(due));
    return due + (idle + interval - 1) / interval * interval;
}

std::int64_t TPollScheduler::RunPolls(TPrec1& model, std::int64_t& clock, std::int64_t otherDue) const {
    const bool onePoll = HookEveryPoll || model.Robust != nullptr;
    const std::int64_t limit = onePoll ? clock : std::min(otherDue, clock + RunSpanMs);
    // Who is told of each byte stays the same through a run.
    const bool eachByte = model.EachByte();
    for (;;) {
        model.ReplayPollWork(static_cast<std::uint32_t>(clock), eachByte);
        // The run began steady, and a poll's work changes neither the view
        // nor the poll's interval: it may stop the poll's timer or start
        // the close, which is all there is to ask.
        if (model.Decoder.Pulse.Marker || model.ReplayDone() || !model.SecTimer.Enabled ||
            model.CloseTimer.Enabled || model.Replay.Interrupted()) {
            return NextPollDue(model, clock);
        }
        // Still steady: the timer runs at PollMs. Mostly this poll took the
        // value of its second and lies less than a poll after it: the next
        // value then comes ReplayValueMs on, which the polls reach after
        // ShortStep or LongStep, and the silence stays far from NoDataMs.
        // That keeps the division of the idle skip out of the chain from
        // one poll's tick to the next.
        const auto tick = static_cast<std::uint32_t>(clock);
        const std::int32_t late = TickDiff(tick, model.ComRec.Replay.NextTick);
        const std::int64_t next =
            model.Decoder.Pulse.Stamp0 == tick && late >= 0 && late < std::int32_t{TPrec1::PollMs}
                ? clock + (late < TPrec1::ReplayValueMs - ShortStep ? LongStep : ShortStep)
                : NextPollDue(model, clock);
        if (next > limit) {
            return next;
        }
        clock = next;
    }
}

} // namespace tempix
