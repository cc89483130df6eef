// The main window's status display: which control shows what, in which words and colours.
#include <gtest/gtest.h>

#include <vector>

#include "core/MainDriver.h"
#include "platform/LondonTime.h"
#include "tempix/decode/SQArr.h"
#include "tempix/view/RasterCanvas.h"

namespace tempix {
namespace {

using test::CountingView;
using test::Driver;
using test::MakeTime;
using test::Utc;

// The three colours are spelled out as literal values instead of being read from the model's
// Colors, so a change to the model's default colours fails these tests rather than passing
// unnoticed.
constexpr TColor Text = RGBColour(0, 0, 0);
constexpr TColor State = RGBColour(0, 0, 180);
constexpr TColor Err = RGBColour(180, 0, 0);

// The cast is to a reference, so a canvas of another type throws std::bad_cast and fails the test
// at once. The result refers to the image's own canvas and is usable only while that canvas lives.
const TRasterCanvas& Raster(const TImage& image) {
    return dynamic_cast<const TRasterCanvas&>(*image.Canvas);
}

// The error count is 43 minus the newest quality: 34 gives 9 in the error colour, 35 gives 8 in
// the state colour. The average is taken over the recorded minutes alone, as a share of 43, so a
// single 34 reads 79 % however empty the rest of the history is.
TEST(MainStatus, QualityShowsErrorsOfTheNewestMinuteAndTheRoundedAverage) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> qualities; // oldest first, the newest last
        const char* errors;
        TColor errorsColor;
        const char* average;
        TColor averageColor;
    };
    // The averages work out as follows: 43+40+1+1+1 = 86 over 5 minutes is 17.2, exactly 40 % of
    // 43 and still in the text colour; 169 over 10 is 16.9, or 39.3 %, and turns to the error
    // colour. The two ties are 43 over 8 minutes (12.5 %) and 129 over 8 (37.5 %), which go to the
    // even neighbours 12 and 38.
    const Case cases[] = {
        {"empty history", {}, "43", Err, "0 %", Err},
        {"newest 34", {34}, "9", Err, "79 %", Text},
        {"newest 35", {35}, "8", State, "81 %", Text},
        {"perfect", {43, 43}, "0", State, "100 %", Text},
        {"average 17.2 is 40 %", {43, 40, 1, 1, 1}, "42", Err, "40 %", Text},
        {"average 16.9 is 39.3 %", {43, 43, 43, 34, 1, 1, 1, 1, 1, 1}, "42", Err, "39 %", Err},
        {"12.5 % rounds to the even 12", {36, 1, 1, 1, 1, 1, 1, 1}, "42", Err, "12 %", Err},
        {"37.5 % rounds to the even 38", {43, 43, 36, 1, 1, 1, 1, 3}, "40", Err, "38 %", Err},
    };
    for (const Case& c : cases) {
        Driver d({"-NoReg"});
        d.model.FormCreate();
        // Pushing in list order makes the last element the newest entry, the one the error count
        // is taken from.
        for (const std::uint8_t q : c.qualities) {
            PushQuality(d.model.History, q);
        }
        // No Render follows: ShowQuality writes both labels itself, from the history as it stands
        // at the call.
        d.model.ShowQuality();
        EXPECT_EQ(d.model.Label15.Caption, c.errors) << c.what;
        EXPECT_EQ(d.model.Label15.FontColor, c.errorsColor) << c.what;
        EXPECT_EQ(d.model.Label17.Caption, c.average) << c.what;
        EXPECT_EQ(d.model.Label17.FontColor, c.averageColor) << c.what;
    }
}

