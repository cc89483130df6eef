// The virtual-time scheduling of the poll: jumped and back-to-back polls give
// what running every poll gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/MainDriver.h"
#include "tempix/core/PollScheduler.h"

namespace tempix {
namespace {

// A tick clock that reads a loop's virtual clock.
struct VirtualTicks final : TickClock {
    std::int64_t Now = 5000000;
    std::uint32_t GetTickCount() override { return static_cast<std::uint32_t>(Now); }
};

// What each byte met: its tick, its value, the timing level after it, and
// the clock setting it made.
struct ByteTrace final : TDriverEvents {
    struct TByte {
        std::uint32_t Tick;
        std::uint8_t Value;
        std::uint8_t Level;
        TClockOutcome Clock;
        bool operator==(const TByte&) const = default;
    };
    void ByteDone(const TDecoderState& state, TClockOutcome clock) override {
        Bytes.push_back({state.Pulse.Tick, state.Pulse.RxByte, state.Pulse.Level, clock});
    }
    std::vector<TByte> Bytes;
};

// The main window model replaying a recording on a virtual clock.
struct VirtualReplay {
    explicit VirtualReplay(const std::string& file)
        : clock(ticks, UtcToEpochMs(test::Utc(2024, 6, 1, 9, 58))), dialog(true, file),
          model({ticks, clock, port, store, shell, dialog, messages}, {"-NoReg", "-PSet,2,28,", "-ReFile"}) {
        model.Events = &trace;
        model.FormCreate();
        due = ticks.Now + model.SecTimer.Interval;
    }
    // The poll due runs whole, its timer stopped and restarted.
    void PlainPoll() {
        ticks.Now = due;
        model.SecTimerTimer();
        due = model.SecTimer.Enabled ? ticks.Now + model.SecTimer.Interval : TPollScheduler::Never;
    }

