// The main window as a window: fixed texts, menus, commands, help, tray click, pop-up and hint timers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string_view>
#include <vector>

#include "core/MainDriver.h"
#include "gui/Controls.h"
#include "support/Files.h"
#include "tempix/core/About.h"
#include "tempix/view/RasterCanvas.h"

namespace tempix {
namespace {

using test::CountingView;
using test::Driver;
using test::Utc;

// Drives the window model, TPrec1, with no desktop behind it: small doubles take the place of the
// application, the window list and the notification area, and record what the model asks of them.
// Tests hang the doubles they need on the model's pointers, then call its start-up, click and
// timer handlers by hand and look at the records. The snapshot code serves the first test: Dump
// overloads write the model's state into a Snapshot before and after FormCreate, and the text is
// compared with a stored file or, on request, written to it.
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
    // Handle 0 means no window, both for an empty list and at the end of the walk, so a scripted
    // window must not use 0 as its handle.
    TWindowHandle FirstWindow() override { return windows_.empty() ? 0 : windows_.front().first; }
    // Finds wnd and gives the window after it: with handles 3, 9, 12, asking for 3 gives 9 and
    // asking for 12 gives 0. Handles must differ within a list, since the first match is taken and
    // a repeated handle would send a walk round in a circle.
    TWindowHandle NextWindow(TWindowHandle wnd) override {
        // Written as i + 1 < size, because size() - 1 would wrap round to a huge number on an
        // empty list.
        for (std::size_t i = 0; i + 1 < windows_.size(); ++i) {
            if (windows_[i].first == wnd) {
                return windows_[i + 1].first;
            }
        }
        return 0;
    }
    std::string ClassName(TWindowHandle wnd) override {
        ++Asked;
        for (const auto& w : windows_) {
            if (w.first == wnd) {
                return w.second;
            }
        }
        // An unknown handle, 0 included, has an empty class name, which matches no real class.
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
    // Creates no window and just keeps the callback, through which a test later plays the
    // notification area by calling Method with a message.
    TWindowHandle AllocateHWnd(TWndMethod method) override {
        Method = std::move(method);
        return 77;
    }
    void DeallocateHWnd(TWindowHandle) override {}
    // The message and the tip are recorded before the answer is given, so a refused call leaves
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
    void PopupMenu(const TMenu& menu, TTrayPoint) override { Popped.push_back(menu.Name); }
    void SetApplicationEvents(std::function<void()>, std::function<void()>) override {}

    // Set by AllocateHWnd, so a test can call it only once FormCreate has made the tray icon.
    TWndMethod Method;
    std::vector<std::uint32_t> Calls;
    std::vector<std::string> Popped;
    std::string Tip;
    bool Visible = true;
    bool Refuse = false;
};

// The fixed texts of the main window and the Info window, and the state of
// every control, written one property a line in a stable order: the
// window's own, its menus, the controls in the order the window renders
// them (the table the window itself uses), then the Info window. A text is
// quoted with C escapes, so that a blank or a line break at its end shows.
class Snapshot {
  public:
    // Escaping keeps each value on one line, which SnapshotValues relies on when it splits the
    // text at line breaks. A text of a, a quote and a line break comes out as "a\"\n".
    void Text(const std::string& key, std::string_view text) {
        std::string quoted = "\"";
        for (const char c : text) {
            switch (c) {
            case '\\':
            case '"':
                quoted += '\\';
                quoted += c;
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\r':
                quoted += "\\r";
                break;
            case '\t':
                quoted += "\\t";
                break;
            default:
                // Without the cast, a platform with signed char would see bytes from 0x80 up as
                // negative, hence below 0x20, and escape every non-ASCII letter. With it, 0xC3
                // counts as 195 and is written unchanged.
                if (static_cast<unsigned char>(c) < 0x20) {
                    // The longest result is four characters and the closing null, such as \x1b, so
                    // eight bytes are enough.
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
                    quoted += hex;
                } else {
                    quoted += c;
                }
            }
        }
        Line(key, quoted + '"');
    }
    void Flag(const std::string& key, bool value) { Line(key, value ? "true" : "false"); }
    void Number(const std::string& key, long long value) { Line(key, std::to_string(value)); }
    void Color(const std::string& key, TColor value) {
        char hex[16];
        // Pads to six digits, so 255 becomes 0x0000ff; a wider value is not cut, and even eight
        // digits fit the buffer.
        std::snprintf(hex, sizeof hex, "0x%06x", static_cast<unsigned>(value));
        Line(key, hex);
    }
    // The leading "# " is what SnapshotValues looks for, so this text becomes the prefix of the
    // keys that follow it.
    void Comment(const std::string& text) { out_ += "# " + text + "\n"; }
    const std::string& Str() const { return out_; }