TEST(MainStatus, TimingStateWordFollowsTheLevel) {
    struct Case {
        std::uint8_t level;
        const char* word;
        TColor color;
    };
    // The levels sit on both sides of each change of wording: 0 alone means no reception, 1 to 28
    // is bad, and 29 and 30 are normal.
    const Case cases[] = {
        {0, "No Receive", Err}, {1, "Bad Receive ", Err}, {28, "Bad Receive ", Err},
        {29, "Normal", State},  {30, "Normal", State},
    };
    for (const Case& c : cases) {
        Driver d({"-NoReg"});
        d.model.FormCreate();
        d.model.Decoder.Pulse.Level = c.level;
        // UpdateDisplays redraws the timing state only if Level and ShownLevel differ. One above
        // the level is different in every case, so the redraw is sure to be asked for.
        d.model.Decoder.Pulse.ShownLevel = static_cast<std::uint8_t>(c.level + 1);
        d.model.UpdateDisplays();
        d.model.Render();
        EXPECT_EQ(d.model.Label21.Caption, c.word) << int{c.level};
        EXPECT_EQ(d.model.Label21.FontColor, c.color) << int{c.level};
        // The redraw must also note the level it showed, or the next UpdateDisplays would take the
        // same level for a new one.
        EXPECT_EQ(d.model.Decoder.Pulse.ShownLevel, c.level);
        // Cell 0 is coloured at every level; the cell above the level is not.
        const TRasterCanvas& timing = Raster(d.model.Image2);
        EXPECT_EQ(timing.Pixel(6, 10), TimingColor(0));
        // Cell n is probed at x = 6n + 6. Level 30 has no cell above it: the formula would give 6
        // * 31 + 6 = 192, which is the picture's right frame and not background.
        if (c.level < 30) {
            EXPECT_EQ(timing.Pixel(6 * (c.level + 1) + 6, 10), d.model.Colors.BackColor) << int{c.level};
        }
    }
}

TEST(MainStatus, TimingStateIsRedrawnOnlyWhenTheLevelChanged) {
    Driver d({"-NoReg"});
    d.model.FormCreate();
    d.model.Decoder.Pulse.Level = 29;
    d.model.Decoder.Pulse.ShownLevel = 29;
    // A caption the model would not write itself serves as the probe: if it survives
    // UpdateDisplays and Render, nothing redrew the label although level 29 has a word of its own.
    d.model.Label21.Caption = "untouched";
    d.model.UpdateDisplays();
    d.model.Render();
    EXPECT_EQ(d.model.Label21.Caption, "untouched");
}

// The texts are rendered later than the poll asks for them: what they show
// is still what the poll's byte had, however the decoder moved on since,
// and a reset in between leaves them reset.
TEST(MainStatus, RenderingLaterShowsWhatThePollAskedFor) {
    Driver d({"-NoReg"});
    d.model.FormCreate();
    // This is a reference to the decoder's own slot, so the assignments below change what the
    // model sees, just as further bytes would.
    TMinuteRec& prev = d.model.Decoder.Previous;
    prev.LocalTime = MakeTime(2024, 3, 5, 14, 7, 0, 150);
    prev.Summer = false;
    prev.Follows = true;
    d.model.UpdateDisplays();
    // A later byte of the same poll closes a minute that does not follow.
    prev.LocalTime = MakeTime(2024, 3, 5, 14, 8, 0, 150);
    prev.Summer = true;
    prev.Follows = false;
    // With Follows false this call must neither replace nor withdraw the request of the first one.
    // The expected 14:07 and UTC can only come from values kept at that first call, since the slot
    // now holds 14:08 and summer time.
    d.model.UpdateDisplays();
    d.model.Render();
    EXPECT_EQ(d.model.Edit7.Text, "14:07");
    EXPECT_EQ(d.model.Edit9.Text, "UTC");

    d.RecordMinute(30);
    d.model.Decoder.Pulse.Level = 5;
    d.model.UpdateDisplays();
    // The order matters here: quality and timing state have been asked for but not rendered.
    // ResetLabels has to drop those requests as well as empty the labels, or the Render after it
    // would fill them again.
    d.model.ResetLabels();
    d.model.Render();
    EXPECT_EQ(d.model.Label15.Caption, "");
    EXPECT_EQ(d.model.Label17.Caption, "");
    EXPECT_EQ(d.model.Label21.Caption, "");
    EXPECT_EQ(d.model.Edit7.Text, " --- --- ---");
}

// The picture is a space and then the bits from the highest down, # for 1 and _ for 0: 252 is
// 11111100 and gives " ######__". A length is named only if all the ones stand above all the
// zeros, each further zero being the next class. 250 is 11111010, with a one below a zero, so its
// length stays empty.
TEST(MainStatus, LastImpulseAsBitPictureAndLengthClass) {
    struct Case {
        std::uint8_t value;
        const char* bits;
        const char* length;
    };
    const Case cases[] = {
        {255, " ########", "0 ms"},
        {254, " #######_", "app. 70ms"},
        {252, " ######__", "app. 100ms"},
        {248, " #####___", "app. 140ms"},
        {240, " ####____", "app. 180ms"},
        {224, " ###_____", "app. 210ms"},
        {192, " ##______", "app. 250ms"},
        {128, " #_______", "app. 280ms"},
        {0, " ________", "> 280ms"},
        {250, " #####_#_", ""},
        {1, " _______#", ""},
        {253, " ######_#", ""},
        {127, " _#######", ""},
    };
    for (const Case& c : cases) {
        Driver d({"-NoReg"});
        d.model.FormCreate();
        d.model.ShowImpulseBits(c.value);
        d.model.ShowImpulseLength(c.value);
        EXPECT_EQ(d.model.Label2.Caption, c.bits) << int{c.value};
        EXPECT_EQ(d.model.Label4.Caption, c.length) << int{c.value};
        // The label must carry the same text as the free function, so the two cannot drift apart.
        EXPECT_EQ(ImpulseLengthText(c.value), c.length);
    }
}

