// The main window model: start-up, the poll cycle, clock setting and closing.
#include "tempix/core/Main.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/MainDriver.h"
#include "decode/MsfFrame.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "tempix/decode/SQArr.h"
#include "tempix/decode/TimeFkt.h"
#include "tempix/settings/OptChange.h"
#include "tempix/settings/Reg.h"
#include "tempix/view/ShowImag.h"

namespace tempix {
namespace {

using test::Broadcast;
using test::Driver;
using test::OnAir;
using test::SettingLog;
using test::Utc;

TEST(MainStartUp, PortStateDecidesWhetherPollingStarts) {
    struct Case {
        std::vector<std::string> params;
        std::vector<std::string> missing;
        TPortState state;
        bool polling;
        bool awaited; // the poll's timer tries the port again instead
    };
    const Case cases[] = {
        {{"-NoReg"}, {}, TPortState::NotSelected, false, false},
        {{"-NoReg", "-PSet,3,28,"}, {}, TPortState::Open, true, false},
        {{"-NoReg", "-PSet,3,28,"}, {"COM3"}, TPortState::NotOpened, false, true},
        {{"-NoReg", "-PSet,0,28,"}, {}, TPortState::NotOpened, false, false},  // no port 0: not openable
        {{"-NoReg", "-PSet,21,28,"}, {}, TPortState::NotOpened, false, false}, // beyond COM20
    };
    for (const Case& c : cases) {
        Driver d(c.params);
        d.port.Missing = c.missing;
        d.model.FormCreate();
        EXPECT_EQ(d.model.ComRec.State, c.state) << c.params.back();
        EXPECT_EQ(d.model.SecTimer.Enabled, c.polling || c.awaited) << c.params.back();
        EXPECT_EQ(d.model.PortRetry.Awaited, c.awaited) << c.params.back();
        if (c.polling) {
            EXPECT_EQ(d.model.SecTimer.Interval, 3000U);
            EXPECT_EQ(d.port.OpenName, "COM3");
            EXPECT_EQ(d.port.OpenBaud, 28);
            EXPECT_TRUE(d.port.Dtr);
        }
        EXPECT_TRUE(d.model.Systimer.Enabled);
        EXPECT_TRUE(d.model.TipTimer.Enabled);
        EXPECT_FALSE(d.model.MsgTimer.Enabled);
        EXPECT_EQ(d.model.Decoder.Pulse.Level, 28);
        EXPECT_EQ(d.model.Tips.Minutes, 22U);
        EXPECT_EQ(d.model.Tips.PortState, c.state);
    }
}

TEST(MainStartUp, StoredSettingsReplaceTheCommandLineOnlyWhenCompleteAndChecked) {
    // A store without the settings key leaves the command line in force.
    Driver d({"-PSet,2,28,120,"});
    d.model.FormCreate();
    EXPECT_EQ(d.model.ComRec.ComPort, 2);
    EXPECT_TRUE(d.model.ComRec.AllowPopUp);
    EXPECT_TRUE(d.model.MsgTimer.Enabled);
    EXPECT_EQ(d.model.ComRec.PopUpCount, 0);
}

// A check value that does not match is a result the front end can show;
// the core itself says nothing.
TEST(MainStartUp, StoredSettingsWithAWrongCheckValueAreIgnoredAndFlagged) {
    struct Case {
        const char* name;
        std::vector<std::string> params;
        bool save;
        const char* edit; // a value set to 5 by hand, or removed when "-"
        bool mismatch;
        std::int32_t diff; // the allowed difference that comes into force
    };
    const Case cases[] = {
        {"no settings", {}, false, "", false, 120},
        {"intact", {}, true, "", false, 10},
        {"covered value edited", {}, true, "Diff", true, 120},
        {"uncovered value edited", {}, true, "TimeFormat", false, 10},
        {"check value removed", {}, true, "-", false, 120},
        {"not read with -NoReg", {"-NoReg"}, true, "Diff", false, 120},
    };
    for (const Case& c : cases) {
        Driver d(c.params);
        if (c.save) {
            TOptRec rec;
            SetDefaults(rec);
            rec.Diff = 10;
            TColorSet colours;
            InitColors(colours, TPrec1::RecQualColor);
            ASSERT_TRUE(SaveSettings(d.store, rec, colours));
            RegValues& values = d.store.Data.Keys.at("SOFTWARE\\VALDORN\\TEMPIX").Values;
            if (std::string(c.edit) == "-") {
                values.Erase("Tempix");
            } else if (*c.edit != '\0') {
                values.Find(c.edit)->Dword = 5;
            }
        }
        d.model.FormCreate();
        EXPECT_EQ(d.model.StoredCheckMismatch, c.mismatch) << c.name;
        EXPECT_EQ(d.model.ComRec.Diff, c.diff) << c.name;
        EXPECT_TRUE(d.messages.Shown.empty()) << c.name;
    }
}

TEST(MainStartUp, CancelledReplayChoiceClosesThroughTheCloseTimer) {
    Driver d({"-NoReg", "-ReFile"}, false);
    d.model.FormCreate();
    EXPECT_FALSE(d.model.Enabled);
    EXPECT_TRUE(d.model.CloseTimer.Enabled);
    EXPECT_FALSE(d.model.Systimer.Enabled);
    EXPECT_FALSE(d.model.Closed());
    d.model.CloseTimerTimer();
    EXPECT_TRUE(d.model.Closed());
    EXPECT_FALSE(d.model.SecTimer.Enabled);
}

TEST(MainPoll, BytesOfOnePollShareOneTick) {
    Driver d({"-NoReg", "-PSet,1,28,"});
    d.model.FormCreate();
    d.port.Arrive({0xFC, 0xF0});
    d.PollAfter(3000);
    const TPulseState& p = d.model.Decoder.Pulse;
    EXPECT_EQ(p.Stamp0, d.ticks.GetTickCount());
    EXPECT_EQ(p.Stamp1, d.ticks.GetTickCount());
    EXPECT_EQ(p.Count, 2);
    EXPECT_TRUE(d.model.SecTimer.Enabled);
    EXPECT_EQ(d.model.SecTimer.Interval, 300U);
}

// On a live port the robust decoder gets every byte's arrival time and
// locks onto the second grid; without arrival times (as in a replay) it
// stays on the bytes alone.
TEST(MainPoll, TheRobustDecoderGetsTheArrivalTimesOfALivePort) {
    for (const bool stamped : {true, false}) {
        Driver d({"-NoReg", "-PSet,1,28,"});
        TRobustDecoder robust;
        d.model.Robust = &robust;
        d.model.FormCreate();
        const std::int64_t base = 1717236000LL * 1000000000; // 2024-06-01 10:00 UTC
        for (std::int64_t s = 0; s < 60; ++s) {
            const std::uint8_t b = s == 0 ? 0x00 : 0xFC;
            const std::int64_t at = base + s * 1000000000 + 339000000;
            if (stamped) {
                d.port.ArriveAt(b, at);
            } else {
                d.port.Arrive({b});
            }
            d.PollAfter(1000);
        }
        EXPECT_EQ(robust.Grid().Locked(), stamped);
        if (stamped) {
            EXPECT_NEAR(robust.Grid().PhaseMs(), 339.0F, 2.0F);
        }
    }
}

TEST(MainPoll, TimingLevelStepsWithGoodBytesAndDropsWithoutData) {
    Driver d({"-NoReg", "-PSet,1,28,"});
    d.model.FormCreate();
    // Before the first byte Stamp0 is 0: every poll drops the level.
    d.PollAfter(3000);
    d.PollAfter(300);
    EXPECT_EQ(d.model.Decoder.Pulse.Level, 26);
    // One byte a second: once three stamps exist, each good byte raises it.
    for (int i = 0; i < 8; ++i) {
        d.port.Arrive({0xFC});
        d.PollAfter(1000);
    }
    EXPECT_TRUE(d.model.Decoder.Pulse.TimingReady);
    EXPECT_EQ(d.model.Decoder.Pulse.Level, 30); // 26 + 6 good steps, capped at 30
    // 2000 ms without data does not drop yet; the poll after does.
    d.PollAfter(2000);
    EXPECT_EQ(d.model.Decoder.Pulse.Level, 30);
    d.PollAfter(300);
    EXPECT_EQ(d.model.Decoder.Pulse.Level, 29);
}

TEST(MainPoll, NoDataTestSurvivesTickWrap) {
    Driver d({"-NoReg", "-PSet,1,28,"});
    d.ticks.Set(0xFFFFF800U);
    d.model.FormCreate();
    d.port.Arrive({0xFC});
    d.PollAfter(3000); // the tick count wraps past 2^32 here
    EXPECT_LT(d.ticks.GetTickCount(), 0x1000U);
    const std::uint8_t level = d.model.Decoder.Pulse.Level;
    d.PollAfter(300);
    EXPECT_EQ(d.model.Decoder.Pulse.Level, level);
}

TEST(MainPoll, DueSecondsPacesWholeSecondsWithWrapAndTheWholeCount) {
    Driver d({"-NoReg"});
    struct Case {
        std::uint32_t next;
        std::uint32_t now;
        std::uint32_t due;
        std::uint32_t nextAfter;
    };
    const Case cases[] = {
        {10000, 9999, 0, 10000},                    // not yet due
        {10000, 10999, 0, 10000},                   // under a full second
        {10000, 11000, 1, 11000},                   // one value
        {10000, 12500, 2, 12000},                   // a late poll takes two
        {0xFFFFFC18U, 0x000003E8U, 2, 0x000003E8U}, // across the wrap
        {10000, 8000, 0, 10000},                    // a poll before nextTick takes nothing
        {0, 256000, 256, 256000},                   // 256 s of backlog are all due at once
        {0, 257900, 257, 257000},
        {0, 3600500, 3600, 3600000}, // and so is an hour
    };
    for (const Case& c : cases) {
        std::uint32_t next = c.next;
        EXPECT_EQ(d.model.DueSeconds(c.now, next), c.due) << c.now;
        EXPECT_EQ(next, c.nextAfter) << c.now;
    }
}

// The signal on air from the marker of 10:00:00 UTC on Saturday 1 June
// 2024 (British Summer Time) on, one byte a second: the 59 seconds before
// each marker carry the minute that begins there.
// The driver held up for 300 s while the receiver goes on sending: the
// backlog is drained in one poll, its bytes share one tick so no minute of it
// sets the clock, and every later setting is the time on air. A count kept
// in 8 bits would leave 256 bytes queued and set the clock 4 min 16 s wrong.
TEST(MainPoll, ABacklogAtThePortIsDrainedAndNeverSetsTheClockWrong) {
    OnAir run({"-NoReg", "-PSet,1,28,"});
    Driver& d = run.d;
    Broadcast& air = run.air;
    const SettingLog& settings = run.settings;
    auto secondOnAir = [&] {
        run.Second();
        EXPECT_TRUE(d.port.Queue.empty()) << air.Sent;
    };
    for (int i = 0; i < 3 * 60 + 30; ++i) {
        secondOnAir();
    }
    ASSERT_FALSE(settings.Set.empty()) << "reception before the hold-up sets the clock";
    const std::size_t before = settings.Set.size();

    d.port.Arrive(air.Next(300));
    d.PollAfter(300000);
    EXPECT_TRUE(d.port.Queue.empty());
    EXPECT_EQ(settings.Set.size(), before) << "no minute of the backlog sets the clock";

    for (int i = 0; i < 5 * 60; ++i) {
        secondOnAir();
    }
    EXPECT_EQ(settings.Bytes, air.Sent);
    EXPECT_GT(settings.Set.size(), before) << "reception after the hold-up sets the clock again";
    for (const auto& [setTo, onAir] : settings.Set) {
        EXPECT_TRUE(SameMinute(setTo, onAir)) << setTo.Hour << ":" << setTo.Minute << " set while "
                                              << onAir.Hour << ":" << onAir.Minute << " was on air";
    }
}

// A replay whose loop was held up takes every value that fell due and goes
// on at the pace of the recording, instead of staying 256 s behind.
TEST(MainPoll, AHeldUpReplayCatchesUp) {
    test::TempDir dir("tempix-main");
    const std::string path = dir / "replay.log";
    std::string text;
    for (int i = 0; i < 1000; ++i) {
        text += "252,";
        if (i % 20 == 19) {
            text += "\r\n";
        }
    }
    test::WriteFile(path, text);
    Broadcast air; // only for the event recorder
    SettingLog taken(air);
    Driver d({"-NoReg", "-ReFile"}, true, path);
    d.model.Events = &taken;
    d.model.FormCreate();
    ASSERT_TRUE(d.model.ComRec.Replay.Active);
    d.PollAfter(3000);
    d.PollAfter(1000);
    EXPECT_EQ(taken.Bytes, 1U);
    d.PollAfter(300000);
    EXPECT_EQ(taken.Bytes, 301U);
    // Back at one value a second, and nothing left over from the hold-up.
    d.PollAfter(300);
    EXPECT_EQ(taken.Bytes, 301U);
    d.PollAfter(700);
    EXPECT_EQ(taken.Bytes, 302U);
    EXPECT_LE(TickDiff(d.ticks.GetTickCount(), d.model.ComRec.Replay.NextTick), 999);
}

// Once one-sync has armed the close, the poll runs no more: the bytes that
// come in the second before the close are not read, decoded or logged.
TEST(MainClock, OneSyncStopsPollingAtTheGoodSetting) {
    OnAir run({"-NoReg", "-PSet,1,28,0,,1,1"});
    Driver& d = run.d;
    const SettingLog& settings = run.settings;
    for (int i = 0; i < 4 * 60 && settings.Set.empty(); ++i) {
        run.Second();
    }
    ASSERT_EQ(settings.Set.size(), 1U);
    EXPECT_TRUE(d.model.CloseTimer.Enabled);
    EXPECT_FALSE(d.model.SecTimer.Enabled);
    const std::uint32_t taken = settings.Bytes;
    d.port.Arrive({run.air.Next()});
    // Nothing polls until the close; the program then closes.
    EXPECT_FALSE(d.model.SecTimer.Enabled);
    d.model.CloseTimerTimer();
    EXPECT_TRUE(d.model.Closed());
    EXPECT_EQ(settings.Bytes, taken);
    EXPECT_EQ(d.port.Queue.size(), 1U);
}

// Puts a decoded minute in the previous slot, as the marker of a perfect
// minute that follows another leaves it.
void PrepareFollowingMinute(Driver& d, const SYSTEMTIME& received) {
    d.model.Decoder.Previous.Follows = true;
    d.model.Decoder.Previous.Quality = 43;
    d.model.Decoder.Previous.UtcTime = received;
}

TEST(MainClock, DifferenceGuardAllowsExactlyDiffMinutes) {
    struct Case {
        std::int32_t offsetMinutes; // system clock minus received time
        bool allowDiff;
        bool set;
    };
    const Case cases[] = {
        {120, true, true},   {121, true, false}, {-120, true, true},
        {-121, true, false}, {0, true, true},    {100000, false, true},
    };
    for (const Case& c : cases) {
        Driver d({"-NoReg"});
        d.model.FormCreate();
        d.model.ComRec.AllowDiff = c.allowDiff;
        d.model.ComRec.PopUpCount = 9;
        const SYSTEMTIME received = Utc(2024, 6, 1, 10, 30);
        d.clock.SetSystemTime(EpochMsToUtc(UtcToEpochMs(received) + std::int64_t{c.offsetMinutes} * 60000));
        const int setsBefore = d.clock.SetCount();
        PrepareFollowingMinute(d, received);
        d.model.Tips.Minutes = 5;
        d.model.CheckSetClock();
        EXPECT_EQ(d.clock.SetCount() > setsBefore, c.set) << c.offsetMinutes;
        EXPECT_EQ(d.model.Decoder.Previous.DiffTooHigh, !c.set) << c.offsetMinutes;
        EXPECT_EQ(d.model.Tips.DiffTooHigh, !c.set) << c.offsetMinutes;
        EXPECT_FALSE(d.model.Tips.SetFailed);
        if (c.set) {
            EXPECT_TRUE(SameMinute(d.clock.GetSystemTime(), received));
            EXPECT_EQ(d.model.Tips.Minutes, 0U);
            EXPECT_EQ(d.model.ComRec.PopUpCount, 0);
            EXPECT_EQ(d.model.Label6.FontColor, d.model.Colors.TextColor);
        } else {
            EXPECT_EQ(d.model.Tips.Minutes, 5U);
            EXPECT_EQ(d.model.ComRec.PopUpCount, 9);
            EXPECT_EQ(d.model.Label6.FontColor, d.model.Colors.ErrColor);
        }
        EXPECT_FALSE(d.model.CloseTimer.Enabled);
    }
}

TEST(MainClock, DifferenceAcrossAYearEndCountsWholeMinutes) {
    Driver d({"-NoReg"});
    d.model.FormCreate();
    d.model.ComRec.Diff = 10;
    d.clock.SetSystemTime(Utc(2023, 12, 31, 23, 55));
    PrepareFollowingMinute(d, Utc(2024, 1, 1, 0, 5));
    d.model.CheckSetClock();
    EXPECT_FALSE(d.model.Tips.DiffTooHigh);
    EXPECT_TRUE(SameMinute(d.clock.GetSystemTime(), Utc(2024, 1, 1, 0, 5)));
}

TEST(MainClock, RefusedSettingTriesTwiceAndKeepsRunning) {
    Driver d({"-NoReg", "-PSet,1,28,0,,1,1"});
    d.model.FormCreate();
    ASSERT_TRUE(d.model.ComRec.OneSync);
    d.clock.SetRefuse(true);
    const int before = d.clock.SetCount();
    PrepareFollowingMinute(d, Utc(2024, 6, 1, 10, 1));
    d.model.CheckSetClock();
    EXPECT_EQ(d.clock.SetCount() - before, 2);
    EXPECT_TRUE(d.model.Tips.SetFailed);
    EXPECT_FALSE(d.model.Decoder.Previous.DiffTooHigh);
    EXPECT_EQ(d.model.ComRec.PopUpCount, 0);
    EXPECT_FALSE(d.model.CloseTimer.Enabled); // one-sync waits for a good setting
    EXPECT_TRUE(d.model.Systimer.Enabled);

    // The next following minute tries again, and this time it takes.
    d.clock.SetRefuse(false);
    PrepareFollowingMinute(d, Utc(2024, 6, 1, 10, 2));
    d.model.CheckSetClock();
    EXPECT_FALSE(d.model.Tips.SetFailed);
    EXPECT_TRUE(d.model.CloseTimer.Enabled);
    EXPECT_FALSE(d.model.SecTimer.Enabled);
    EXPECT_FALSE(d.model.Systimer.Enabled);
}

TEST(MainClock, OneSyncDoesNotCloseWhileTheWindowIsDisabled) {
    Driver d({"-NoReg", "-PSet,1,28,0,,1,1"});
    d.model.FormCreate();
    d.model.Enabled = false; // the preferences dialog is open
    PrepareFollowingMinute(d, Utc(2024, 6, 1, 10, 1));
    d.model.CheckSetClock();
    EXPECT_EQ(d.clock.SetCount(), 1);
    EXPECT_FALSE(d.model.CloseTimer.Enabled);
    d.model.Enabled = true;
    PrepareFollowingMinute(d, Utc(2024, 6, 1, 10, 2));
    d.model.CheckSetClock();
    EXPECT_EQ(d.clock.SetCount(), 2);
    EXPECT_TRUE(d.model.CloseTimer.Enabled);
}

TEST(MainClock, PollClearsFollowsSoAMinuteSetsTheClockOnce) {
    Driver d({"-NoReg", "-PSet,1,28,"});
    d.model.FormCreate();
    PrepareFollowingMinute(d, Utc(2024, 6, 1, 10, 1));
    d.port.Arrive({0xFC, 0xFC});
    d.PollAfter(3000);
    EXPECT_EQ(d.clock.SetCount(), 1);
    EXPECT_FALSE(d.model.Decoder.Previous.Follows);
}

TEST(MainPoll, MarkerPushesQualityAndCountsMinutes) {
    Driver d({"-NoReg", "-PSet,1,28,"});
    d.model.FormCreate();
    d.port.Arrive({0x00});
    d.PollAfter(3000);
    // The minute closed after one pulse has quality 0, stored as 1.
    EXPECT_EQ(QualityAt(d.model.History, 1), 1);
    EXPECT_EQ(d.model.Tips.Minutes, 23U);
}

TEST(MainLog, SessionLogEndsWithTheClosingBlock) {
    test::TempDir dir("tempix-main");
    const std::string log = dir / "session.log";
    Driver d({"-NoReg", "-PSet,1,28,0," + log + ","});
    d.model.FormCreate();
    ASSERT_TRUE(d.model.ComRec.Log.Active);
    d.port.Arrive({0xFC, 0xF0});
    d.PollAfter(3000);
    d.model.Close();
    const std::string text = test::ReadFile(log);
    EXPECT_NE(text.find("* ~~~ Settings !!! ~~~\r\n"), std::string::npos);
    EXPECT_NE(text.find("252,240,\r\n"), std::string::npos);
    const std::string end = "* -------------------------------\r\n* --- Programm has closed !---\r\n"
                            "* -------------------------------\r\n";
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

TEST(MainLog, FailingLogIsReportedOnceSwitchedOffAndPollingGoesOn) {
    Driver d({"-NoReg", "-PSet,1,28,0,/dev/full,"});
    d.model.FormCreate(); // the start banner already fails on a full device
    EXPECT_FALSE(d.model.ComRec.Log.Active);
    ASSERT_EQ(d.messages.Shown.size(), 1U);
    EXPECT_NE(d.messages.Shown[0].find("/dev/full"), std::string::npos);
    d.port.Arrive({0xFC});
    d.PollAfter(3000);
    EXPECT_TRUE(d.model.SecTimer.Enabled);
    EXPECT_EQ(d.model.Decoder.Pulse.Count, 1);
    d.model.Close();
    EXPECT_EQ(d.messages.Shown.size(), 1U);
}

// A log that cannot be created is said once in LogProblems, for a front
// end without windows; no message box comes, as before.
TEST(MainLog, ALogThatCannotBeCreatedIsNotedWithItsReason) {
    test::TempDir dir("tempix-main");
    const std::string settings = dir / "settings.reg";
    test::WriteFile(settings, "REGEDIT4\r\n");
    struct Case {
        std::string log;
        std::string said; // empty: nothing to say
    };
    const Case cases[] = {
        {dir / "no-dir/x.log", "The log file \"" + dir / "no-dir/x.log" +
                                   "\" could not be created: No such file or directory. Logging is off."},
        {settings, "The log file \"" + settings + "\" is the settings file \"" + settings +
                       "\": it is left as it is, and logging is off."},
        {"", ""},
        {dir / "fine.log", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        Driver d({"-NoReg", "-PSet,1,28,0," + c.log + ","});
        d.model.KeptFiles.push_back({"settings file", settings});
        d.model.FormCreate();
        EXPECT_EQ(d.model.ComRec.Log.Active, c.log == dir / "fine.log");
        EXPECT_EQ(d.model.LogProblems,
                  c.said.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.said});
        EXPECT_TRUE(d.messages.Shown.empty());
        EXPECT_EQ(test::ReadFile(settings), "REGEDIT4\r\n");
        d.model.Close();
    }
}

// The replay file chosen in the dialog (after the command line was
// scanned) is kept from the log too: stored settings that name it as the
// log are refused, and the recording replays whole.
TEST(MainLog, TheChosenReplayFileIsNeverTheLog) {
    test::TempDir dir("tempix-main");
    const std::string recording = dir / "rec.mfs";
    test::WriteFile(recording, "1,2,\r\n");
    Driver d({"-ReFile"}, true, recording);
    TOptRec stored;
    SetDefaults(stored);
    stored.Log.Active = true;
    stored.Log.FileName = recording;
    TColorSet colors;
    InitColors(colors, TPrec1::RecQualColor);
    ASSERT_TRUE(SaveSettings(d.store, stored, colors));
    d.model.FormCreate();
    EXPECT_FALSE(d.model.ComRec.Log.Active);
    EXPECT_EQ(d.model.LogProblems,
              std::vector<std::string>{"The log file \"" + recording + "\" is the replay file \"" +
                                       recording + "\": it is left as it is, and logging is off."});
    EXPECT_EQ(test::ReadFile(recording), "1,2,\r\n");
    EXPECT_EQ(d.model.Replay.NextReplayByte(d.model.ComRec.Replay), 1);
    EXPECT_EQ(d.model.Replay.NextReplayByte(d.model.ComRec.Replay), 2);
    d.model.Close();
}

TEST(MainClose, CloseRunsOnceAndClosesThePort) {
    Driver d({"-NoReg", "-PSet,1,28,"});
    d.model.FormCreate();
    d.model.Close();
    d.model.Close();
    EXPECT_TRUE(d.model.Closed());
    EXPECT_EQ(d.port.Closes, 1);
    EXPECT_FALSE(d.model.SecTimer.Enabled);
    EXPECT_FALSE(d.model.Systimer.Enabled);
}

} // namespace
} // namespace tempix
