// Applying changed settings: the change flags, what each change restarts, the log records and the saved
// settings.
#include "tempix/settings/OptChange.h"
#include "tempix/core/MainPrefs.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/Form2Driver.h"
#include "core/MainDriver.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "tempix/core/Opt.h"
#include "tempix/settings/Reg.h"

namespace tempix {
namespace {

using test::Driver;

const char* SettingsKey = "\\SOFTWARE\\Valdorn\\Tempix";

// The main window with its preferences dialog, both on doubles. The dialog
// lists the ports of the scripted port under the hardware key.
struct Prefs {
    explicit Prefs(std::vector<std::string> params) : d(std::move(params)) {
        test::ListInRegistry(d.store, {"COM1", "COM2", "COM3"});
        form.View = &view;
        BindPreferences(d.model, form);
    }
    // Runs the preferences command with the user's events.
    void Edit(const std::function<void(TForm2&)>& script) {
        view.Script = script;
        d.model.Settings2Click();
    }
    bool Saved() {
        if (!d.store.OpenKey(SettingsKey, false)) {
            return false;
        }
        d.store.CloseKey();
        return true;
    }
    std::int32_t Stored(const std::string& name) {
        std::int32_t value = -1;
        EXPECT_TRUE(d.store.OpenKey(SettingsKey, false));
        EXPECT_TRUE(d.store.ReadInteger(name, value)) << name;
        d.store.CloseKey();
        return value;
    }

