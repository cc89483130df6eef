// Tests of the log records: a whole short session byte for byte, and each record's cases.
#include "tempix/log/HdlWrit.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "LogTestUtil.h"
#include "platform/EInOutError.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace tempix {
namespace {

using test::Time;

// A summer afternoon: UTC one hour behind local time.
test::FixedClock SummerClock() {
    return test::FixedClock(Time(2024, 6, 21, 13, 5, 10), Time(2024, 6, 21, 14, 5, 10), "GMT");
}

// The live settings as the defaults leave them, with the port open.
TOptRec LiveSettings() {
    TOptRec rec;
    rec.State = TPortState::Open;
    rec.ComPort = 1;
    rec.Baud = 28;
    rec.Log.Line.RowCount = 1;
    rec.Log.Line.Prefix = "* ";
    rec.Log.Line.Separator = ",";
    rec.AllowDiff = true;
    rec.Diff = 120;
    rec.NormCheck = true;
    rec.Version = "v1.0.1";
    return rec;
}

TMinuteRec PerfectMinute(SYSTEMTIME local, bool follows, bool summer) {
    TMinuteRec m;
    m.FullMinute = true;
    m.TimingOk = true;
    m.MarkerInterval = 60000;
    m.Quality = 43;
    m.Follows = follows;
    m.LocalTime = local;
    m.Summer = summer;
    return m;
}

// A log file in a scratch folder, opened the way the settings open it.
class LogFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = dir_.File("tempix.log");
        live_ = LiveSettings();
        live_.Log.FileName = path_;
        ASSERT_TRUE(TextCreate(live_.Log.LogFile, path_));
        live_.Log.Active = true;
    }
    void TearDown() override {
        if (live_.Log.Active) {
            TextClose(live_.Log.LogFile);
        }
    }
    std::string Content() const { return test::ReadFile(path_); }

    void Sample(std::uint8_t value) {
        decoder_.Pulse.Marker = false;
        decoder_.Pulse.RxByte = value;
        LogSample(decoder_, live_.Log);
    }
    void Marker(std::uint8_t value, const TMinuteRec& closed) {
        decoder_.Previous = closed;
        decoder_.Pulse.Marker = true;
        decoder_.Pulse.RxByte = value;
        LogSample(decoder_, live_.Log);
    }

    test::TempDir dir_{"tempix-log"};
    std::string path_;
    TOptRec live_;
    TDecoderState decoder_;
};

TEST_F(LogFileTest, ShortSessionMatchesTheRecordedLog) {
    test::FixedClock clock = SummerClock();
    live_.AllowPopUp = true;
    live_.MsgPopUp = 360;

    LogStart(live_.Log, clock);
    LogSettings(live_);
    for (std::uint8_t v : std::initializer_list<std::uint8_t>{255, 254, 252}) {
        Sample(v);
    }
    Marker(0, PerfectMinute(Time(2024, 6, 21, 14, 6), false, true));
    const std::uint8_t minute[] = {252, 248, 252, 252, 248, 252, 252, 252, 248, 248, 252,
                                   252, 248, 252, 252, 252, 248, 252, 252, 248, 252};
    for (std::uint8_t v : minute) {
        Sample(v);
    }
    Marker(0, PerfectMinute(Time(2024, 6, 21, 14, 7), true, true));
    Sample(252);
    TMinuteRec broken = PerfectMinute(Time(2024, 6, 21, 14, 8), false, true);
    broken.FullMinute = false;
    Marker(0, broken);
    Sample(255);
    LogClosed(live_.Log);
    TextClose(live_.Log.LogFile);
    live_.Log.Active = false;

    const std::string expected = test::ReadFile(TEMPIX_SOURCE_DIR "/tests/log/data/short-session.log");
    ASSERT_FALSE(expected.empty()) << "golden file missing";
    EXPECT_EQ(Content(), expected);
}

TEST_F(LogFileTest, AByteWithoutMarkerWritesOneValueOnly) {
    live_.Log.Line.LineClosed = true;
    Sample(17);
    EXPECT_EQ(Content(), "17,");
    EXPECT_FALSE(live_.Log.Line.TextMode);
    EXPECT_EQ(live_.Log.Line.Value, 17);
}

TEST_F(LogFileTest, TheMarkerByteOpensTheRowAfterTheReport) {
    // Sixty pulses of one minute: the marker's own value leads three full rows.
    live_.Log.Line.LineClosed = true;
    Marker(0, PerfectMinute(Time(2024, 12, 21, 14, 5), false, false));
    for (int i = 0; i < 59; ++i) {
        Sample(252);
    }
    std::string row;
    for (int i = 0; i < 20; ++i) {
        row += "252,";
    }
    EXPECT_EQ(Content(), "* Startbit found ! \r\n"
                         "* Received 1 correct Minute. Looking for the next one\r\n"
                         "* Time of this minute is : 14:05, 21/12/2024GMT+0\r\n"
                         "0," +
                             row.substr(4) + "\r\n" + row + "\r\n" + row);
    EXPECT_EQ(live_.Log.Line.RowCount, 21);
}