// The limit is more than 2000 ms without a byte: exactly 2000 ms after the byte the texts still
// stand, and the poll at 2300 ms empties them.
TEST(MainStatus, ImpulseDisplaysEmptyWhenNoByteCame) {
    Driver d({"-NoReg", "-PSet,1,28,"});
    d.model.FormCreate();
    d.port.Arrive({0xFC});
    d.PollAfter(3000);
    EXPECT_EQ(d.model.Label2.Caption, " ######__");
    EXPECT_EQ(d.model.Label4.Caption, "app. 100ms");
    d.PollAfter(2000);
    EXPECT_EQ(d.model.Label4.Caption, "app. 100ms");
    d.PollAfter(300);
    EXPECT_EQ(d.model.Label2.Caption, "");
    EXPECT_EQ(d.model.Label4.Caption, "");
}

// Time formats 0 and 1 give the same text here because the seconds, their only difference, are
// dropped. Date formats 5 and 6, which spell out the month for the system date, both fall back to
// 05/03/2024.
TEST(MainStatus, ReceivedTimeDropsSecondsAndUsesNoMonthNames) {
    struct Case {
        std::uint8_t timeFormat;
        std::uint8_t dateFormat;
        const char* time;
        const char* date;
    };
    // 14:07 on 5 March 2024 as transmitted.
    const Case cases[] = {
        {0, 0, "14:07", "05/03/24"},      {1, 1, "14:07", "05/03/2024"}, {2, 2, "02:07 PM", "05.03.24"},
        {3, 3, "02:07 PM", "05.03.2024"}, {0, 4, "14:07", "2024-03-05"}, {0, 5, "14:07", "05/03/2024"},
        {0, 6, "14:07", "05/03/2024"},
    };
    for (const Case& c : cases) {
        Driver d({"-NoReg"});
        d.model.FormCreate();
        d.model.ComRec.TimeFormat = c.timeFormat;
        d.model.ComRec.DateFormat = c.dateFormat;
        TMinuteRec& prev = d.model.Decoder.Previous;
        prev.LocalTime = MakeTime(2024, 3, 5, 14, 7, 0, 150);
        // Tying summer time to the parity of the date format covers both zone names without more
        // cases: even formats expect BST, odd ones UTC. The time is 14:07 either way, so the
        // summer flag selects the name and does not shift the hour.
        prev.Summer = c.dateFormat % 2 == 0;
        prev.Follows = true;
        d.model.UpdateDisplays();
        d.model.Render();
        EXPECT_EQ(d.model.Edit7.Text, c.time) << int{c.timeFormat} << "/" << int{c.dateFormat};
        EXPECT_EQ(d.model.Edit8.Text, c.date) << int{c.timeFormat} << "/" << int{c.dateFormat};
        EXPECT_EQ(d.model.Edit9.Text, prev.Summer ? "BST" : "UTC");
    }
}