    Driver d;
    test::ScriptedSaveDialog saveDialog;
    test::ScriptedColorDialog colorDialog;
    test::ScriptedForm2View view;
    TForm2 form{{d.port, d.store, d.shell, d.clock, d.messages, saveDialog, colorDialog}};
};

TEST(CompareSettings, EachFieldSetsItsFlag) {
    TOptRec live;
    SetDefaults(live);
    TColorSet colors;
    InitColors(colors, RGBColour(240, 240, 240));
    struct Case {
        const char* what;
        std::function<void(TOptRec&, TColorSet&)> change;
        std::uint8_t flags;
    };
    const Case cases[] = {
        {"nothing", [](TOptRec&, TColorSet&) {}, 0},
        {"AllowPopUp", [](TOptRec& r, TColorSet&) { r.AllowPopUp = true; }, ChangePopUp},
        {"MsgPopUp", [](TOptRec& r, TColorSet&) { r.MsgPopUp = 360; }, ChangePopUp},
        {"AllowDiff", [](TOptRec& r, TColorSet&) { r.AllowDiff = false; }, ChangePopUp},
        {"Diff", [](TOptRec& r, TColorSet&) { r.Diff = 10; }, ChangePopUp},
        {"DateFormat", [](TOptRec& r, TColorSet&) { r.DateFormat = 3; }, ChangeDisplay},
        {"TimeFormat", [](TOptRec& r, TColorSet&) { r.TimeFormat = 1; }, ChangeDisplay},
        {"OneSync", [](TOptRec& r, TColorSet&) { r.OneSync = true; }, ChangeDisplay},
        {"Log.FileName", [](TOptRec& r, TColorSet&) { r.Log.FileName = "x"; }, ChangeLog},
        {"Log.Active", [](TOptRec& r, TColorSet&) { r.Log.Active = true; }, ChangeLog},
        {"State", [](TOptRec& r, TColorSet&) { r.State = TPortState::Open; }, ChangePort},
        {"ComPort", [](TOptRec& r, TColorSet&) { r.ComPort = 2; }, ChangePort},
        {"NormCheck", [](TOptRec& r, TColorSet&) { r.NormCheck = false; }, ChangePort},
        {"TextColor", [](TOptRec&, TColorSet& c) { c.TextColor = 1; }, ChangePort},
        {"GridColor", [](TOptRec&, TColorSet& c) { c.GridColor = 1; }, ChangePort},
        {"BackColor", [](TOptRec&, TColorSet& c) { c.BackColor = 1; }, ChangePort},
        // Not compared: no control changes them, and they are never taken over.
        {"Baud", [](TOptRec& r, TColorSet&) { r.Baud = 50; }, 0},
        {"PopUpCount", [](TOptRec& r, TColorSet&) { r.PopUpCount = 9; }, 0},
        {"Version", [](TOptRec& r, TColorSet&) { r.Version = "x"; }, 0},
        {"all",
         [](TOptRec& r, TColorSet&) {
             r.Diff = 10;
             r.OneSync = true;
             r.Log.Active = true;
             r.ComPort = 5;
         },
         ChangePopUp | ChangeDisplay | ChangeLog | ChangePort},
    };
    for (const Case& c : cases) {
        TOptRec edited = live;
        TColorSet editedColors = colors;
        c.change(edited, editedColors);
        EXPECT_EQ(CompareSettings(live, edited, colors, editedColors), c.flags) << c.what;
    }
}

TEST(EditPreferences, CancelOrNoChangeAppliesLogsAndSavesNothing) {
    test::TempDir dir("tempix-prefs");
    const std::string log = dir / "log.mfs";
    for (const bool pressOk : {false, true}) {
        Prefs p({"-PSet,1,28,0," + log + ","});
        p.d.model.FormCreate();
        const std::string before = test::ReadFile(log);
        p.Edit([&](TForm2& f) {
            if (pressOk) {
                f.BitBtn1Click();
            } else {
                f.RadioButton5Click(); // changed, then cancelled
                f.BitBtn2Click();
            }
        });
        EXPECT_EQ(test::ReadFile(log), before);
        EXPECT_FALSE(p.Saved());
        EXPECT_EQ(p.d.port.Opens, 1);
        EXPECT_EQ(p.d.port.Closes, 0);
        EXPECT_TRUE(p.d.model.ComRec.NormCheck);
        EXPECT_TRUE(p.d.model.Enabled);
    }
}

TEST(EditPreferences, OnlyAColourChangedRestartsReception) {
    Prefs p({"-NoReg", "-PSet,1,28,"});
    p.d.model.FormCreate();
    // Reception under way: a poll ran, bytes came, the history has minutes.
    p.d.port.Arrive({0xFC, 0xF0});
    p.d.PollAfter(3000);
    PushQuality(p.d.model.History, 40);
    ASSERT_EQ(p.d.model.SecTimer.Interval, 300U);
    p.colorDialog.Chosen = RGBColour(0, 120, 0);
    p.Edit([](TForm2& f) {
        f.ListBox1.ItemIndex = 2;
        f.Button1Click();
        f.BitBtn1Click();
    });
    EXPECT_EQ(p.d.model.Colors.BackColor, RGBColour(0, 120, 0));
    EXPECT_EQ(p.d.port.Closes, 1);
    EXPECT_EQ(p.d.port.Opens, 2);
    EXPECT_EQ(p.d.model.ComRec.State, TPortState::Open);
    EXPECT_EQ(QualityAt(p.d.model.History, 1), 0);
    EXPECT_EQ(p.d.model.Decoder.Pulse.Stamp0, 0U);
    EXPECT_EQ(p.d.model.Decoder.Pulse.Level, 28);
    EXPECT_TRUE(p.d.model.SecTimer.Enabled);
    EXPECT_EQ(p.d.model.SecTimer.Interval, 3000U);
    EXPECT_EQ(p.Stored("BackColor1"), 120 << 8);
}

TEST(EditPreferences, OnlyTheDateFormatChangedLeavesReceptionAlone) {
    Prefs p({"-NoReg", "-PSet,1,28,"});
    p.d.model.FormCreate();
    p.d.port.Arrive({0xFC, 0xF0});
    p.d.PollAfter(3000);
    const std::uint32_t stamp = p.d.model.Decoder.Pulse.Stamp0;
    p.Edit([](TForm2& f) {
        f.ComboBox2.ItemIndex = 4;
        f.ComboBox2Change();
        f.BitBtn1Click();
    });
    EXPECT_EQ(p.d.model.ComRec.DateFormat, 4);
    EXPECT_EQ(p.d.port.Opens, 1);
    EXPECT_EQ(p.d.port.Closes, 0);
    EXPECT_EQ(p.d.model.Decoder.Pulse.Stamp0, stamp);
    EXPECT_TRUE(p.d.model.SecTimer.Enabled);
    EXPECT_EQ(p.d.model.SecTimer.Interval, 300U);
    EXPECT_EQ(p.Stored("DateFormat"), 4);
}

TEST(EditPreferences, APortThatFailsToOpenIsSavedAsCouldNotBeOpened) {
    Prefs p({"-NoReg", "-PSet,1,28,"});
    p.d.model.FormCreate();
    p.d.port.Missing = {"COM3"};
    p.Edit([&](TForm2& f) {
        f.ComboBoxCOM.Text = "COM3";
        f.ComboBoxCOMChange();
        f.BitBtn1Click();
    });
    EXPECT_EQ(p.d.port.Closes, 1);
    EXPECT_EQ(p.d.model.ComRec.State, TPortState::NotOpened);
    EXPECT_EQ(p.d.model.ComRec.ComPort, 3);
    EXPECT_FALSE(p.d.model.SecTimer.Enabled);
    EXPECT_EQ(p.d.model.Label11.Caption, "Could not be opened");
    EXPECT_EQ(p.Stored("State"), 4);
    EXPECT_EQ(p.Stored("ComPort"), 3);
}

// A port that went away or was missing at start shows as "Could not be
// opened", yet it is still the port asked for: left as it was, it stays
// awaited and is stored as chosen (a stored State 4 would never be opened
// at the next start), also when a colour restarts reception or the poll
// opened it while the dialog was open; chosen away, it is awaited no more.
TEST(EditPreferences, AnAwaitedPortLeftAsItWasStaysAskedFor) {
    struct Case {
        const char* What;
        std::function<void(Prefs&, TForm2&)> Script;
        TPortState State;
        bool Awaited;
        int Attempts; // opens tried by the dialog's change
    };
    const Case cases[] = {
        {"date format changed",
         [](Prefs&, TForm2& f) {
             f.ComboBox2.ItemIndex = 4;
             f.ComboBox2Change();
         },
         TPortState::NotOpened, true, 0},
        {"a colour changed",
         [](Prefs&, TForm2& f) {
             f.ListBox1.ItemIndex = 2;
             f.Button1Click();
         },
         TPortState::NotOpened, true, 1},
        {"opened by the poll meanwhile",
         [](Prefs& p, TForm2& f) {
             p.d.port.Missing.clear();
             p.d.PollAfter(3000);
             f.ComboBox2.ItemIndex = 4;
             f.ComboBox2Change();
         },
         TPortState::Open, false, 1},
        {"no port chosen",
         [](Prefs&, TForm2& f) {
             f.ComboBoxCOM.Text = "Not Selected";
             f.ComboBoxCOMChange();
         },
         TPortState::NotSelected, false, 0},
    };
    for (const Case& c : cases) {
        Prefs p({"-NoReg", "-PSet,1,28,"});
        p.d.port.Missing = {"COM1"};
        p.d.model.FormCreate();
        ASSERT_TRUE(p.d.model.PortRetry.Awaited);
        p.Edit([&](TForm2& f) {
            c.Script(p, f);
            f.BitBtn1Click();
        });
        EXPECT_EQ(p.d.model.ComRec.State, c.State) << c.What;
        EXPECT_EQ(p.d.model.PortRetry.Awaited, c.Awaited) << c.What;
        EXPECT_EQ(p.d.port.Attempts, 1 + c.Attempts) << c.What;
        EXPECT_EQ(p.d.port.Closes, 0) << c.What;
        EXPECT_EQ(p.d.model.SecTimer.Enabled, c.State != TPortState::NotSelected) << c.What;
        EXPECT_EQ(p.Stored("State"), c.State == TPortState::NotSelected ? 2 : 1) << c.What;
        EXPECT_EQ(p.Stored("ComPort"), 1) << c.What;
    }
}

TEST(EditPreferences, SettingsChangedWithNoRegAreStillStored) {
    Prefs p({"-NoReg"});
    p.d.model.FormCreate();
    ASSERT_FALSE(p.Saved());
    p.Edit([](TForm2& f) {
        f.RadioButton2Click();
        f.BitBtn1Click();
    });
    EXPECT_EQ(p.Stored("MsgPopUp"), 360);
    EXPECT_EQ(p.Stored("AllowPopUp"), 1);
    TOptRec loaded = p.d.model.ComRec;
    TColorSet colors = p.d.model.Colors;
    std::string help = DefaultHelpFile;
    bool readOk = false;
    bool checkOk = false;
    LoadSettings(p.d.store, p.d.shell, loaded, colors, help, readOk, checkOk);
    EXPECT_TRUE(readOk);
    EXPECT_TRUE(checkOk);
}

TEST(EditPreferences, PopUpSwitchedOnTakesEffectAtTheNextStart) {
    Prefs p({"-NoReg"});
    p.d.model.FormCreate();
    ASSERT_FALSE(p.d.model.MsgTimer.Enabled);
    p.Edit([](TForm2& f) {
        f.RadioButton1Click();
        f.BitBtn1Click();
    });
    EXPECT_TRUE(p.d.model.ComRec.AllowPopUp);
    EXPECT_EQ(p.d.model.ComRec.MsgPopUp, 120);
    EXPECT_FALSE(p.d.model.MsgTimer.Enabled);
}

TEST(EditPreferences, TheMainWindowIsDisabledWhileTheTimersGoOn) {
    Prefs p({"-NoReg", "-PSet,1,28,"});
    p.d.model.FormCreate();
    bool enabledInside = true;
    std::uint8_t countInside = 0;
    p.Edit([&](TForm2& f) {
        enabledInside = p.d.model.Enabled;
        p.d.port.Arrive({0xFC});
        p.d.PollAfter(3000);
        p.d.model.SystimerTimer();
        countInside = p.d.model.Decoder.Pulse.Count;
        f.BitBtn2Click();
    });
    EXPECT_FALSE(enabledInside);
    EXPECT_EQ(countInside, 1);
    EXPECT_TRUE(p.d.model.Enabled);
    EXPECT_EQ(p.view.Shown, 1);
}

TEST(EditPreferences, NothingIsAppliedWhenTheProgramClosedMeanwhile) {
    Prefs p({"-NoReg", "-PSet,1,28,"});
    p.d.model.FormCreate();
    p.Edit([&](TForm2& f) {
        f.ComboBoxCOM.Text = "COM2";
        f.BitBtn1Click();
        p.d.model.CloseApplication2Click(); // the tray menu
    });
    EXPECT_TRUE(p.d.model.Closed());
    EXPECT_EQ(p.d.port.Opens, 1);
    EXPECT_FALSE(p.Saved());
}

// The text lines of a log as written, with their "* " prefix and CR LF.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) {
        text += "* " + l + "\r\n";
    }
    return text;
}

