// The main window as a window: fixed texts, menus, commands, help, tray click, pop-up and hint timers.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "core/MainDriver.h"
#include "tempix/core/About.h"
#include "tempix/view/RasterCanvas.h"

namespace tempix {
namespace {

using test::CountingView;
using test::Driver;
using test::Utc;

// Stands in for the application object behind the model's App pointer. It only counts calls, so a
// test can tell one restore from two and does not need a real window.
class RecordingApp final : public TApplication {
  public:
    void Restore() override { ++Restores; }
    void Minimize() override { ++Minimizes; }
    int Restores = 0;
    int Minimizes = 0;
};

// The desktop's windows in stacking order, with their class names.
class ScriptedWindows final : public TWindowList {
  public:
    explicit ScriptedWindows(std::vector<std::pair<TWindowHandle, std::string>> windows)
        : windows_(std::move(windows)) {}
    // Zero means there is no window. An empty list gives it here, just as the end of the list does
    // in NextWindow, so a walk over no windows ends at once.
    TWindowHandle FirstWindow() override { return windows_.empty() ? 0 : windows_.front().first; }
    // Finds the handle and returns its successor. The bound i + 1 < size keeps windows_[i + 1] in
    // range and, unlike size - 1, does not wrap round on an empty list. With handles 3, 9, 12,
    // asking after 3 gives 9. Asking after 12, or after a handle not in the list, gives 0.
    TWindowHandle NextWindow(TWindowHandle wnd) override {
        for (std::size_t i = 0; i + 1 < windows_.size(); ++i) {
            if (windows_[i].first == wnd) {
                return windows_[i + 1].first;
            }
        }
        return 0;
    }
    // Looks the handle up by value and returns an empty name when it is not in the list.
    std::string ClassName(TWindowHandle wnd) override {
        ++Asked;
        for (const auto& w : windows_) {
            if (w.first == wnd) {
                return w.second;
            }
        }
        return {};
    }
    void SetForegroundWindow(TWindowHandle wnd) override { Foreground.push_back(wnd); }
    int Asked = 0;
    std::vector<TWindowHandle> Foreground;

  private:
    std::vector<std::pair<TWindowHandle, std::string>> windows_;
};

// A notification area that delivers nothing by itself and records the icon.
class RecordingArea final : public TNotifyArea {
  public:
    // Keeps the callback, so a test can play the notification area by calling Method itself with a
    // tray message. The returned handle is a fixed number that differs from the window handles
    // used in the scripted lists.
    TWindowHandle AllocateHWnd(TWndMethod method) override {
        Method = std::move(method);
        return 77;
    }
    void DeallocateHWnd(TWindowHandle) override {}
    // The message and the tip are recorded before the result is decided, so a refused call leaves
    // its trace too.
    bool ShellNotifyIcon(std::uint32_t message, const TNotifyIconData& data) override {
        Calls.push_back(message);
        Tip = data.TipText();
        return !Refuse;
    }
    bool IsWindowVisible() override { return Visible; }
    void ShowWindow(std::uint32_t) override {}
    TTrayPoint GetCursorPos() override { return {10, 20}; }
    bool IsKeyDown(TVirtualKey) override { return false; }
    // Only the menu's name is kept, which lets a test compare what was opened as plain text.
    void PopupMenu(const TMenu& menu, TTrayPoint) override { Popped.push_back(menu.Name); }
    void SetApplicationEvents(std::function<void()>, std::function<void()>) override {}