TEST(MainStatus, SystemAndLocalTimeFromTheClockWithMonthNames) {
    struct Case {
        SYSTEMTIME utc;
        std::uint8_t timeFormat;
        std::uint8_t dateFormat;
        const char* systemTime;
        const char* systemDate;
        const char* localTime;
        const char* localDate;
    };
    // Local time of Europe/London from the tz database: BST in June, GMT in January.
    std::string error;
    // The local times expected below hold only for London. Without the zone they would depend on
    // the machine, so the test stops here if it cannot be set.
    ASSERT_TRUE(UseLondonZone(error)) << error;
    // 23:30:05 UTC on 1 June is 00:30:05 BST on 2 June, so the local date must roll over with the
    // hour. In the 12-hour format the hour after midnight is written 00, not 12. In January both
    // clocks agree, and format 1 leaves out the seconds.
    const Case cases[] = {
        {MakeTime(2024, 6, 1, 23, 30, 5), 0, 5, "23:30:05", "01 June 2024", "00:30:05", "02 June 2024"},
        {MakeTime(2024, 6, 1, 23, 30, 5), 2, 6, "11:30:05 PM", "June 01, 2024", "00:30:05 AM",
         "June 02, 2024"},
        {MakeTime(2025, 1, 1, 9, 5, 7), 1, 1, "09:05", "01/01/2025", "09:05", "01/01/2025"},
    };
    for (const Case& c : cases) {
        Driver d({"-NoReg"});
        d.model.FormCreate();
        d.clock.SetSystemTime(c.utc);
        d.model.ComRec.TimeFormat = c.timeFormat;
        d.model.ComRec.DateFormat = c.dateFormat;
        // The tick comes after the clock and both formats are set, because its texts are made from
        // their values at that moment.
        d.model.SystimerTimer();
        EXPECT_EQ(d.model.Edit1.Text, c.systemTime);
        EXPECT_EQ(d.model.Edit2.Text, c.systemDate);
        EXPECT_EQ(d.model.Edit4.Text, c.localTime);
        EXPECT_EQ(d.model.Edit5.Text, c.localDate);
        // The standard name, also in summer.
        EXPECT_EQ(d.model.Edit6.Text, "GMT");
        EXPECT_EQ(d.model.Edit3.Text, "(UTC) Greenwich Mean Time (GMT)");
    }
}

TEST(MainStatus, ResetLabelsShowsPortModeAndPlaceholders) {
    struct Case {
        TPortState state;
        std::uint8_t comPort;
        bool oneSync;
        const char* port;
        TColor portColor;
    };
    // The port number shows only while the port is open. The other states carry port 3 to prove
    // that the label then gives the reason instead of "COM3".
    const Case cases[] = {
        {TPortState::Open, 1, false, "COM1", State},
        {TPortState::Open, 20, true, "COM20", State},
        {TPortState::NotSelected, 3, false, "Not Selected", Err},
        {TPortState::EveryPortInUse, 3, true, "Every Port in Use", Err},
        {TPortState::NotOpened, 3, false, "Could not be opened", Err},
    };
    for (const Case& c : cases) {
        Driver d({"-NoReg"});
        d.model.FormCreate();
        TPrec1& m = d.model;
        m.ComRec.State = c.state;
        m.ComRec.ComPort = c.comPort;
        m.ComRec.OneSync = c.oneSync;
        // Old texts are planted first; otherwise labels that had been empty since FormCreate would
        // pass without ResetLabels doing anything.
        for (TLabel* label : {&m.Label15, &m.Label17, &m.Label21, &m.Label2, &m.Label4}) {
            label->Caption = "old";
        }
        // The label gets the normal colour, which it has after a successful clock setting, so that
        // the error colour expected below must come from the reset.
        m.Label6.FontColor = Text;
        m.Edit7.Text = m.Edit8.Text = m.Edit9.Text = "old";
        m.ResetLabels();
        EXPECT_EQ(m.Label11.Caption, c.port);
        EXPECT_EQ(m.Label11.FontColor, c.portColor) << c.port;
        EXPECT_TRUE(m.Label11.Bold);
        EXPECT_EQ(m.Label9.Caption, c.oneSync ? "Close after next receive" : "Program is permanently active");
        EXPECT_EQ(m.Label9.FontColor, c.oneSync ? State : Text);
        EXPECT_EQ(m.Label9.Bold, c.oneSync);
        for (TLabel* label : {&m.Label15, &m.Label17, &m.Label21, &m.Label2, &m.Label4}) {
            EXPECT_EQ(label->Caption, "");
        }
        EXPECT_EQ(m.Edit7.Text, " --- --- ---");
        EXPECT_EQ(m.Edit8.Text, " --- --- --- --- --- ");
        EXPECT_EQ(m.Edit9.Text, " ---- ");
        EXPECT_EQ(m.Label6.FontColor, Err);
        EXPECT_EQ(m.Label19.FontColor, State);
    }
}

TEST(MainStatus, PortLabelAfterStartUp) {
    Driver started({"-NoReg", "-PSet,7,28,"});
    started.model.FormCreate();
    EXPECT_EQ(started.model.Label11.Caption, "COM7");
    Driver missing({"-NoReg", "-PSet,7,28,"});
    // The port has to be missing before FormCreate, which is where it is opened and the label gets
    // its first text.
    missing.port.Missing = {"COM7"};
    missing.model.FormCreate();
    EXPECT_EQ(missing.model.Label11.Caption, "Could not be opened");
    EXPECT_EQ(missing.model.Label11.FontColor, Err);
}