const std::string Stars = " " + std::string(46, '*');
const std::string Tildes(46, '~');

std::vector<std::string> SettingsBlock(const std::vector<std::string>& status) {
    std::vector<std::string> lines = {Tildes, "~~~ Settings !!! ~~~", Tildes};
    lines.insert(lines.end(), status.begin(), status.end());
    lines.insert(lines.end(), {"PopUp Window off . ", "Allowed time difference : 120 min.",
                               "Normal Checklevel . ", Tildes, ""});
    return lines;
}

const std::vector<std::string> Moment = {
    " - Starttime(GMT - Greenwich Mean Time) : 10:00, 01/06/2024",
    " - Starttime(local Time)                : 11:00, 01/06/2024",
    " - running Timezone                     : GMT",
};

TEST(EditPreferences, LogRecordsOfAChangeOfLogFileAndPortByteForByte) {
    test::TempDir dir("tempix-prefs");
    const std::string oldLog = dir / "old.mfs";
    const std::string newLog = dir / "new.mfs";
    Prefs p({"-NoReg", "-PSet,1,28,0," + oldLog + ","});
    p.d.model.FormCreate();
    p.d.port.Arrive({0xFC, 0xF0});
    p.d.PollAfter(3000); // an open row of values in the old file
    const std::string oldBefore = test::ReadFile(oldLog);
    p.saveDialog.Answers = {newLog};
    p.Edit([](TForm2& f) {
        f.ButtonFileNameClick();
        f.ComboBoxCOM.Text = "COM2";
        f.BitBtn1Click();
    });
    EXPECT_EQ(test::ReadFile(oldLog),
              oldBefore + "\r\n" +
                  Lines({std::string(45, '-'), "--- Logfile  option has changed !         ---",
                         "--- Program will be closed.               ---", std::string(45, '-')}));
    std::vector<std::string> expected = {Stars, " *** Driver for timereceiver Tempix 60kHz ***", Stars, "",
                                         " + *** General system information ***"};
    expected.insert(expected.end(), Moment.begin(), Moment.end());
    expected.insert(expected.end(), {" + " + std::string(34, '*'), ""});
    const std::vector<std::string> com2 = {"Version  : v1.0.1", "Status   : 1", "Port     : COM2",
                                           "Baudrate : 28"};
    const std::vector<std::string> block = SettingsBlock(com2);
    expected.insert(expected.end(), block.begin(), block.end());
    expected.insert(expected.end(), {Stars, " Option has changed !!!", Stars});
    expected.insert(expected.end(), Moment.begin(), Moment.end());
    expected.insert(expected.end(), {Stars, ""});
    expected.insert(expected.end(), block.begin(), block.end());
    EXPECT_EQ(test::ReadFile(newLog), Lines(expected));
    EXPECT_EQ(p.d.model.ComRec.Log.FileName, newLog);
    EXPECT_EQ(p.d.port.OpenName, "COM2");
}