  private:
    // SnapshotValues splits at the first " = ", so a key must not contain that sequence, while a
    // value may.
    void Line(const std::string& key, const std::string& value) { out_ += key + " = " + value + "\n"; }
    std::string out_;
};

void Dump(Snapshot& s, const std::string& name, const TGroupBox& box) {
    s.Text(name + ".Caption", box.Caption);
    s.Text(name + ".Hint", box.Hint);
    s.Flag(name + ".Enabled", box.Enabled);
    s.Flag(name + ".Visible", box.Visible);
}

// What a label and an edit field share, after their text.
template <typename T> void DumpTextControl(Snapshot& s, const std::string& name, const T& control) {
    s.Color(name + ".FontColor", control.FontColor);
    s.Flag(name + ".Enabled", control.Enabled);
    s.Flag(name + ".Visible", control.Visible);
    s.Text(name + ".Hint", control.Hint);
    s.Flag(name + ".ShowHint", control.ShowHint);
}

void Dump(Snapshot& s, const std::string& name, const TLabel& label) {
    s.Text(name + ".Caption", label.Caption);
    s.Flag(name + ".Bold", label.Bold);
    DumpTextControl(s, name, label);
}

void Dump(Snapshot& s, const std::string& name, const TEdit& edit) {
    s.Text(name + ".Text", edit.Text);
    DumpTextControl(s, name, edit);
}

// A picture is pinned down by its name and size; its pixels are not part of the snapshot.
void Dump(Snapshot& s, const std::string& name, const TImage& image) {
    s.Number(name + ".Width", image.Width);
    s.Number(name + ".Height", image.Height);
    s.Text(name + ".Hint", image.Hint);
    s.Flag(name + ".ShowHint", image.ShowHint);
    s.Flag(name + ".Transparent", image.Transparent);
    s.Text(name + ".PictureName", image.PictureName);
}

// A menu's items by their path of names, a submenu after its item.
void Dump(Snapshot& s, const std::string& path, const std::vector<TMenuItem>& items) {
    for (const TMenuItem& item : items) {
        // The path keeps equal item names in different submenus apart. Two siblings of the same
        // name would share a key, and SnapshotValues would keep just the later one.
        const std::string name = path + "." + item.Name;
        s.Text(name + ".Caption", item.Caption);
        s.Text(name + ".ShortCut", item.ShortCut);
        s.Flag(name + ".Default", item.Default);
        s.Flag(name + ".Enabled", item.Enabled);
        s.Flag(name + ".Visible", item.Visible);
        // The recursion ends at an item whose own list is empty, as the loop then has nothing to
        // run over.
        Dump(s, name, item.Items);
    }
}

void Dump(Snapshot& s, const std::string& name, const TMenu& menu) {
    s.Text(name + ".Name", menu.Name);
    Dump(s, name, menu.Items);
}

// Writes a whole table of controls. Each entry holds a name and a pointer to member, so the same
// table works on whichever TPrec1 is passed in, and the type T picks the Dump overload for the
// control.
template <typename T, std::size_t N>
void Dump(Snapshot& s, const TPrec1& m, const std::array<TControlRef<T>, N>& controls) {
    for (const TControlRef<T>& c : controls) {
        Dump(s, c.Name, m.*c.Member);
    }
}

void DumpWindow(Snapshot& s, const TPrec1& m) {
    s.Text("Caption", m.Caption);
    s.Text("ApplicationTitle", m.ApplicationTitle);
    s.Text("ApplicationIcon.Name", m.ApplicationIcon.Name);
    // The icon is optional, so it is tested before its hint is read; a fixed text keeps the line
    // in place while there is none.
    s.Text("TrayIcon1.Hint", m.TrayIcon1 ? m.TrayIcon1->Hint() : "(no tray icon)");
    s.Text("ComRec.Version", m.ComRec.Version);
    Dump(s, "MainMenu1", m.MainMenu1);
    Dump(s, "PopupMenu1", m.PopupMenu1);
    Dump(s, m, GroupBoxes);
    Dump(s, m, Edits);
    Dump(s, m, Labels);
    Dump(s, m, Images);
    // The Info window is a member of the model, so its texts can be read without ever showing it.
    const TInfoForm& info = m.InfoForm;
    s.Text("InfoForm.Caption", info.Caption);
    s.Flag("InfoForm.Visible", info.Visible);
    Dump(s, "InfoForm.Bevel1", info.Bevel1);
    Dump(s, "InfoForm.Label1", info.Label1);
    Dump(s, "InfoForm.Label2", info.Label2);
    Dump(s, "InfoForm.Label3", info.Label3);
    s.Text("InfoForm.Image1Name", info.Image1Name);
    s.Text("InfoForm.Image1Hint", info.Image1Hint);
}

// The snapshot of the window as it is made, and as it stands after
// start-up, and the fixed values of its class.
std::string FixedTexts() {
    Snapshot s;
    s.Comment("The main window model's fixed texts and controls (tests/core/MainWindowTest.cpp).");
    s.Comment("Written anew by tools/regen-chk.sh BUILD_DIR, or by this test with TEMPIX_REGEN=1.");
    s.Comment("The class");
    s.Text("TPrec1.WindowClassName", TPrec1::WindowClassName);
    s.Number("TPrec1.ClientWidth", TPrec1::ClientWidth);
    s.Number("TPrec1.ClientHeight", TPrec1::ClientHeight);
    s.Flag("TPrec1.HintsOn", TPrec1::HintsOn);
    s.Number("TPrec1.HintHidePause", TPrec1::HintHidePause);
    s.Number("TPrec1.HintMaxWidth", TPrec1::HintMaxWidth);
    s.Text("TPrec1.Label2FontName", TPrec1::Label2FontName);
    s.Text("TPrec1.NoticeCaption", TPrec1::NoticeCaption);
    s.Number("TInfoForm.ClientWidth", TInfoForm::ClientWidth);
    s.Number("TInfoForm.ClientHeight", TInfoForm::ClientHeight);
    // The local time fields after start-up follow the process's zone, the
    // one ctest gives every test: set here too, so that a run by hand agrees.
    setenv("TZ", "Europe/London", 1);
    // Makes the C library take up the new TZ now, before the Driver and its model are made.
    tzset();
    Driver d({"-NoReg"});
    s.Comment("As made, before FormCreate");
    // The same dump runs twice, so the file shows which values come from construction and which
    // from FormCreate.
    DumpWindow(s, d.model);
    d.model.FormCreate();
    s.Comment("After FormCreate");
    DumpWindow(s, d.model);
    return s.Str();
}

// A snapshot's values by key, each key under the comment line that opens
// its part ("As made" or "After FormCreate").
std::map<std::string, std::string> SnapshotValues(const std::string& text) {
    std::map<std::string, std::string> values;
    std::string part;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line with no line break runs to the end of the text; start then lands past the
        // end and the loop stops.
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        // Tested before the search for " = ", so that a comment line containing it is not taken
        // for a value.
        if (line.starts_with("# ")) {
            part = line.substr(2);
        } else if (const std::size_t eq = line.find(" = "); eq != std::string::npos) {
            // Under "After FormCreate", a line "ILab1.Enabled = true" is stored as "After
            // FormCreate: ILab1.Enabled" with the value "true". The part in the key keeps the two
            // dumps from overwriting each other.
            values[part + ": " + line.substr(0, eq)] = line.substr(eq + 3);
        } else {
            // A line of no known form, a blank one too, is kept as a key of its own, so that a
            // damaged file shows up as a difference.
            values[part + ": (a line that is no value) " + line] = "";
        }
    }
    return values;
}

TEST(MainWindow, FixedTextsMatchTheSnapshot) {
    const std::string path = TEMPIX_SOURCE_DIR "/tests/core/data/fixed-texts.txt";
    const std::string now = FixedTexts();
    // Only the exact value 1 rewrites the file. The null test has to come first, because a
    // string_view must not be built from a null pointer.
    if (const char* regen = std::getenv("TEMPIX_REGEN"); regen != nullptr && std::string_view(regen) == "1") {
        test::WriteFile(path, now);
        // Reading the file back shows that the write really took place.
        ASSERT_EQ(test::ReadFile(path), now) << "could not write " << path;
        return;
    }
    const std::string expected = test::ReadFile(path);
    ASSERT_FALSE(expected.empty()) << path << " is missing; TEMPIX_REGEN=1 writes it";
    // The whole texts decide between pass and fail; the maps below only explain a failure.
    if (now == expected) {
        return;
    }
    // Each value that changed, came or went, by its key.
    const std::map<std::string, std::string> was = SnapshotValues(expected);
    const std::map<std::string, std::string> is = SnapshotValues(now);
    for (const auto& [key, value] : was) {
        const auto found = is.find(key);
        if (found == is.end()) {
            ADD_FAILURE() << key << " is gone (it was " << value << ")";
        } else if (found->second != value) {
            ADD_FAILURE() << key << " is " << found->second << ", not " << value;
        }
    }
    // Keys found in both maps were compared in the loop above, so just the added ones are left to
    // report.
    for (const auto& [key, value] : is) {
        if (!was.contains(key)) {
            ADD_FAILURE() << key << " is new: " << value;
        }
    }
    // The maps are sorted by key, so lines that merely changed places compare equal here although
    // the texts differ. Without this message the failure would name no cause.
    if (was == is) {
        ADD_FAILURE() << "the same values in another order";
    }
    // Reached whenever the texts differ, so the test fails even if no single value was reported
    // above.
    ADD_FAILURE() << "the fixed texts differ from " << path
                  << "; if the change is meant, run this test with TEMPIX_REGEN=1 (or tools/regen-chk.sh "
                     "BUILD_DIR) and review the diff";
}

TEST(MainWindow, MenuItemsRunTheirCommandsByName) {
    struct Case {
        const char* item;
        // The expected return of MenuItemClick: whether the name leads to a command. Settings2
        // gives true even though no preferences hook is bound here.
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
        // A new model for each row, because a closed window or a shown Info window would carry
        // over into the next one.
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
    EXPECT_EQ(runs, 1);
}

TEST(MainWindow, HelpOpensThePageOrSaysItIsMissing) {
    Driver present({"-NoReg"});
    present.model.FormCreate();
    // Existing lists the files the scripted shell reports as present; here it matches the model's
    // default HelpFile.
    present.shell.Existing = {"HTML\\index.htm"};
    present.model.Info2Click();
    EXPECT_EQ(present.shell.Opened, std::vector<std::string>{"HTML\\index.htm"});
    EXPECT_TRUE(present.messages.Shown.empty());

    Driver missing({"-NoReg"});
    missing.model.FormCreate();
    missing.model.HelpFile = "/opt/tempix/HTML/index.htm";
    missing.model.Info2Click();
    EXPECT_TRUE(missing.shell.Opened.empty());
    // ASSERT rather than EXPECT, since the lines below index the first message and must not run on
    // an empty list.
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
    // The rows cover an empty list, no match, two matches where the upper one wins, and names that
    // differ only by an extra letter or by case, which must be passed over.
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
        // The area must be in place before FormCreate, which makes the tray icon through it.
        // FormShow then sets the MainWnd that the click brings forward.
        d.model.NotifyArea = &area;
        d.model.FormCreate();
        d.model.FormShow();
        // A left click on the icon, as the notification area delivers it.
        area.Method(TrayCallbackMessage, 0, Wm::LButtonDown);
        area.Method(TrayCallbackMessage, 0, Wm::LButtonUp);
        // One restore for the pair of messages: button down and button up together count as a
        // single click.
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
    // Compares addresses: the icon points at the model's own menu and has no copy of it.
    EXPECT_EQ(d.model.TrayIcon1->PopupMenu, &d.model.PopupMenu1);
    area.Visible = false;
    area.Method(TrayCallbackMessage, 0, Wm::RButtonDown);
    EXPECT_EQ(area.Popped, std::vector<std::string>{"PopupMenu1"});
}

TEST(MainWindow, ANotificationAreaThatRefusesTheIconFailsTheStartUp) {
    RecordingArea area;
    area.Refuse = true;
    Driver d({"-NoReg"});
    d.model.NotifyArea = &area;
    // A try block rather than a throw macro, so that the text of the error can be checked. If
    // nothing is thrown, FAIL leaves the test at once.
    try {
        d.model.FormCreate();
        FAIL() << "no error";
    } catch (const EOutOfResources& e) {
        EXPECT_STREQ(e.what(), "Cannot create shell notification icon");
    }
    // The failed start-up leaves no half-made icon behind, and the second timer has not been
    // started.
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
    // With MsgPopUp at 120 and the count at 0, 121 ticks pass without a pop-up and the next one
    // brings it.
    for (int tick = 1; tick <= 121; ++tick) {
        d.model.MsgTimerTimer();
    }
    EXPECT_EQ(app.Restores, 0);
    d.model.MsgTimerTimer();
    EXPECT_EQ(app.Restores, 1);
    // The pop-up itself puts the count back to 0, so the ticks that follow begin a full new round.
    EXPECT_EQ(d.model.ComRec.PopUpCount, 0);

    // 100 ticks, then a clock setting: the next pop-up is 122 ticks later.
    for (int tick = 1; tick <= 100; ++tick) {
        d.model.MsgTimerTimer();
    }
    d.model.Decoder.Previous.Follows = true;
    d.model.Decoder.Previous.UtcTime = Utc(2024, 6, 1, 10, 1);
    d.model.CheckSetClock();
    EXPECT_EQ(d.model.ComRec.PopUpCount, 0);
    // Had the count stayed at 100, the pop-up would have come at the 22nd tick of this loop; the
    // unchanged restore count below rules that out.
    for (int tick = 1; tick <= 121; ++tick) {
        d.model.MsgTimerTimer();
    }
    EXPECT_EQ(app.Restores, 1);
    d.model.MsgTimerTimer();
    EXPECT_EQ(app.Restores, 2);

    // Pop-ups switched off: the ticks do nothing.
    d.model.ComRec.AllowPopUp = false;
    // 300 ticks are more than two full rounds of 122, so a count that still ran would have shown
    // itself.
    for (int tick = 1; tick <= 300; ++tick) {
        d.model.MsgTimerTimer();
    }
    EXPECT_EQ(app.Restores, 2);
}

TEST(MainWindow, TipTimerFillsTheHintStateAndShowsTheHint) {
    Driver d({"-NoReg", "-PSet,1,28,"});
    d.model.FormCreate();
    // 41 is the smallest whole quality above the limit of 40 that this hint text needs.
    PushQuality(d.model.History, 41);
    d.model.Decoder.Pulse.Level = 30;
    d.model.TipTimerTimer();
    EXPECT_EQ(d.model.Tips.PrevLevel, 30);
    EXPECT_EQ(d.model.Tips.Level, 30);
    EXPECT_EQ(d.model.Tips.LastQuality, 41);
    // Minutes 22 after the reset, newest quality above 40.
    EXPECT_EQ(d.model.ILab1.Caption, "The signal quality of the last");
    EXPECT_EQ(d.model.F1Lab.Caption, "F1");
    EXPECT_EQ(d.model.ILab1.FontColor, d.model.Colors.TextColor);

    // Without the -PSet option no serial device is chosen, so the hint asks for one, in the error
    // colour instead of the text colour.
    Driver none({"-NoReg"});
    none.model.FormCreate();
    none.model.TipTimerTimer();
    EXPECT_EQ(none.model.ILab1.Caption, "Please select the serial device");
    EXPECT_EQ(none.model.ILab1.FontColor, none.model.Colors.ErrColor);
}

TEST(MainWindow, InfoWindowShowsWithoutBeingModalAndClosesWithItsBox) {
    Driver d({"-NoReg"});
    d.model.FormCreate();
    // A reference to the model's own member, so the checks below see each change of Visible as it
    // happens.
    const TInfoForm& info = d.model.InfoForm;
    // Its texts are in the snapshot; the licence line is the programs' own.
    EXPECT_EQ(info.Label3.Caption, LicenseLine);
    // The check above would pass whatever LicenseLine says; this one pins the licence itself.
    EXPECT_NE(info.Label3.Caption.find("GPL-3.0-or-later"), std::string::npos);
    EXPECT_FALSE(info.Visible);
    d.model.Info3Click();
    EXPECT_TRUE(info.Visible);
    d.model.Poll(); // the window goes on working beside it
    EXPECT_TRUE(info.Visible);
    d.model.InfoForm.FormClose();
    EXPECT_FALSE(info.Visible);
    // Closing only hides the window, so another command can show the same one again.
    d.model.Info1Click();
    EXPECT_TRUE(info.Visible);
}

TEST(MainWindow, OneChangeNoticePerEvent) {
    Driver d({"-NoReg", "-PSet,1,28,"});
    CountingView view;
    d.model.View = &view;
    d.model.FormCreate();
    EXPECT_EQ(view.Changes, 1);
    // The arrival of bytes and the advance of the clock give no notice of their own: these two
    // steps and the timer call add just one between them.
    d.port.Arrive({0xFC, 0xF0});
    d.ticks.Advance(3000);
    d.model.SecTimerTimer();
    EXPECT_EQ(view.Changes, 2);
    d.model.TipTimerTimer();
    EXPECT_EQ(view.Changes, 3);
    d.model.SystimerTimer(); // three seconds on since the start
    EXPECT_EQ(view.Changes, 4);
    // The tick clock goes from 3000 to 3100 ms, still within the third second. The further 1000 ms
    // below make 4100, a new second and so a new notice.
    d.ticks.Advance(100);
    d.model.SystimerTimer(); // the same second: nothing new to show
    EXPECT_EQ(view.Changes, 4);
    d.ticks.Advance(1000);
    d.model.SystimerTimer();
    EXPECT_EQ(view.Changes, 5);
    d.model.CloseApplication1Click();
    EXPECT_EQ(view.Changes, 6);
}

TEST(MainWindow, PicturesGoToTheFrontEndsCanvases) {
    Driver d({"-NoReg"});
    d.model.FormCreate();
    // The minute is recorded before the canvases are handed over, so its bar can reach them only
    // if the model draws its earlier state again.
    d.RecordMinute(43);
    TRasterCanvas history(341, 111);
    TRasterCanvas timing(205, 45);
    d.model.UseCanvases(history, timing);
    d.model.Render();
    // The frame and the bars drawn so far are on the new surfaces.
    EXPECT_EQ(history.Pixel(302, 50), QualityColor(43));
    EXPECT_EQ(timing.Texts().size(), 2U);
    d.model.Decoder.Pulse.Level = 30;
    d.model.ShowTimingState();
    d.model.Render();
    // Level 30 is looked for at x = 6 * 30 + 6 = 186, inside the canvas width of 205. Level has to
    // be set before ShowTimingState, which works from it.
    EXPECT_EQ(timing.Pixel(6 * 30 + 6, 10), TimingColor(30));
}

} // namespace
} // namespace tempix