TEST(MainStatus, ResetHintsEmptiesTheBoxAndStartsTheHintState) {
    Driver d({"-NoReg", "-PSet,4,28,"});
    d.model.FormCreate();
    TPrec1& m = d.model;
    for (TLabel* label : {&m.ILab1, &m.ILab2, &m.ILab3, &m.F1Lab, &m.PressLab}) {
        label->Caption = "old";
    }
    // Each field starts with a value other than the one expected after the reset, except
    // LastQuality: its 40 must come through unchanged.
    m.Tips = TTipState{TPortState{7}, 3, 4, 40, 99, true, true};
    m.ResetHints();
    for (TLabel* label : {&m.ILab1, &m.ILab2, &m.ILab3, &m.F1Lab, &m.PressLab}) {
        EXPECT_EQ(label->Caption, "");
    }
    // The state is taken from the port, which FormCreate opened as COM4, and not from a fixed
    // starting value.
    EXPECT_EQ(m.Tips.PortState, TPortState::Open);
    EXPECT_EQ(m.Tips.Level, 30);
    EXPECT_EQ(m.Tips.PrevLevel, 30);
    EXPECT_EQ(m.Tips.Minutes, 22U);
    EXPECT_FALSE(m.Tips.SetFailed);
    EXPECT_FALSE(m.Tips.DiffTooHigh);
    EXPECT_EQ(m.Tips.LastQuality, 40); // not the reset's to touch
}

// The hints speak of the port's state, unless a replay is the byte source:
// then they speak of the recorded reception whatever the port.
TEST(MainStatus, HintsTakeThePortStateUnlessReplaying) {
    struct Case {
        std::vector<std::string> params;
        TPortState state;
        TPortState hintState;
    };
    const std::string file = std::string(TEMPIX_SOURCE_DIR) + "/samples/clean-2024-06-01.mfs";
    // The middle case is the telling one: no port is selected, yet the hints take the state as
    // Open because the bytes come from the file. ComRec.State itself must stay NotSelected.
    const Case cases[] = {
        {{"-NoReg"}, TPortState::NotSelected, TPortState::NotSelected},
        {{"-NoReg", "-ReFile"}, TPortState::NotSelected, TPortState::Open},
        {{"-NoReg", "-PSet,1,28,", "-ReFile"}, TPortState::Open, TPortState::Open},
    };
    for (const Case& c : cases) {
        Driver d(c.params, true, file);
        d.model.FormCreate();
        EXPECT_EQ(d.model.ComRec.State, c.state);
        EXPECT_EQ(d.model.Tips.PortState, c.hintState);
    }
}

TEST(MainStatus, MarkerRecordsTheMinuteAndDrawsItsBar) {
    struct Case {
        std::uint8_t quality;
        std::uint8_t stored;
    };
    // Only 1 to 43 is stored as it is. Both 0 and 44 become 1, since a stored 0 is how the history
    // reads where there is no entry.
    const Case cases[] = {{43, 43}, {35, 35}, {1, 1}, {0, 1}, {44, 1}};
    for (const Case& c : cases) {
        Driver d({"-NoReg"});
        d.model.FormCreate();
        d.model.Decoder.Previous.Quality = c.quality;
        d.model.Decoder.Pulse.Marker = false;
        d.model.RecordQuality();
        // Without a marker no minute has ended, so the call must leave the history alone; the same
        // call with the marker set makes the entry.
        EXPECT_EQ(QualityAt(d.model.History, 1), 0) << "no marker, no entry";
        d.model.Decoder.Pulse.Marker = true;
        d.model.RecordQuality();
        EXPECT_EQ(QualityAt(d.model.History, 1), c.stored) << int{c.quality};
        // The newest bar stands at x 300..304 on the bottom axis at y 91,
        // two pixels per quality point, framed by background columns.
        d.model.Render();
        const TRasterCanvas& history = Raster(d.model.Image1);
        EXPECT_EQ(history.Pixel(302, 90), QualityColor(c.stored));
        // This is the top row of the bar: quality 43 reaches up to y = 91 - 86 = 5, quality 1 to y
        // = 89, which leaves it two pixels high.
        EXPECT_EQ(history.Pixel(302, 91 - 2 * c.stored), QualityColor(c.stored));
        EXPECT_EQ(history.Pixel(300, 90), d.model.Colors.BackColor);
        EXPECT_EQ(history.Pixel(304, 90), d.model.Colors.BackColor);
    }
}