TEST(EditPreferences, LogSwitchedOffEndsTheOldFileAndWritesNothingElse) {
    test::TempDir dir("tempix-prefs");
    const std::string log = dir / "log.mfs";
    Prefs p({"-NoReg", "-PSet,1,28,0," + log + ","});
    p.d.model.FormCreate();
    p.Edit([](TForm2& f) {
        f.CheckBoxLog.Checked = false;
        f.CheckBoxLogClick();
        f.ComboBoxCOM.Text = "COM2";
        f.BitBtn1Click();
    });
    const std::string text = test::ReadFile(log);
    EXPECT_EQ(text.substr(text.size() - 49), "* " + std::string(45, '-') + "\r\n");
    EXPECT_EQ(text.find("Option has changed"), std::string::npos);
    EXPECT_FALSE(p.d.model.ComRec.Log.Active);
    EXPECT_EQ(p.d.model.ComRec.Log.FileName, log); // the old name stays
    EXPECT_EQ(p.Stored("AllowLog"), 0);
}

TEST(EditPreferences, AnExistingFileChosenIsEmptiedOnlyWhenTheChangeIsApplied) {
    test::TempDir dir("tempix-prefs");
    const std::string log = dir / "kept.mfs";
    test::WriteFile(log, "* yesterday\r\n");
    Prefs p({"-NoReg"});
    p.d.model.FormCreate();
    p.saveDialog.Answers = {log};
    p.Edit([&](TForm2& f) {
        f.CheckBoxLog.Checked = true;
        f.CheckBoxLogClick();
        f.ButtonFileNameClick();
        EXPECT_EQ(test::ReadFile(log), "* yesterday\r\n");
        f.BitBtn1Click();
    });
    EXPECT_EQ(test::ReadFile(log).rfind("* " + Stars + "\r\n", 0), 0U);
    EXPECT_EQ(test::ReadFile(log).find("yesterday"), std::string::npos);
    EXPECT_TRUE(p.d.model.ComRec.Log.Active);
}