TEST_F(LogFileTest, AnOptionChangeEndsTheOpenRowBeforeItsBanner) {
    test::FixedClock clock(Time(2024, 12, 21, 14, 5), Time(2024, 12, 21, 14, 5), "GMT");
    live_.Log.Line.LineClosed = true;
    Sample(1);
    Sample(2);
    live_.State = TPortState::EveryPortInUse;
    live_.AllowDiff = false;
    live_.NormCheck = false;
    LogOptionChanged(live_, clock);
    const std::string stars = "*  " + std::string(46, '*') + "\r\n";
    const std::string tildes = "* " + std::string(46, '~') + "\r\n";
    EXPECT_EQ(Content(), "1,2,\r\n" + stars + "*  Option has changed !!!\r\n" + stars +
                             "*  - Starttime(GMT - Greenwich Mean Time) : 14:05, 21/12/2024\r\n"
                             "*  - Starttime(local Time)                : 14:05, 21/12/2024\r\n"
                             "*  - running Timezone                     : GMT\r\n" +
                             stars + "* \r\n" + tildes + "* ~~~ Settings !!! ~~~\r\n" + tildes +
                             "* Status : 3 - Every Port in Use\r\n"
                             "* PopUp Window off . \r\n"
                             "* Systemtimedifference not allowed . \r\n"
                             "* CheckLevel is high . \r\n" +
                             tildes + "* \r\n");
}

// The lines of the settings block between its opening and closing tildes.
std::vector<std::string> SettingsLines(const std::string& content) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < content.size()) {
        const std::size_t end = content.find("\r\n", pos);
        lines.push_back(content.substr(pos, end - pos));
        pos = end + 2;
    }
    // Three opening lines, then the closing tildes and the empty line.
    return std::vector<std::string>(lines.begin() + 3, lines.end() - 2);
}

TEST(LogSettings, LinesForEachSetting) {
    struct Case {
        const char* name;
        void (*change)(TOptRec&);
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"port open",
         [](TOptRec&) {},
         {"* Version  : v1.0.1", "* Status   : 1", "* Port     : COM1", "* Baudrate : 28",
          "* PopUp Window off . ", "* Allowed time difference : 120 min.", "* Normal Checklevel . "}},
        {"no port selected",
         [](TOptRec& r) { r.State = TPortState::NotSelected; },
         {"* Status : 2 - Not Selected", "* PopUp Window off . ", "* Allowed time difference : 120 min.",
          "* Normal Checklevel . "}},
        {"every port in use",
         [](TOptRec& r) { r.State = TPortState::EveryPortInUse; },
         {"* Status : 3 - Every Port in Use", "* PopUp Window off . ", "* Allowed time difference : 120 min.",
          "* Normal Checklevel . "}},
        {"port failed",
         [](TOptRec& r) { r.State = TPortState::NotOpened; },
         {"* Status : 4 - Could not be opened", "* PopUp Window off . ",
          "* Allowed time difference : 120 min.", "* Normal Checklevel . "}},
        {"everything switched",
         [](TOptRec& r) {
             r.ComPort = 20;
             r.Baud = 9600;
             r.AllowPopUp = true;
             r.MsgPopUp = 1440;
             r.Replay.Active = true;
             r.OneSync = true;
             r.AllowDiff = false;
             r.Diff = 30;
             r.NormCheck = false;
         },
         {"* Version  : v1.0.1", "* Status   : 1", "* Port     : COM20", "* Baudrate : 9600",
          "* PopUp Window after : 1440", "* Read from File !!! ", "* Onesync activated . ",
          "* Systemtimedifference not allowed . ", "* CheckLevel is high . "}},
        // State 1 with no valid port number must not read outside the table.
        {"port number out of range",
         [](TOptRec& r) { r.ComPort = 21; },
         {"* Version  : v1.0.1", "* Status   : 1", "* Port     : ", "* Baudrate : 28",
          "* PopUp Window off . ", "* Allowed time difference : 120 min.", "* Normal Checklevel . "}},
        {"the guard's own limit",
         [](TOptRec& r) { r.Diff = 10; },
         {"* Version  : v1.0.1", "* Status   : 1", "* Port     : COM1", "* Baudrate : 28",
          "* PopUp Window off . ", "* Allowed time difference : 10 min.", "* Normal Checklevel . "}},
    };
    test::TempDir dir("tempix-log");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("settings.log");
        TOptRec live = LiveSettings();
        c.change(live);
        ASSERT_TRUE(TextCreate(live.Log.LogFile, path));
        live.Log.Active = true;
        live.Log.Line.LineClosed = true;
        LogSettings(live);
        TextClose(live.Log.LogFile);
        const std::string content = test::ReadFile(path);
        EXPECT_EQ(content.substr(0, 2), "* ");
        EXPECT_EQ(SettingsLines(content), c.lines);
    }
}

