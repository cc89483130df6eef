// A recorded hour replayed through the main window model: the window it leaves behind.
#include <gtest/gtest.h>

#include <string>

#include <signal.h>
#include <unistd.h>

#include "core/MainDriver.h"
#include "platform/LondonTime.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "tempix/decode/SQArr.h"
#include "tempix/view/RasterCanvas.h"

namespace tempix {
namespace {

using test::Driver;

constexpr TColor Text = RGBColour(0, 0, 0);
constexpr TColor State = RGBColour(0, 0, 180);

// Replays the file on the model's own timers, a tick every 100 ms: the
// system time every tick, a poll every 300 ms, the hints every 10500 ms,
// until the file is used up.
void Replay(Driver& d) {
    d.model.FormCreate();
    ASSERT_TRUE(d.model.SecTimer.Enabled);
    std::uint32_t sincePoll = 0;
    std::uint32_t sinceTips = 0;
    for (int tick = 0; tick < 300000 && !d.model.ReplayDone(); ++tick) {
        d.ticks.Advance(100);
        sincePoll += 100;
        sinceTips += 100;
        d.model.SystimerTimer();
        if (sincePoll >= d.model.SecTimer.Interval) {
            sincePoll = 0;
            d.model.SecTimerTimer();
        }
        if (sinceTips >= d.model.TipTimer.Interval) {
            sinceTips = 0;
            d.model.TipTimerTimer();
        }
    }
    ASSERT_TRUE(d.model.ReplayDone());
}

TEST(MainReplay, CleanHourLeavesTheWindowItShows) {
    std::string error;
    ASSERT_TRUE(UseLondonZone(error)) << error;
    // Replay reads the file while the port is open, as with the receiver attached.
    Driver d({"-NoReg", "-PSet,2,28,", "-ReFile"}, true, TEMPIX_SOURCE_DIR "/samples/clean-2024-06-01.mfs");
    Replay(d);
    d.model.Render();
    const TPrec1& m = d.model;
    struct Shown {
        const char* name;
        std::string text;
        TColor color;
        std::string wanted;
        TColor wantedColor;
    };
    const Shown shown[] = {
        {"Edit1", m.Edit1.Text, m.Edit1.FontColor, "11:00:00", Text},
        {"Edit2", m.Edit2.Text, m.Edit2.FontColor, "01/06/24", Text},
        {"Edit4", m.Edit4.Text, m.Edit4.FontColor, "12:00:00", Text},
        {"Edit5", m.Edit5.Text, m.Edit5.FontColor, "01/06/24", Text},
        {"Edit6", m.Edit6.Text, m.Edit6.FontColor, "GMT", Text},
        {"Edit7", m.Edit7.Text, m.Edit7.FontColor, "11:59", Text},
        {"Edit8", m.Edit8.Text, m.Edit8.FontColor, "01/06/24", Text},
        {"Edit9", m.Edit9.Text, m.Edit9.FontColor, "BST", Text},
        {"Label6", m.Label6.Caption, m.Label6.FontColor, "Last received Time :", Text},
        {"Label11", m.Label11.Caption, m.Label11.FontColor, "COM2", State},
        {"Label9", m.Label9.Caption, m.Label9.FontColor, "Program is permanently active", Text},
        {"Label15", m.Label15.Caption, m.Label15.FontColor, "0", State},
        {"Label17", m.Label17.Caption, m.Label17.FontColor, "98 %", Text},
        {"Label21", m.Label21.Caption, m.Label21.FontColor, "Normal", State},
        {"Label2", m.Label2.Caption, m.Label2.FontColor, " ########", Text},
        {"Label4", m.Label4.Caption, m.Label4.FontColor, "0 ms", Text},
        {"ILab1", m.ILab1.Caption, m.ILab1.FontColor, "Signal quality is good.", Text},
        {"ILab2", m.ILab2.Caption, m.ILab2.FontColor, "Time has been received.", Text},
        {"ILab3", m.ILab3.Caption, m.ILab3.FontColor, "", Text},
        {"F1Lab", m.F1Lab.Caption, m.F1Lab.FontColor, "F1", Text},
        {"PressLab", m.PressLab.Caption, m.PressLab.FontColor, "Press for further information", Text},
        {"Label19", m.Label19.Caption, m.Label19.FontColor, "v1.0.1", State},
    };
    for (const Shown& s : shown) {
        EXPECT_EQ(s.text, s.wanted) << s.name;
        EXPECT_EQ(s.color, s.wantedColor) << s.name;
    }
    // The first minute of the file is partial; the 59 after it are perfect
    // and fill the history up to its newest bar.
    EXPECT_EQ(QualityAt(m.History, 60), 1);
    EXPECT_EQ(QualityAt(m.History, 1), 43);
    const auto& history = dynamic_cast<const TRasterCanvas&>(*m.Image1.Canvas);
    EXPECT_EQ(history.Pixel(302, 5), QualityColor(43));
    EXPECT_EQ(history.Pixel(7, 90), QualityColor(1));
    EXPECT_EQ(history.Pixel(7, 89), QualityColor(1));
    EXPECT_EQ(history.Pixel(7, 88), WindowColor) << "a bar of 1 is two pixels high";
    // The last minute that set the clock: 10:59 UTC on Saturday, 1 June 2024.
    EXPECT_EQ(d.clock.LastSet(), test::MakeTime(2024, 6, 1, 10, 59, 0, 150, 6));
}

// A termination signal that comes while the replay waits for more of its
// file: the poll takes no byte for the seconds it could not read, so the
// decoder and the log get only what the file gave, and the driver closes
// with the log's closing block after the last real value.
TEST(MainReplay, AReadThatGivesWayToASignalTakesNoByte) {
    test::TempDir dir("tempix-replay-signal");
    const std::string log = dir / "run.log";
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], "7,8,\r\n", 6), 6);
    Driver d({"-NoReg", "-PSet,2,28,0," + log + ",", "-ReFile"}, true,
             "/proc/self/fd/" + std::to_string(fds[0]));
    d.model.FormCreate();
    ASSERT_TRUE(d.model.ComRec.Log.Active);
    d.PollAfter(3000);
    d.PollAfter(2000); // two values due: all the file has given so far
    EXPECT_EQ(d.model.Decoder.Pulse.RxByte, 8);
    EXPECT_FALSE(d.model.Replay.Interrupted());

    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigset_t old;
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &term, &old), 0);
    ::kill(::getpid(), SIGTERM);
    const std::uint32_t stamp = d.model.Decoder.Pulse.Stamp0;
    d.PollAfter(2000); // two more due, and the pipe has nothing yet
    EXPECT_TRUE(d.model.Replay.Interrupted());
    EXPECT_EQ(d.model.Decoder.Pulse.RxByte, 8);
    EXPECT_EQ(d.model.Decoder.Pulse.Stamp0, stamp) << "a byte was decoded";
    d.model.Close();
    const timespec zero{};
    EXPECT_EQ(::sigtimedwait(&term, nullptr, &zero), SIGTERM);
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ::close(fds[1]);
    ::close(fds[0]);

    const std::string written = test::ReadFile(log);
    const std::string closing =
        "\r\n7,8,\r\n* \r\n* -------------------------------\r\n* --- Programm has closed !---\r\n";
    EXPECT_NE(written.find(closing), std::string::npos) << written;
}

} // namespace
} // namespace tempix