    // Filled by AllocateHWnd. A test has to run the model's FormCreate with this area bound before
    // it can send messages through here.
    TWndMethod Method;
    std::vector<std::uint32_t> Calls;
    std::vector<std::string> Popped;
    std::string Tip;
    bool Visible = true;
    // Makes ShellNotifyIcon report failure. It has to be set before FormCreate, because the icon
    // is added during start-up.
    bool Refuse = false;
};

TEST(MainWindow, FixedTextsAfterStartUp) {
    Driver d({"-NoReg"});
    // TrayIcon1 is an optional that holds an icon only after a successful start-up, so FormCreate
    // has to come before the hint is read through it below.
    d.model.FormCreate();
    const TPrec1& m = d.model;
    EXPECT_EQ(m.Caption, "The Orvik Skyvane driver");
    EXPECT_EQ(m.ApplicationTitle, "Skyvane");
    EXPECT_EQ(m.TrayIcon1->Hint(), "Orvik Skyvane");
    struct Title {
        const TLabel& label;
        const char* caption;
    };
    const Title titles[] = {
        {m.Label5, "Time Receiver"}, {m.Label12, "Orvik"}, {m.Label10, "Skyvane"}, {m.Label19, "v1.0.1"}};
    for (const Title& t : titles) {
        EXPECT_EQ(t.label.Caption, t.caption);
        EXPECT_TRUE(t.label.Bold) << t.caption;
    }
    EXPECT_EQ(m.ComRec.Version, "v1.0.1");
    EXPECT_EQ(m.Image3.Hint, "Orvik");
}

// FormCreate is not called here, so the captions, hints and enabled flags checked are those the
// model has as soon as the driver is built. Texts are compared character by character, spelling
// and runs of spaces included. A change of wording in the window therefore needs the same change
// in this table.
TEST(MainWindow, GroupBoxesWithCaptionsHintsAndEnabledState) {
    Driver d({"-NoReg"});
    const TPrec1& m = d.model;
    // Each row refers to a group box inside the model and does not copy it, so the driver has to
    // live as long as the table.
    struct Box {
        const TGroupBox& box;
        const char* caption;
        const char* hint;
        bool enabled;
    };
    const Box boxes[] = {
        {m.GroupBox2, "System Values",
         "Your Computer discern from SystemTime and Local Time. The SystemTime is the one, with which Your "
         "Computer works internal.",
         false},
        {m.GroupBox4, "Local Values",
         "Your Computer discern from SystemTime and Local Time. The LocalTime depends on the TimeZone you "
         "had "
         "choosen.",
         false},
        {m.GroupBox7, "Received Values",
         "This displays the last correct received time. If the field is free, you have not yet received a "
         "corrected time. (BST = British Summer Time; UTC = Standard Time).",
         false},
        {m.StateBox, "",
         "This displays the serial interface of which the Orvik Skyvane is connected to.The application mode "
         "has 2 possibilities : + Permanently Active           + Close after first synchronisation",
         true},
        {m.GroupBox3, "Usefull Hints",
         "This box gives you the actual information received and any problems occurred.", true},
        {m.RecQual, "Signal Quality History", "Gives you a receive quality overview of the last hour.", true},
        {m.GroupBox5, "Signal Timing",
         "This represents the actual timing of the received Data. The Signal Timing is a precise measureof "
         "the "
         "signals strength. The Orvik Skyvane has to be placed, so that the Signal Timing scale is at "
         "maximum "
         "level.",
         true},
        {m.GroupBox1, "", "", true},
    };
    for (const Box& b : boxes) {
        EXPECT_EQ(b.box.Caption, b.caption);
        EXPECT_EQ(b.box.Hint, b.hint) << b.caption;
        EXPECT_EQ(b.box.Enabled, b.enabled) << b.caption;
    }
}

TEST(MainWindow, StatusLabelsWithCaptionsHintsAndBoldness) {
    Driver d({"-NoReg"});
    const TPrec1& m = d.model;
    // These hints are shared: a label with a fixed caption and the label that shows its value
    // carry the same text, as Label20 and Label21 do. The average and errors texts end in a space
    // that is part of the comparison.
    const char* timing = "This state is a illustration of the signal timing.";
    const char* impulse = "Every second the transmitter send's a impulse. This impulse is illustrated here.";
    const char* average = "Average Value of the Signal Quality History ";
    const char* errors =
        "The errors are calculated based on validity of information taken from the Parity bits. ";
    struct Label {
        const TLabel& label;
        const char* caption;
        const char* hint;
        bool bold;
    };
    // Labels with an empty caption here are blank before start-up, which this test does not run.
    const Label labels[] = {
        {m.Label6, "Last received Time :",
         "Shows you the last correct time. If the field is free, you didn't received a correct time yet.",
         true},
        {m.Label7, "Serial Port :", "", false},
        {m.Label11, "", "", true},
        {m.Label8, "Application Mode :", "", false},
        {m.Label20, "Signal Timing State :", timing, false},
        {m.Label21, "", timing, false},
        {m.Label3, "Last Impulse :", impulse, false},
        {m.Label2, "", impulse, false},
        {m.Label1, "Last Impulse Length :", impulse, false},
        {m.Label4, "", impulse, false},
        {m.Label16, "Average Quality :", average, false},
        {m.Label17, "", average, false},
        {m.Label14, "Signal Errors during last minute :", errors, false},
        {m.Label15, "", errors, false},
        {m.ILab1, "", "", true},
        {m.ILab2, "", "", true},
        {m.ILab3, "", "", true},
        {m.F1Lab, "", "", false},
        {m.PressLab, "", "", false},
    };
    for (const Label& l : labels) {
        EXPECT_EQ(l.label.Caption, l.caption);
        EXPECT_EQ(l.label.Hint, l.hint) << l.caption;
        EXPECT_EQ(l.label.Bold, l.bold) << l.caption;
    }
    // Compares the characters. EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(TPrec1::Label2FontName, "Courier New");
    EXPECT_EQ(m.Edit3.Text, "(UTC) Greenwich Mean Time (GMT)");
    EXPECT_EQ(m.Edit9.Hint, "Shows the Summer-Winter-Time. BST= British Summer Time  UTC= Standart Time");
    // The hint text is present although its display is switched off, so the text and the flag are
    // checked separately.
    EXPECT_FALSE(m.Edit9.ShowHint);
    EXPECT_EQ(m.Image1.Width, 341);
    EXPECT_EQ(m.Image2.Height, 45);
}

// A menu item flattened for comparison: depth, name, caption, shortcut, default.
struct Row {
    int Depth;
    std::string Name;
    std::string Caption;
    std::string ShortCut;
    bool Default;
    // The defaulted comparison covers each member in order and gives EXPECT_EQ what it needs to
    // compare whole vectors. A field added to Row is compared without further work, but Flatten
    // has to fill it.
    bool operator==(const Row&) const = default;
};

// Walks the menu tree depth first and writes a parent before its children, so Settings1 at depth 0
// is followed directly by CloseApplication1 at depth 1. Rows are appended and nothing is cleared,
// so the caller passes an empty vector. The result depends on item order as well as on content.
void Flatten(const std::vector<TMenuItem>& items, int depth, std::vector<Row>& rows) {
    for (const TMenuItem& item : items) {
        rows.push_back({depth, item.Name, item.Caption, item.ShortCut, item.Default});
        Flatten(item.Items, depth + 1, rows);
    }
}

TEST(MainWindow, MenusAsData) {
    Driver d({"-NoReg"});
    std::vector<Row> main;
    Flatten(d.model.MainMenu1.Items, 0, main);
    const std::vector<Row> mainWanted = {
        {0, "Settings1", "&Program", "", false},
        {1, "CloseApplication1", "&Close Application", "", true},
        {0, "Settings2", "&Preferences", "Ctrl+P", false},
        {0, "Help1", "&Help", "Ctrl+H", false},
        {1, "Info2", "&HTML", "F1", false},
        {1, "Info3", "&Info", "F2", false},
    };
    EXPECT_EQ(main, mainWanted);
    std::vector<Row> popup;
    Flatten(d.model.PopupMenu1.Items, 0, popup);
    const std::vector<Row> popupWanted = {
        {0, "Info1", "&Info", "", false},
        {0, "OpenWindow1", "Open &Window", "", true},
        {0, "CloseApplication2", "Close &Application", "", false},
    };
    EXPECT_EQ(popup, popupWanted);
    EXPECT_EQ(d.model.MainMenu1.Name, "MainMenu1");
    EXPECT_EQ(d.model.PopupMenu1.Name, "PopupMenu1");
}

TEST(MainWindow, MenuItemsRunTheirCommandsByName) {
    // The field command is the expected return value of MenuItemClick, while the other three are
    // the effects expected afterwards. The two are independent: Settings2 is a command and returns
    // true, yet it changes none of the effects while its hook is unbound.
    struct Case {
        const char* item;
        bool command;
        bool closes;
        bool infoShown;
        int restores;
    };
    const Case cases[] = {
        {"CloseApplication1", true, true, false, 0},
        {"CloseApplication2", true, true, false, 0},
        {"Info1", true, false, true, 0},
        {"Info3", true, false, true, 0},
        {"OpenWindow1", true, false, false, 1},
        {"Settings2", true, false, false, 0},
        {"Help1", false, false, false, 0}, // a submenu: Ctrl+H opens nothing
        {"Settings1", false, false, false, 0},
        {"NoSuchItem", false, false, false, 0},
    };
    for (const Case& c : cases) {
        // A new driver for each row keeps a closed model or an open info window from carrying over
        // into the next one.
        Driver d({"-NoReg"});
        RecordingApp app;
        d.model.App = &app;
        d.model.FormCreate();
        EXPECT_EQ(d.model.MenuItemClick(c.item), c.command) << c.item;
        EXPECT_EQ(d.model.Closed(), c.closes) << c.item;
        EXPECT_EQ(d.model.InfoForm.Visible, c.infoShown) << c.item;
        EXPECT_EQ(app.Restores, c.restores) << c.item;
    }
}

TEST(MainWindow, PreferencesCommandRunsItsHookWhenBound) {
    Driver d({"-NoReg"});
    d.model.FormCreate();
    d.model.Settings2Click(); // unbound: nothing happens
    int runs = 0;
    d.model.EditPreferences = [&] { ++runs; };
    d.model.Settings2Click();
    // Exactly one run: the click made before the hook was bound is not made up for later.
    EXPECT_EQ(runs, 1);
}

TEST(MainWindow, HelpOpensThePageOrSaysItIsMissing) {
    Driver present({"-NoReg"});
    present.model.FormCreate();
    // HelpFile is left alone in this part, so the path that is opened is the one the model starts
    // with.
    present.shell.Existing = {"HTML\\index.htm"};
    present.model.Info2Click();
    EXPECT_EQ(present.shell.Opened, std::vector<std::string>{"HTML\\index.htm"});
    EXPECT_TRUE(present.messages.Shown.empty());

    Driver missing({"-NoReg"});
    missing.model.FormCreate();
    // This path is not entered in the shell's Existing list, so the page counts as missing. The
    // message has to quote the path just as it was set.
    missing.model.HelpFile = "/opt/tempix/HTML/index.htm";
    missing.model.Info2Click();
    EXPECT_TRUE(missing.shell.Opened.empty());
    // An ASSERT and not an EXPECT, because the next lines read element 0, which would be out of
    // range if no message had been shown.
    ASSERT_EQ(missing.messages.Shown.size(), 1U);
    EXPECT_EQ(missing.messages.Shown[0],
              "HTML HELP System: Could not find file \"/opt/tempix/HTML/index.htm\" !");
    EXPECT_EQ(missing.messages.Icons[0], MessageIcon::Error);

    // A page that is there but no program to show it: said, not silent.
    Driver noViewer({"-NoReg"});
    noViewer.model.FormCreate();
    noViewer.shell.Existing = {"HTML\\index.htm"};
    noViewer.shell.CannotOpen = true;
    noViewer.model.Info2Click();
    ASSERT_EQ(noViewer.messages.Shown.size(), 1U);
    EXPECT_EQ(noViewer.messages.Shown[0],
              "HTML HELP System: Could not open \"HTML\\index.htm\": no program to "
              "show it was found (xdg-open, from the package xdg-utils).");
    EXPECT_EQ(noViewer.messages.Icons[0], MessageIcon::Error);
}

TEST(MainWindow, FormShowFindsTheFirstWindowOfItsClass) {
    struct Case {
        std::vector<std::pair<TWindowHandle, std::string>> windows;
        TWindowHandle found;
    };
    // The rows cover an empty list, a list without a match, two matches and near misses. Of
    // handles 9 and 12 the one earlier in stacking order wins. "TPrec1x" and "tprec1" are passed
    // over because the whole name has to match, case included, which leaves 8.
    const Case cases[] = {
        {{}, 0},
        {{{3, "QWidget"}, {5, "TForm2"}}, 0},
        {{{3, "QWidget"}, {9, "TPrec1"}, {12, "TPrec1"}}, 9},
        {{{4, "TPrec1x"}, {6, "tprec1"}, {8, "TPrec1"}}, 8},
    };
    for (const Case& c : cases) {
        Driver d({"-NoReg"});
        ScriptedWindows windows(c.windows);
        d.model.Windows = &windows;
        d.model.MainWnd = 99; // looked up afresh each time
        d.model.FormShow();
        // The rows that expect 0 also show that a failed search overwrites the old handle: keeping
        // 99 would fail them.
        EXPECT_EQ(d.model.MainWnd, c.found);
    }
}

TEST(MainWindow, TrayClickRestoresAndBringsTheFoundWindowToTheFront) {
    struct Case {
        std::vector<std::pair<TWindowHandle, std::string>> windows;
        std::vector<TWindowHandle> foreground;
    };
    const Case cases[] = {
        {{{3, "QWidget"}}, {}},                 // MainWnd 0: restored only
        {{{3, "QWidget"}, {7, "TPrec1"}}, {7}}, // MainWnd 7
    };
    for (const Case& c : cases) {
        // The notification area outlives the model that has its icon.
        RecordingArea area;
        Driver d({"-NoReg"});
        RecordingApp app;
        ScriptedWindows windows(c.windows);
        d.model.App = &app;
        d.model.Windows = &windows;
        d.model.NotifyArea = &area;
        d.model.FormCreate();
        d.model.FormShow();
        // A left click on the icon, as the notification area delivers it.
        area.Method(TrayCallbackMessage, 0, WM_LBUTTONDOWN);
        area.Method(TrayCallbackMessage, 0, WM_LBUTTONUP);
        // The button going down and coming up again count as one click, so a restore on both
        // messages would give 2 here.
        EXPECT_EQ(app.Restores, 1);
        EXPECT_EQ(windows.Foreground, c.foreground);
    }
}

TEST(MainWindow, TrayIconCarriesTheHintAndOpensTheTrayMenuWhenHidden) {
    RecordingArea area;
    Driver d({"-NoReg"});
    d.model.NotifyArea = &area;
    d.model.FormCreate();
    EXPECT_EQ(area.Tip, "Orvik Skyvane");
    // Compares addresses: the icon has to point at the model's own menu, not at a copy of it.
    EXPECT_EQ(d.model.TrayIcon1->PopupMenu, &d.model.PopupMenu1);
    // Has to change before the right button message, since the window's visibility at that moment
    // decides whether the tray menu opens.
    area.Visible = false;
    area.Method(TrayCallbackMessage, 0, WM_RBUTTONDOWN);
    EXPECT_EQ(area.Popped, std::vector<std::string>{"PopupMenu1"});
}

TEST(MainWindow, ANotificationAreaThatRefusesTheIconFailsTheStartUp) {
    RecordingArea area;
    area.Refuse = true;
    Driver d({"-NoReg"});
    d.model.NotifyArea = &area;
    // A plain try block, where EXPECT_THROW would check only the type, lets the test read the
    // message too. FAIL returns from the test at once, so the checks after the block run only when
    // the expected exception was caught.
    try {
        d.model.FormCreate();
        FAIL() << "no error";
    } catch (const EOutOfResources& e) {
        EXPECT_STREQ(e.what(), "Cannot create shell notification icon");
    }
    // A failed start-up must leave neither an icon object nor a running timer behind.
    EXPECT_FALSE(d.model.TrayIcon1.has_value());
    EXPECT_FALSE(d.model.SecTimer.Enabled);
}

TEST(MainWindow, PopUpAtThe122ndTickAndAClockSettingStartsTheCountAgain) {
    Driver d({"-NoReg"});
    RecordingApp app;
    d.model.App = &app;
    d.model.FormCreate();
    d.model.ComRec.AllowPopUp = true;
    d.model.ComRec.MsgPopUp = 120;
    d.model.ComRec.PopUpCount = 0;
    // With MsgPopUp at 120 and the count starting from 0, ticks 1 to 121 pass quietly. Tick 122
    // restores the window and puts the count back to 0, so the next round has the same length.
    for (int tick = 1; tick <= 121; ++tick) {
        d.model.MsgTimerTimer();
    }
    EXPECT_EQ(app.Restores, 0);
    d.model.MsgTimerTimer();
    EXPECT_EQ(app.Restores, 1);
    EXPECT_EQ(d.model.ComRec.PopUpCount, 0);

    // 100 ticks, then a clock setting: the next pop-up is 122 ticks later.
    for (int tick = 1; tick <= 100; ++tick) {
        d.model.MsgTimerTimer();
    }
    // The decoder's last minute is filled in by hand, so CheckSetClock finds a time to set without
    // any signal being received.
    d.model.Decoder.Previous.Follows = true;
    d.model.Decoder.Previous.UtcTime = Utc(2024, 6, 1, 10, 1);
    d.model.CheckSetClock();
    EXPECT_EQ(d.model.ComRec.PopUpCount, 0);
    // If the 100 earlier ticks still counted, the pop-up would come after 22 more. Staying quiet
    // for 121 shows that the clock setting really began a new round.
    for (int tick = 1; tick <= 121; ++tick) {
        d.model.MsgTimerTimer();
    }
    EXPECT_EQ(app.Restores, 1);
    d.model.MsgTimerTimer();
    EXPECT_EQ(app.Restores, 2);

    // Pop-ups switched off: the ticks do nothing.
    d.model.ComRec.AllowPopUp = false;
    // 300 ticks are more than two full rounds of 122, so a count that was still running would show
    // up as extra restores.
    for (int tick = 1; tick <= 300; ++tick) {
        d.model.MsgTimerTimer();
    }
    EXPECT_EQ(app.Restores, 2);
}

TEST(MainWindow, TipTimerFillsTheHintStateAndShowsTheHint) {
    Driver d({"-NoReg", "-PSet,1,28,"});
    d.model.FormCreate();
    // The quality and the pulse level have to be in place before the timer call, which copies them
    // into Tips and picks the hint from there. The value 41 is the lowest whole number above the
    // limit of 40.
    PushQuality(d.model.History, 41);
    d.model.Decoder.Pulse.Level = 30;
    d.model.TipTimerTimer();
    // A single call has to leave both levels at 30, so PrevLevel does not lag one call behind.
    EXPECT_EQ(d.model.Tips.PrevLevel, 30);
    EXPECT_EQ(d.model.Tips.Level, 30);
    EXPECT_EQ(d.model.Tips.LastQuality, 41);
    // Minutes 22 after the reset, newest quality above 40.
    EXPECT_EQ(d.model.ILab1.Caption, "The signal quality of the last");
    EXPECT_EQ(d.model.F1Lab.Caption, "F1");
    EXPECT_EQ(d.model.ILab1.FontColor, d.model.Colors.TextColor);

    // Without the -PSet argument the hint asks for a serial device, and it is shown in the error
    // colour where the quality hint above has the normal text colour.
    Driver none({"-NoReg"});
    none.model.FormCreate();
    none.model.TipTimerTimer();
    EXPECT_EQ(none.model.ILab1.Caption, "Please select the serial device");
    EXPECT_EQ(none.model.ILab1.FontColor, none.model.Colors.ErrColor);
}

TEST(MainWindow, InfoWindowShowsWithoutBeingModalAndClosesWithItsBox) {
    Driver d({"-NoReg"});
    d.model.FormCreate();
    // A reference, not a copy, so the checks on Visible below see each change made through the
    // model.
    const TInfoForm& info = d.model.InfoForm;
    EXPECT_EQ(info.Caption, "Info");
    EXPECT_EQ(TInfoForm::ClientWidth, 266);
    EXPECT_EQ(TInfoForm::ClientHeight, 135);
    EXPECT_EQ(info.Label1.Caption, "Tempix v1.0.1");
    EXPECT_EQ(info.Label3.Caption, LicenseLine);
    // The check before this one compares with the same constant the program uses and would follow
    // any edit of it. This one holds the licence name itself fixed.
    EXPECT_NE(info.Label3.Caption.find("GPL-3.0-or-later"), std::string::npos);
    EXPECT_FALSE(info.Visible);
    d.model.Info3Click();
    EXPECT_TRUE(info.Visible);
    d.model.Poll(); // the window goes on working beside it
    EXPECT_TRUE(info.Visible);
    // Closing only hides the window. The same object is shown again by Info1Click below, so the
    // other menu's command is covered as well.
    d.model.InfoForm.FormClose();
    EXPECT_FALSE(info.Visible);
    d.model.Info1Click();
    EXPECT_TRUE(info.Visible);
}

TEST(MainWindow, OneChangeNoticePerEvent) {
    Driver d({"-NoReg", "-PSet,1,28,"});
    CountingView view;
    d.model.View = &view;
    d.model.FormCreate();
    // Start-up as a whole gives a single notice, however many fields it sets. From here on each
    // expected number is the running total, so one extra notice anywhere makes the later checks
    // fail too.
    EXPECT_EQ(view.Changes, 1);
    d.port.Arrive({0xFC, 0xF0});
    // The clock moves before the timer call and stays there, so the SystimerTimer call further
    // down is the first to see the new second.
    d.ticks.Advance(3000);
    d.model.SecTimerTimer();
    EXPECT_EQ(view.Changes, 2);
    d.model.TipTimerTimer();
    EXPECT_EQ(view.Changes, 3);
    d.model.SystimerTimer(); // three seconds on since the start
    EXPECT_EQ(view.Changes, 4);
    d.ticks.Advance(100);
    d.model.SystimerTimer(); // the same second: nothing new to show
    EXPECT_EQ(view.Changes, 4);
    // The ticks now stand at 4100 ms after the start. The step from 3000 to 3100 stayed within
    // second 3, while this one reaches second 4 and so earns a notice.
    d.ticks.Advance(1000);
    d.model.SystimerTimer();
    EXPECT_EQ(view.Changes, 5);
    d.model.CloseApplication1Click();
    EXPECT_EQ(view.Changes, 6);
}

TEST(MainWindow, PicturesGoToTheFrontEndsCanvases) {
    Driver d({"-NoReg"});
    d.model.FormCreate();
    // The minute is recorded before the canvases are handed over, so its bar can reach the new
    // surface only if UseCanvases brings along what was already drawn.
    d.RecordMinute(43);
    // The sizes agree with the window's pictures: Image1 is 341 wide and Image2 is 45 high.
    TRasterCanvas history(341, 111);
    TRasterCanvas timing(205, 45);
    d.model.UseCanvases(history, timing);
    d.model.Render();
    // The frame and the bars drawn so far are on the new surfaces.
    EXPECT_EQ(history.Pixel(302, 50), QualityColor(43));
    EXPECT_EQ(timing.Texts().size(), 2U);
    // Changing the level draws nothing by itself. ShowTimingState takes it into the picture, and
    // Render follows before the pixel is read.
    d.model.Decoder.Pulse.Level = 30;
    d.model.ShowTimingState();
    d.model.Render();
    // For level 30 the column is 6 * 30 + 6 = 186, which lies inside the 205 pixel width. The
    // expected colour is worked out from the same level.
    EXPECT_EQ(timing.Pixel(6 * 30 + 6, 10), TimingColor(30));
}

} // namespace
} // namespace tempix
