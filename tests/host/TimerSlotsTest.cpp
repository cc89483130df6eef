// The window front ends' timer rule: one tick at a time, a tick due meanwhile coming once after it.
#include "host/TimerSlots.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tempix {
namespace {

// A front end's own timers, as far as the rule goes: which run, with which period.
struct Started {
    std::vector<std::string> Calls;
    // The period is left out for a timer that is off, so a timer with Interval 3000 that is not
    // enabled is noted as "1 off".
    void Changed(std::size_t number, const TTimer& timer) {
        Calls.push_back(std::to_string(number) +
                        (timer.Enabled ? " every " + std::to_string(timer.Interval) : " off"));
    }
};

TEST(TimerSlots, NumbersTheTimersAndTellsTheFrontEndOfEveryChange) {
    Started started;
    // The callback holds started by reference, so started is declared first and outlives slots.
    TimerSlots slots([&](std::size_t n, TTimer& t) { started.Changed(n, t); });
    TTimer a;
    TTimer b;
    a.Interval = 3000;
    b.Enabled = true;
    b.Interval = 100;
    // Numbers count from 1 in the order of binding. Bind itself reports the timer's present state,
    // which makes the first two entries below; the plain assignments above it report nothing.
    EXPECT_EQ(slots.Bind(a, [] {}), 1U);
    EXPECT_EQ(slots.Bind(b, [] {}), 2U);
    a.SetEnabled(true);
    a.SetInterval(300);
    b.SetEnabled(false);
    EXPECT_EQ(started.Calls,
              (std::vector<std::string>{"1 off", "2 every 100", "1 every 3000", "1 every 300", "2 off"}));
}

TEST(TimerSlots, ATickDueDuringAnotherComesOnceAfterItAndADisabledOneNotAtAll) {
    TimerSlots slots([](std::size_t, TTimer&) {});
    TTimer outer;
    TTimer inner;
    TTimer stopped;
    outer.Enabled = inner.Enabled = stopped.Enabled = true;
    std::vector<std::string> order;
    // The numbers given to Fire follow from the order of the Bind calls: outer is 1, inner 2,
    // stopped 3.
    slots.Bind(outer, [&] {
        order.push_back("outer begins");
        // A modal dialog inside the tick: the toolkit delivers other ticks meanwhile.
        slots.Fire(2);
        // Inner is already waiting from the first call, so this one adds nothing: "inner" appears
        // once in the end.
        slots.Fire(2);
        slots.Fire(3);
        // Its tick is already waiting here. It must still not run, so whether a timer is enabled
        // counts when the held tick's turn comes, not only when it was fired.
        stopped.SetEnabled(false);
        order.push_back("outer ends");
    });
    slots.Bind(inner, [&] { order.push_back("inner"); });
    slots.Bind(stopped, [&] { order.push_back("stopped"); });
    slots.Fire(1);
    EXPECT_EQ(order, (std::vector<std::string>{"outer begins", "outer ends", "inner"}));
}

TEST(TimerSlots, AFailingTickIsReportedAfterItWasLeftAndTheNextOneRuns) {
    TimerSlots slots([](std::size_t, TTimer&) {});
    std::vector<std::string> seen;
    slots.OnError = [&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& error) {
            seen.push_back(std::string("error: ") + error.what());
        }
    };
    slots.AfterTick = [&] { seen.push_back("after"); };
    // The exception must not come out of RunAsTick, or the next tick below would never be reached.
    slots.RunAsTick([] { throw std::runtime_error("replay file gone"); });
    slots.RunAsTick([&] { seen.push_back("next"); });
    // "after" follows the failed tick as well as the good one, and the error is told before it.
    EXPECT_EQ(seen, (std::vector<std::string>{"error: replay file gone", "after", "next", "after"}));
}

TEST(TimerSlots, TicksOfTimersItDoesNotKnowOrThatAreOffDoNothing) {
    TimerSlots slots([](std::size_t, TTimer&) {});
    TTimer off;
    int ran = 0;
    // The timer is bound as number 1 but never enabled; 0 and 7 belong to no timer.
    slots.Bind(off, [&] { ++ran; });
    slots.Fire(0);
    slots.Fire(1);
    slots.Fire(7);
    EXPECT_EQ(ran, 0);
}

} // namespace
} // namespace tempix