TEST(MainStatus, PicturesAreSetUpAtTheirWindowSizes) {
    Driver d({"-NoReg"});
    d.model.FormCreate();
    EXPECT_EQ(d.model.Image1.Width, 341);
    EXPECT_EQ(d.model.Image1.Height, 111);
    EXPECT_EQ(d.model.Image2.Width, 205);
    EXPECT_EQ(d.model.Image2.Height, 45);
    // The layouts are ready after FormCreate, before anything is rendered. The right axis at x 306
    // lies just beyond the newest bar, whose last column is 304.
    EXPECT_EQ(d.model.HistoryLayout.xR, 306);
    EXPECT_EQ(d.model.HistoryLayout.yB, 91);
    EXPECT_EQ(d.model.TimingLayout.xR, 192);
    d.model.Render();
    const TRasterCanvas& history = Raster(d.model.Image1);
    const TRasterCanvas& timing = Raster(d.model.Image2);
    EXPECT_EQ(history.Width(), 341);
    EXPECT_EQ(timing.Height(), 45);
    EXPECT_FALSE(history.IsTransparent(306, 50)); // the right axis
    EXPECT_EQ(history.Pixel(306, 50), d.model.Colors.TextColor);
    EXPECT_FALSE(timing.IsTransparent(192, 10)); // the frame
    EXPECT_EQ(timing.Pixel(192, 10), d.model.Colors.TextColor);
    const std::vector<TCanvasText> ends = {{1, 30, "Bad"}, {187, 30, "Ok"}};
    // Comparing the whole list also fixes the number and order of the texts, so a label drawn
    // twice or an extra one fails.
    EXPECT_EQ(timing.Texts(), ends);
}

TEST(MainStatus, PicturesAreDrawnWhenTheViewIsToldOfTheEvent) {
    Driver d({"-NoReg", "-PSet,1,28,"});
    CountingView view;
    // The view is attached before FormCreate so that it is told of the start-up too. The test
    // never calls Render: the pictures must be drawn as part of telling the view.
    d.model.View = &view;
    d.model.FormCreate();
    const TRasterCanvas& history = Raster(d.model.Image1);
    EXPECT_EQ(history.Pixel(306, 50), d.model.Colors.TextColor);
    EXPECT_FALSE(history.IsTransparent(306, 50));
    // A byte of 0 closes a minute: its bar is on the picture when the view
    // hears of the poll.
    d.port.Arrive({0x00});
    d.ticks.Advance(3000);
    d.model.SecTimerTimer();
    // A minute closed after a single pulse has quality 0, which is stored as 1, hence the lowest
    // bar colour. The reference was taken before the poll, so the model must go on drawing on the
    // same canvas.
    EXPECT_EQ(history.Pixel(302, 90), QualityColor(1));
}

TEST(MainStatus, AFrameClearsBarsAndCellsAskedForBeforeIt) {
    Driver d({"-NoReg"});
    d.model.FormCreate();
    d.RecordMinute(43);
    d.model.Decoder.Pulse.Level = 30;
    d.model.ShowTimingState();
    // The frame is asked for after the bar and the cells but before any Render. Requests are
    // carried out in that order, so the frame has to wipe out both.
    d.model.ResetGraphs();
    d.model.Render();
    // Row 50 lies well inside a bar of 43, which covers y 5 to 90, so the window colour here means
    // that the bar is gone.
    EXPECT_EQ(Raster(d.model.Image1).Pixel(302, 50), WindowColor);
    EXPECT_TRUE(Raster(d.model.Image2).IsTransparent(6, 10));
    // Asked for after the frame, they are drawn over it.
    d.model.RecordQuality();
    d.model.Decoder.Pulse.Level = 29;
    d.model.ShowTimingState();
    d.model.Render();
    EXPECT_EQ(Raster(d.model.Image1).Pixel(302, 50), QualityColor(43));
    EXPECT_EQ(Raster(d.model.Image2).Pixel(6 * 29 + 6, 10), TimingColor(29));
    // At level 29 the last coloured cell is probed at x 180 and the one above it at x 186.
    // Background there shows that the earlier request for level 30 did not come back.
    EXPECT_EQ(Raster(d.model.Image2).Pixel(6 * 30 + 6, 10), d.model.Colors.BackColor);
}

} // namespace
} // namespace tempix