    VirtualTicks ticks;
    SimulatedSystemClock clock;
    ScriptedSerialPort port;
    MemoryRegistry store;
    RecordingShell shell;
    FixedOpenDialog dialog;
    test::RecordingMessages messages;
    TPrec1 model;
    ByteTrace trace;
    std::int64_t due = 0;
};

constexpr const char* Noisy = TEMPIX_SOURCE_DIR "/samples/noisy-2024-06-01.mfs";

ByteTrace::TByte LastOf(const VirtualReplay& r) {
    return r.trace.Bytes.back();
}

TEST(PollScheduler, RunsGiveWhatEveryPollGives) {
    // Other timers due now and then cut the runs short, as in the loop.
    for (const bool hookEveryPoll : {false, true}) {
        SCOPED_TRACE(hookEveryPoll ? "hook after every poll" : "runs up to a marker");
        VirtualReplay plain(Noisy);
        int polls = 0;
        while (!plain.model.ReplayDone() && plain.due != TPollScheduler::Never) {
            plain.PlainPoll();
            ++polls;
        }
        VirtualReplay fast(Noisy);
        TPollScheduler scheduler;
        scheduler.HookEveryPoll = hookEveryPoll;
        std::int64_t other = fast.ticks.Now + 7777;
        int runs = 0;
        while (!fast.model.ReplayDone() && fast.due != TPollScheduler::Never) {
            if (!TPollScheduler::Steady(fast.model)) {
                fast.PlainPoll();
                continue;
            }
            fast.ticks.Now = fast.due;
            const std::int64_t start = fast.ticks.Now;
            fast.due = scheduler.RunPolls(fast.model, fast.ticks.Now, other);
            ++runs;
            // A run ends at a marker, at the end, or before a poll that
            // lies past the other timer (and never goes past it itself).
            const bool stopped = fast.model.Decoder.Pulse.Marker || fast.model.ReplayDone();
            if (hookEveryPoll) {
                EXPECT_EQ(fast.ticks.Now, start);
            } else if (!stopped) {
                EXPECT_GT(fast.due, std::min(other, start + TPollScheduler::RunSpanMs));
            }
            EXPECT_LE(fast.ticks.Now, std::max(other, start));
            while (other < fast.due) {
                other += 7777;
            }
        }
        ASSERT_GT(plain.trace.Bytes.size(), 3000U);
        EXPECT_EQ(fast.trace.Bytes.size(), plain.trace.Bytes.size());
        EXPECT_TRUE(fast.trace.Bytes == plain.trace.Bytes);
        EXPECT_EQ(fast.model.Decoder.Pulse.Level, plain.model.Decoder.Pulse.Level);
        EXPECT_EQ(fast.model.Tips.Minutes, plain.model.Tips.Minutes);
        // Jumped over: the polls that take no byte, most of them.
        EXPECT_LT(runs, polls / 2);
        EXPECT_TRUE(LastOf(fast) == LastOf(plain));
    }
}

TEST(PollScheduler, NextPollDueJumpsOnlyPollsWithoutWork) {
    VirtualReplay r(Noisy);
    // Polls until one has just taken a value.
    while (r.trace.Bytes.empty() || r.trace.Bytes.back().Tick != static_cast<std::uint32_t>(r.ticks.Now)) {
        ASSERT_FALSE(r.model.ReplayDone());
        r.PlainPoll();
    }
    const std::uint32_t nextTick = r.model.ComRec.Replay.NextTick;
    const auto at = static_cast<std::uint32_t>(r.ticks.Now);
    // The next value falls due once a whole second has passed NextTick: the
    // first poll at or after that moment, on the 300 ms grid from now.
    const std::int64_t valueDue = r.ticks.Now + TickDiff(nextTick + 1000, at);
    const std::int64_t next = TPollScheduler::NextPollDue(r.model, r.ticks.Now);
    EXPECT_GE(next, valueDue);
    EXPECT_LT(next, valueDue + 300);
    EXPECT_EQ((next - r.ticks.Now) % 300, 0);
    // A long silence lowers the level at the next poll: no jump.
    r.model.Decoder.Pulse.Stamp0 = at - 5000;
    EXPECT_EQ(TPollScheduler::NextPollDue(r.model, r.ticks.Now), r.ticks.Now + 300);
    // Silence that passes the no-data limit before the next value: the jump
    // goes to the first poll past the limit, no further.
    r.model.Decoder.Pulse.Stamp0 = at - 1500;
    const std::int64_t silenceDue = TPollScheduler::NextPollDue(r.model, r.ticks.Now);
    EXPECT_GT(TickDiff(static_cast<std::uint32_t>(silenceDue), at - 1500), 2000);
    EXPECT_LE(TickDiff(static_cast<std::uint32_t>(silenceDue - 300), at - 1500), 2000);
    // The poll's timer is off: no poll is ever due.
    r.model.SecTimer.Enabled = false;
    EXPECT_EQ(TPollScheduler::NextPollDue(r.model, r.ticks.Now), TPollScheduler::Never);
}

TEST(PollScheduler, LooksAtTheSignalsEveryTenMillisecondsOfRealTime) {
    TPollScheduler scheduler;
    std::int64_t ns = 1'000'000'000;
    int reads = 0;
    const auto read = [&] {
        ++reads;
        return ns;
    };
    // The real clock is read every 16th pass; the first read finds the time come.
    for (int pass = 1; pass < 16; ++pass) {
        EXPECT_FALSE(scheduler.SignalsDue(read));
    }
    EXPECT_EQ(reads, 0);
    EXPECT_TRUE(scheduler.SignalsDue(read));
    EXPECT_EQ(reads, 1);
    // Within 10 ms of that: not yet, however many passes.
    ns += 9'999'999;
    int due = 0;
    for (int pass = 0; pass < 160; ++pass) {
        due += scheduler.SignalsDue(read) ? 1 : 0;
    }
    EXPECT_EQ(due, 0);
    EXPECT_EQ(reads, 11);
    ns += 1;
    for (int pass = 0; pass < 16; ++pass) {
        due += scheduler.SignalsDue(read) ? 1 : 0;
    }
    EXPECT_EQ(due, 1);
}

} // namespace
} // namespace tempix
