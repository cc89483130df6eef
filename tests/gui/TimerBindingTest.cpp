// The model's timers on QTimers: periods, restarts, scaled time, and ticks that never overlap.
#include "gui/TimerBinding.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tempix {
namespace {

TEST(TimerBinding, FollowsTheModelsEnabledAndIntervalScaledBySpeed) {
    TimerBinding binding(20.0);
    TTimer timer;
    timer.Interval = 3000;
    // The timer is bound while disabled, so binding alone must not start it. Later changes go
    // through SetEnabled and SetInterval, and the binding follows them without a second Bind.
    binding.Bind(timer, [] {});
    EXPECT_FALSE(binding.IsActive(timer));
    timer.SetEnabled(true);
    EXPECT_TRUE(binding.IsActive(timer));
    // The model's period is divided by the speed: 3000 / 20 = 150 ms here, and 300 / 20 = 15 ms
    // after the change below.
    EXPECT_EQ(binding.QtInterval(timer), 150);
    timer.SetInterval(300);
    EXPECT_EQ(binding.QtInterval(timer), 15);
    timer.SetEnabled(false);
    EXPECT_FALSE(binding.IsActive(timer));
}

TEST(TimerBinding, ATickThatFallsDueDuringAnotherTickComesOnceAfterIt) {
    TimerBinding binding(1.0);
    TTimer slow;
    TTimer fast;
    slow.Interval = 1;
    fast.Interval = 5;
    std::vector<std::string> order;
    bool inSlow = false;
    bool overlapped = false;
    binding.Bind(slow, [&] {
        order.push_back("slow begins");
        inSlow = true;
        // Switched off first, so that the slow timer does not fall due again and add more entries
        // to the order.
        slow.SetEnabled(false);
        // A modal dialog inside a tick: the event loop runs on, and the
        // fast timer falls due several times meanwhile.
        QEventLoop loop;
        QTimer::singleShot(60, &loop, &QEventLoop::quit);
        loop.exec();
        inSlow = false;
        order.push_back("slow ends");
    });
    binding.Bind(fast, [&] {
        // Once set it stays set, so a single fast tick inside the slow one is enough to fail the
        // test.
        overlapped = overlapped || inSlow;
        order.push_back("fast");
        // The two slow entries and two fast ticks make four, so the second fast tick stops the
        // timer and ends the wait below.
        if (order.size() >= 4) {
            fast.SetEnabled(false);
        }
    });
    slow.SetEnabled(true);
    fast.SetEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fast.Enabled; }, 3000));
    EXPECT_FALSE(overlapped);
    ASSERT_GE(order.size(), 3U);
    EXPECT_EQ(order[0], "slow begins");
    EXPECT_EQ(order[1], "slow ends");
    EXPECT_EQ(order[2], "fast");
}

TEST(TimerBinding, AFailingTickIsReportedAndTheNextOneRuns) {
    TimerBinding binding(1.0);
    std::string reported;
    binding.OnError = [&](std::exception_ptr e) {
        try {
            // An exception_ptr cannot be read directly, so it is thrown again here to reach its
            // message.
            std::rethrow_exception(e);
        } catch (const std::exception& error) {
            reported = error.what();
        }
    };
    int after = 0;
    binding.AfterTick = [&] { ++after; };
    // RunAsTick needs no timer. The exception must end up in OnError, as one that escaped would
    // fail the test at this line.
    binding.RunAsTick([] { throw std::runtime_error("replay file gone"); });
    EXPECT_EQ(reported, "replay file gone");
    int ran = 0;
    binding.RunAsTick([&] { ++ran; });
    EXPECT_EQ(ran, 1);
    // Two, because AfterTick runs after the failed tick as well as after the good one.
    EXPECT_EQ(after, 2);
}

TEST(ScaledTickClock, RunsFasterBySpeed) {
    ScaledTickClock real(1.0);
    ScaledTickClock fast(50.0);
    // Each clock is measured against its own first reading, so the two starting values need not be
    // related.
    const std::uint32_t r0 = real.GetTickCount();
    const std::uint32_t f0 = fast.GetTickCount();
    QTest::qWait(40);
    const auto realMs = static_cast<double>(TickDiff(real.GetTickCount(), r0));
    const auto fastMs = static_cast<double>(TickDiff(fast.GetTickCount(), f0));
    // Only lower bounds are checked, because a busy machine can stretch the wait. At speed 50 the
    // 40 ms become at least 2000.
    EXPECT_GE(realMs, 40.0);
    EXPECT_GE(fastMs, 50.0 * 40.0);
}

} // namespace
} // namespace tempix
