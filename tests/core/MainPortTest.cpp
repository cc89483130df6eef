// The main window model with a receiver that goes away or is missing: the port awaited, tried again, read
// afresh.
#include "tempix/core/Main.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/MainDriver.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "tempix/decode/TimeFkt.h"

namespace tempix {
namespace {

using test::Driver;
using test::OnAir;

// What the model says about its port, in order.
struct PortSayings {
    explicit PortSayings(TPrec1& model) {
        model.PortNotices = [this](TPortNotice notice, const std::string& text) {
            Said.emplace_back(notice, text);
        };
    }
    int Count(TPortNotice notice) const {
        int n = 0;
        for (const auto& s : Said) {
            n += s.first == notice ? 1 : 0;
        }
        return n;
    }
    std::vector<std::pair<TPortNotice, std::string>> Said;
};

// The window while the port is awaited: the Part's "Could not be opened"
// and hint 2, whatever the cause.
void ExpectAwaitedWindow(Driver& d) {
    EXPECT_EQ(d.model.ComRec.State, TPortState::NotOpened);
    EXPECT_TRUE(d.model.PortRetry.Awaited);
    EXPECT_EQ(d.model.Label11.Caption, "Could not be opened");
    EXPECT_EQ(d.model.Label11.FontColor, d.model.Colors.ErrColor);
    d.model.TipTimerTimer();
    EXPECT_EQ(d.model.ILab1.Caption, "Problems occured in your choosen");
}

// A port missing at start is tried a few seconds later, then at waits that
// double up to a minute, each attempt only once its wait is over (a timer
// that fires early tries nothing); once there it is opened and read.
TEST(MainPort, AMissingPortIsTriedAgainBackingOffToAMinuteUntilItOpens) {
    Driver d({"-NoReg", "-PSet,3,28,"});
    d.port.Missing = {"COM3"};
    const PortSayings sayings(d.model);
    d.model.FormCreate();
    EXPECT_EQ(d.port.Attempts, 1);
    ExpectAwaitedWindow(d);
    EXPECT_EQ(d.model.ReceiverStatus(), "Receiver awaited: COM3: cannot open");
    for (const std::uint32_t wait : {3000U, 6000U, 12000U, 24000U, 48000U, 60000U, 60000U}) {
        ASSERT_TRUE(d.model.SecTimer.Enabled);
        ASSERT_EQ(d.model.SecTimer.Interval, wait);
        const int attempts = d.port.Attempts;
        d.PollAfter(wait - 20);
        EXPECT_EQ(d.port.Attempts, attempts) << "early by 20 ms";
        EXPECT_EQ(d.model.SecTimer.Interval, 20U);
        d.PollAfter(20);
        EXPECT_EQ(d.port.Attempts, attempts + 1) << "after " << wait << " ms";
    }
    ExpectAwaitedWindow(d);
    EXPECT_EQ(d.port.Opens, 0);

    d.port.Missing.clear();
    d.PollAfter(60000);
    EXPECT_EQ(d.port.Opens, 1);
    EXPECT_EQ(d.port.OpenName, "COM3");
    EXPECT_EQ(d.model.ComRec.State, TPortState::Open);
    EXPECT_FALSE(d.model.PortRetry.Awaited);
    EXPECT_EQ(d.model.Label11.Caption, "COM3");
    EXPECT_EQ(d.model.Tips.PortState, TPortState::Open);
    EXPECT_EQ(d.model.ReceiverStatus(), "Receiver open on COM3");
    // The first poll of a port just opened, as at start-up; then it reads.
    EXPECT_EQ(d.model.SecTimer.Interval, 3000U);
    d.port.Arrive({0xFC});
    d.PollAfter(3000);
    EXPECT_TRUE(d.port.Queue.empty());
    EXPECT_EQ(d.model.Decoder.Pulse.Stamp0, d.ticks.GetTickCount());
    EXPECT_EQ(d.model.SecTimer.Interval, TPrec1::PollMs);

    // Said once when awaited and once when open, however many attempts.
    ASSERT_EQ(sayings.Said.size(), 2U);
    EXPECT_EQ(sayings.Said[0].first, TPortNotice::Awaited);
    EXPECT_EQ(
        sayings.Said[0].second,
        "COM3: cannot open; opening it as soon as it is there (trying every few seconds, at most a minute "
        "apart)");
    EXPECT_EQ(sayings.Said[1].first, TPortNotice::Back);
    EXPECT_EQ(sayings.Said[1].second, "COM3: open, reception starts afresh");
}

// A receiver pulled out halfway through a minute while the driver was held
// up for 15 s, and plugged in again a minute after: the handle is closed,
// the port awaited and said once, and once it is back the minute in
// progress is lost (30 bytes before the gap and 30 after are no full
// minute) and the clock is set again only from minutes received after it,
// to the minute on air.
TEST(MainPort, AReceiverThatGoesAwayIsAwaitedAndDecodesAfreshOnceBack) {
    OnAir run({"-NoReg", "-PSet,1,28,"});
    Driver& d = run.d;
    const PortSayings sayings(d.model);
    for (int i = 0; i < 3 * 60 + 30; ++i) {
        run.Second();
    }
    ASSERT_FALSE(run.settings.Set.empty()) << "reception before the gap sets the clock";
    const std::size_t setBefore = run.settings.Set.size();
    const std::size_t minutesBefore = run.settings.Minutes.size();
    const std::uint32_t handle = d.model.ComRec.PortHandle;

    d.port.Unplug();
    d.port.Missing = {"COM1"};
    run.air.Next(15);
    d.PollAfter(15000);
    EXPECT_EQ(d.port.Closes, 1);
    EXPECT_EQ(d.port.ClosedHandle, handle);
    EXPECT_EQ(run.settings.Restarts, 1);
    EXPECT_EQ(d.model.Decoder.Pulse.Level, 28);
    ExpectAwaitedWindow(d);
    EXPECT_EQ(QualityAt(d.model.History, 1), 0);

    // Tried again at its waits while gone: 3, 6 and 12 s, then it is back.
    for (const std::uint32_t wait : {3000U, 6000U, 12000U, 24000U}) {
        ASSERT_EQ(d.model.SecTimer.Interval, wait);
        if (wait == 24000U) {
            d.port.Missing.clear();
        }
        run.air.Next(wait / 1000);
        d.PollAfter(wait);
    }
    EXPECT_EQ(d.port.Opens, 2);
    EXPECT_EQ(d.model.ComRec.State, TPortState::Open);
    EXPECT_EQ(d.model.Label11.Caption, "COM1");
    EXPECT_EQ(run.settings.Restarts, 2);
    ASSERT_EQ(run.air.Sent % 60, 30U) << "a whole minute of air was lost";

    for (int i = 0; i < 4 * 60; ++i) {
        run.Second();
    }
    ASSERT_GT(run.settings.Minutes.size(), minutesBefore);
    EXPECT_FALSE(run.settings.Minutes[minutesBefore].FullMinute) << "the minute across the gap is lost";
    ASSERT_GT(run.settings.Set.size(), setBefore) << "reception after the gap sets the clock again";
    for (const auto& [setTo, onAir] : run.settings.Set) {
        EXPECT_TRUE(SameMinute(setTo, onAir)) << setTo.Hour << ":" << setTo.Minute << " set while "
                                              << onAir.Hour << ":" << onAir.Minute << " was on air";
    }
    ASSERT_EQ(sayings.Said.size(), 2U);
    EXPECT_EQ(sayings.Said[0].first, TPortNotice::Gone);
    EXPECT_EQ(sayings.Said[0].second,
              "COM1: the device is gone; opening it again as soon as it is back (trying "
              "every few seconds, at most a minute apart)");
    EXPECT_EQ(sayings.Said[1].first, TPortNotice::Back);
}

// A port that opens and goes again before it gave a byte goes on backing
// off, so a device that keeps vanishing is tried and said at most once a
// minute; one that gave bytes starts again at the first wait.
TEST(MainPort, APortThatVanishesBeforeAByteBacksOffOneThatWorkedStartsAgain) {
    Driver d({"-NoReg", "-PSet,1,28,"});
    const PortSayings sayings(d.model);
    d.model.FormCreate();
    d.port.Arrive({0xFC});
    d.PollAfter(3000);
    const std::uint32_t expected[] = {3000, 6000, 12000, 24000, 48000, 60000, 60000};
    for (const std::uint32_t wait : expected) {
        d.port.Unplug();
        d.PollAfter(300);
        ASSERT_TRUE(d.model.PortRetry.Awaited);
        EXPECT_EQ(d.model.SecTimer.Interval, wait);
        d.PollAfter(wait);
        ASSERT_EQ(d.model.ComRec.State, TPortState::Open);
    }
    d.port.Arrive({0xFC});
    d.PollAfter(3000);
    d.port.Unplug();
    d.PollAfter(300);
    EXPECT_EQ(d.model.SecTimer.Interval, 3000U);
    EXPECT_EQ(sayings.Count(TPortNotice::Gone), 8);
    EXPECT_EQ(sayings.Count(TPortNotice::Back), 7);
    EXPECT_EQ(sayings.Count(TPortNotice::Awaited), 0);
}

// The device goes between the count of waiting bytes and their reads: the
// bytes it did not give are not made up (as 0, each would be a marker).
TEST(MainPort, BytesCountedBeforeTheDeviceWentAreNotMadeUp) {
    OnAir run({"-NoReg", "-PSet,1,28,"});
    Driver& d = run.d;
    d.port.Arrive({0xFC, 0xFC, 0xFC});
    d.port.VanishAfterReads = 1;
    d.PollAfter(1000);
    EXPECT_EQ(run.settings.Bytes, 1U);
    EXPECT_TRUE(run.settings.Minutes.empty());
    EXPECT_TRUE(d.model.PortRetry.Awaited);
    EXPECT_EQ(d.port.Closes, 1);
}

// Nothing is awaited where no port could ever be read: no port chosen, a
// port number that names none, a replay (it does not read the port).
TEST(MainPort, NothingIsAwaitedWithoutAPortToRead) {
    const test::TempDir dir("tempix-port");
    const std::string replay = dir / "replay.mfs";
    test::WriteFile(replay, "252,252,\r\n");
    struct Case {
        std::vector<std::string> params;
        const char* status;
    };
    const Case cases[] = {
        {{"-NoReg"}, "No receiver: Not Selected"},
        {{"-NoReg", "-PSet,21,28,"}, "No receiver: Could not be opened"},
        {{"-NoReg", "-PSet,1,28,", "-ReFile"}, "Replaying "},
    };
    for (const Case& c : cases) {
        Driver d(c.params, true, replay);
        d.port.Missing = {"COM1"};
        d.model.FormCreate();
        EXPECT_FALSE(d.model.PortRetry.Awaited) << c.params.back();
        EXPECT_EQ(d.port.Attempts, c.params.size() > 2 ? 1 : 0) << c.params.back();
        EXPECT_EQ(d.model.ReceiverStatus().rfind(c.status, 0), 0U) << d.model.ReceiverStatus();
    }
}

} // namespace
} // namespace tempix