TEST(MinuteReport, FirstFaultDecides) {
    struct Case {
        const char* name;
        void (*change)(TMinuteRec&);
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"too few pulses, whatever else",
         [](TMinuteRec& m) {
             m.FullMinute = false;
             m.TimingOk = false;
             m.Quality = 0;
         },
         {"Startbit found ! ", "Signaldisturbance ! Did not received 60 Bits"}},
        {"marker interval too long",
         [](TMinuteRec& m) {
             m.TimingOk = false;
             m.MarkerInterval = 61000;
         },
         {"Startbit found ! ", "Signaldisturbance ! Time between last startbit are not 60 s",
          "TimeDifferenz : 61000"}},
        {"marker interval negative",
         [](TMinuteRec& m) {
             m.TimingOk = false;
             m.MarkerInterval = -5;
         },
         {"Startbit found ! ", "Signaldisturbance ! Time between last startbit are not 60 s",
          "TimeDifferenz : -5"}},
        {"three wrong bits",
         [](TMinuteRec& m) { m.Quality = 40; },
         {"Startbit found ! ", "Signal contain wrong received Bits", "Number of wrong Bits : 3"}},
        {"no good bit",
         [](TMinuteRec& m) { m.Quality = 0; },
         {"Startbit found ! ", "Signal contain wrong received Bits", "Number of wrong Bits : 43"}},
        {"first good minute in winter",
         [](TMinuteRec&) {},
         {"Startbit found ! ", "Received 1 correct Minute. Looking for the next one",
          "Time of this minute is : 14:05, 21/12/2024GMT+0"}},
        {"second good minute in summer",
         [](TMinuteRec& m) {
             m.Follows = true;
             m.Summer = true;
         },
         {"Startbit found ! ", "Two Times are following !", "Received Time is14:05, 21/12/2024GMT+1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMinuteRec m = PerfectMinute(Time(2024, 12, 21, 14, 5, 0), false, false);
        c.change(m);
        EXPECT_EQ(MinuteReport(m), c.lines);
    }
}

TEST_F(LogFileTest, ClosingBanners) {
    live_.Log.Line.LineClosed = true;
    Sample(3);
    LogFileChanged(live_.Log);
    LogClosed(live_.Log);
    const std::string d45 = std::string(45, '-');
    const std::string d31 = std::string(31, '-');
    EXPECT_EQ(Content(), "3,\r\n* " + d45 +
                             "\r\n"
                             "* --- Logfile  option has changed !         ---\r\n"
                             "* --- Program will be closed.               ---\r\n"
                             "* " +
                             d45 + "\r\n* \r\n* " + d31 +
                             "\r\n"
                             "* --- Programm has closed !---\r\n"
                             "* " +
                             d31 + "\r\n");
}

TEST_F(LogFileTest, WithTheLogOffNothingIsWrittenOrRead) {
    live_.Log.Active = false;
    test::FixedClock clock = SummerClock();
    live_.Log.Line.Value = 42;
    live_.Log.Line.TextMode = true;
    const TLogTyp before = live_.Log.Line;

    LogStart(live_.Log, clock);
    LogSettings(live_);
    LogOptionChanged(live_, clock);
    Sample(7);
    Marker(0, PerfectMinute(Time(2024, 6, 21, 14, 6), true, true));
    LogFileChanged(live_.Log);
    LogClosed(live_.Log);

    EXPECT_EQ(Content(), "");
    EXPECT_EQ(clock.reads, 0);
    EXPECT_EQ(live_.Log.Line.Value, before.Value);
    EXPECT_EQ(live_.Log.Line.TextMode, before.TextMode);
    EXPECT_EQ(live_.Log.Line.RowCount, before.RowCount);
    EXPECT_EQ(live_.Log.Line.LineClosed, before.LineClosed);
    TextClose(live_.Log.LogFile);
}

TEST(LogRecords, AFailingWriteTravelsToTheCallerAndTheLogStaysOn) {
    TOptRec live = LiveSettings();
    ASSERT_TRUE(TextCreate(live.Log.LogFile, "/dev/full"));
    live.Log.Active = true;
    test::FixedClock clock = SummerClock();
    TDecoderState decoder;
    decoder.Pulse.RxByte = 5;
    EXPECT_THROW(LogStart(live.Log, clock), EInOutError);
    EXPECT_THROW(LogSettings(live), EInOutError);
    EXPECT_THROW(LogSample(decoder, live.Log), EInOutError);
    EXPECT_THROW(LogClosed(live.Log), EInOutError);
    EXPECT_TRUE(live.Log.Active);
    TextClose(live.Log.LogFile);
}

} // namespace
} // namespace tempix