TEST(EditPreferences, ALogThatFailedWhileTheDialogWasOpenIsNotStartedAgain) {
    test::TempDir dir("tempix-prefs");
    const std::string log = dir / "log.mfs";
    for (const bool pressOk : {false, true}) {
        Prefs p({"-NoReg", "-PSet,1,28,0," + log + ","});
        p.d.model.FormCreate();
        p.Edit([&](TForm2& f) {
            // The poll's log fails behind the dialog (the disk filled up):
            // the poll reports it and switches logging off.
            TextClose(p.d.model.ComRec.Log.LogFile);
            test::WriteFile(log, "* what was logged\r\n");
            p.d.port.Arrive({0xFC});
            p.d.PollAfter(3000);
            ASSERT_FALSE(p.d.model.ComRec.Log.Active);
            f.RadioButton2Click();
            if (pressOk) {
                f.BitBtn1Click();
            }
        });
        EXPECT_EQ(test::ReadFile(log), "* what was logged\r\n") << pressOk;
        EXPECT_FALSE(p.d.model.ComRec.Log.Active);
        EXPECT_EQ(p.d.model.ComRec.MsgPopUp, pressOk ? 360 : 0);
        EXPECT_EQ(p.d.messages.Shown.size(), 1U);
    }
}

TEST(EditPreferences, ALogRecordThatFailsIsReportedAndTheChangeStillCompletes) {
    // /dev/full opens but takes no byte: the new file's banner fails.
    Prefs p({"-NoReg", "-PSet,1,28,"});
    p.d.model.FormCreate();
    p.saveDialog.Answers = {"/dev/full"};
    p.Edit([](TForm2& f) {
        f.CheckBoxLog.Checked = true;
        f.CheckBoxLogClick();
        f.ButtonFileNameClick();
        f.ComboBoxCOM.Text = "COM2";
        f.BitBtn1Click();
    });
    ASSERT_EQ(p.d.messages.Shown.size(), 1U);
    EXPECT_NE(p.d.messages.Shown[0].find("\"/dev/full\""), std::string::npos);
    EXPECT_NE(p.d.messages.Shown[0].find("No space left on device"), std::string::npos);
    EXPECT_FALSE(p.d.model.ComRec.Log.Active);
    // The port change after it was applied, the window enabled, the settings saved.
    EXPECT_EQ(p.d.port.OpenName, "COM2");
    EXPECT_TRUE(p.d.model.SecTimer.Enabled);
    EXPECT_TRUE(p.d.model.Enabled);
    EXPECT_EQ(p.Stored("ComPort"), 2);
    EXPECT_EQ(p.Stored("AllowLog"), 0);
}

} // namespace
} // namespace tempix
