// The preferences dialog model: port box, pop-up and difference tables, log file, formats, colours, pictures.
#include "tempix/core/Opt.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/Form2Driver.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "tempix/log/StrFkt.h"
#include "tempix/settings/OptChange.h"

namespace tempix {
namespace {

using test::Form2Driver;
using test::ListInRegistry;

TOptRec Settings() {
    TOptRec r;
    SetDefaults(r);
    r.Version = "v1.0.1";
    return r;
}

// RunDialog starts each run from this same set, so a test can call Colours() again to learn the
// values before the edit, as c0 does in the colour test.
TColorSet Colours() {
    TColorSet c;
    InitColors(c, RGBColour(240, 240, 240));
    return c;
}

// Runs the dialog once with a script of user events and returns the
// records as the caller has them afterwards.
struct Edited {
    TOptRec Opt;
    TColorSet Colors;
};

Edited RunDialog(Form2Driver& d, const TOptRec& opt, const std::function<void(TForm2&)>& script) {
    // The records are copied here, so the caller's opt stays unchanged and can start a second run.
    Edited e{opt, Colours()};
    // The script must be set before EditSettings, which runs it before returning. That is why
    // scripts may capture the caller's locals by reference and why those locals can be checked
    // right after the run.
    d.view.Script = script;
    d.form.EditSettings(e.Opt, e.Colors);
    return e;
}

TEST(Form2PortBox, StateDecidesTheTextAndOkWhatIsStored) {
    struct Case {
        TPortState state;
        std::vector<std::string> listed;
        std::vector<std::string> missing;
        const char* text;
        TPortState stored;
    };
    // The rows with the raw numbers 0 and 5 show how other state values are treated: the box reads
    // "ComRec.State false" and OK stores NotOpened instead of the number.
    const Case cases[] = {
        {TPortState{0}, {"COM1"}, {}, "ComRec.State false", TPortState::NotOpened},
        {TPortState::NotSelected, {"COM1"}, {}, "Not Selected", TPortState::NotSelected},
        {TPortState{5}, {"COM1"}, {}, "ComRec.State false", TPortState::NotOpened},
        {TPortState::NotOpened, {"COM1"}, {}, "Could not be opened", TPortState::NotOpened},
        // No port passes the test: the box says so and OK keeps it.
        {TPortState::NotSelected, {"COM1"}, {"COM1"}, "Every Port in Use", TPortState::EveryPortInUse},
        // The driver's own port is the only one and fails the test-open
        // (the driver holds it): it is listed, counts, and OK keeps it open.
        {TPortState::Open, {"COM1"}, {"COM1"}, "COM1", TPortState::Open},
    };
    for (const Case& c : cases) {
        Form2Driver d;
        ListInRegistry(d.store, c.listed);
        d.port.Missing = c.missing;
        // COM2 to COM20 are made to fail, so the fallback probe of COM1..COM20 can't find a port
        // of its own. COM1 alone decides whether the box has a port to offer.
        for (int n = 2; n <= 20; ++n) {
            d.port.Missing.push_back("COM" + std::to_string(n));
        }
        TOptRec opt = Settings();
        opt.State = c.state;
        // The port number is 1 in every row, so the state alone decides whether COM1 counts as the
        // driver's own port. The last two rows differ only there: with NotSelected a failing COM1
        // gives "Every Port in Use", with Open it is still listed.
        opt.ComPort = 1;
        std::string text;
        const Edited e = RunDialog(d, opt, [&](TForm2& f) {
            text = f.ComboBoxCOM.Text;
            f.BitBtn1Click();
        });
        EXPECT_EQ(text, c.text) << int(PortStateNumber(c.state));
        EXPECT_EQ(e.Opt.State, c.stored) << int(PortStateNumber(c.state));
        EXPECT_TRUE(e.Opt.Accepted);
    }
}

TEST(Form2PortBox, TypedTextsOnOk) {
    struct Case {
        const char* text;
        TPortState state;
        std::uint8_t comPort;
    };
    // COM20 is accepted although the registry lists just COM3 and COM7, so OK goes by the text and
    // not by the list. A text that names no accepted port changes the state but leaves the port
    // number at 3.
    const Case cases[] = {
        {"", TPortState::NotOpened, 3},      // an emptied box
        {"COM21", TPortState::NotOpened, 3}, // a port name beyond COM20
        {"com7", TPortState::NotOpened, 3},  // names are compared exactly
        {"COM7", TPortState::Open, 7},
        {"COM20", TPortState::Open, 20},
        {"Every Port in Use", TPortState::EveryPortInUse, 3},
        {"Not Selected", TPortState::NotSelected, 3},
        {"Could not be opened", TPortState::NotOpened, 3},
        {"ComRec.State false", TPortState::NotOpened, 3},
    };
    for (const Case& c : cases) {
        Form2Driver d;
        ListInRegistry(d.store, {"COM3", "COM7"});
        TOptRec opt = Settings();
        // Starting from an open COM3 makes both effects visible: the state must move away from
        // Open for the rejected texts, and the number 3 must survive them.
        opt.State = TPortState::Open;
        opt.ComPort = 3;
        const Edited e = RunDialog(d, opt, [&](TForm2& f) {
            f.ComboBoxCOM.Text = c.text;
            f.ComboBoxCOMChange();
            f.BitBtn1Click();
        });
        EXPECT_EQ(e.Opt.State, c.state) << c.text;
        EXPECT_EQ(e.Opt.ComPort, c.comPort) << c.text;
    }
}

TEST(Form2PortBox, ChangingTheBoxShowsTheFifoWarningForTheRestOfTheRun) {
    Form2Driver d;
    ListInRegistry(d.store, {"COM1"});
    RunDialog(d, Settings(), [](TForm2& f) {
        EXPECT_FALSE(f.Label15.Visible);
        f.ComboBoxCOM.Text = "COM1";
        f.ComboBoxCOMChange();
        // The handler looks the text up in the list and selects its item; COM1 is the single
        // registered port, hence index 0.
        EXPECT_EQ(f.ComboBoxCOM.ItemIndex, 0);
        // The run is cancelled on purpose: the warning belongs to the form and not to the edited
        // records, so it must still show in the second run on the same driver.
        f.BitBtn2Click();
    });
    RunDialog(d, Settings(), [](TForm2& f) {
        for (const TLabel* l : {&f.Label15, &f.Label16, &f.Label17}) {
            EXPECT_TRUE(l->Visible) << l->Caption;
        }
        EXPECT_EQ(f.Label16.FontColor, RGBColour(128, 0, 0));
    });
}

TEST(Form2ListPorts, RegistryEntriesAreTestedAndTheProbeRunsOnlyWhenNoneIsFound) {
    struct Case {
        std::vector<std::string> listed;
        std::vector<std::string> missing;
        std::uint8_t current;
        std::vector<std::string> items;
        std::uint8_t count;
    };
    // As the missing list this leaves exactly one port for the probe to find. COM9 is registered
    // but fails its test, so the probe runs and returns COM4 with a count of 1.
    std::vector<std::string> allButCom4;
    for (int n = 1; n <= 20; ++n) {
        if (n != 4) {
            allButCom4.push_back("COM" + std::to_string(n));
        }
    }
    // Used in two roles below: as the expected items when no port is missing, and as the missing
    // list when even the probe must come back empty.
    std::vector<std::string> comOneToTwenty;
    for (int n = 1; n <= 20; ++n) {
        comOneToTwenty.push_back("COM" + std::to_string(n));
    }
    const Case cases[] = {
        {{"COM1", "COM2", "COM3"}, {"COM2"}, 0, {"COM1", "COM3"}, 2},
        // Ports above COM20 are tested and listed like any other.
        {{"COM25", "COM1"}, {}, 0, {"COM25", "COM1"}, 2},
        // The driver's own port is listed without a test and counts.
        {{"COM1", "COM2"}, {"COM1"}, 1, {"COM1", "COM2"}, 2},
        // Nothing passes: COM1..COM20 are probed instead.
        {{"COM9"}, allButCom4, 0, {"COM4"}, 1},
        {{}, {}, 0, comOneToTwenty, 20},
        {{}, comOneToTwenty, 0, {}, 0},
    };
    for (const Case& c : cases) {
        Form2Driver d;
        ListInRegistry(d.store, c.listed);
        d.port.Missing = c.missing;
        // ListPorts is called without showing the dialog. Its argument is the number of the
        // driver's own port, 0 for none, and its result must agree with the number of items it put
        // in the box.
        EXPECT_EQ(d.form.ListPorts(c.current), c.count) << c.listed.size();
        EXPECT_EQ(d.form.ComboBoxCOM.Items, c.items) << c.listed.size();
    }
}

TEST(Form2ListPorts, AKeyThatCannotBeOpenedMeansTheProbe) {
    Form2Driver d;
    // The refused key is passed through NormaliseKey so that it has the store's form of the path.
    d.store.RefuseOpen.push_back(NormaliseKey("\\HARDWARE\\DeviceMap\\SerialComm\\"));
    d.port.Missing = {"COM1"};
    // The probe covers 20 ports and COM1 is missing, so 19 remain and the list starts with COM2.
    EXPECT_EQ(d.form.ListPorts(0), 19);
    EXPECT_EQ(d.form.ComboBoxCOM.Items.front(), "COM2");
}

TEST(Form2PopUp, ButtonShownAndValuesStored) {
    struct Case {
        bool allow;
        std::int32_t minutes;
        int checked; // 1..4
        bool storedAllow;
        std::int32_t storedMinutes;
    };
    // The rows sit on both sides of each limit: 1 to 359 minutes select button 1 and are stored as
    // 120, 360 to 1439 button 2 and 360, 1440 to 9999 button 3 and 1440. So 359 comes back as 120.
    // Zero, 10000 or a disallowed pop-up select button 4, which switches AllowPopUp off but keeps
    // the minutes as they were.
    const Case cases[] = {
        {true, 1, 1, true, 120},        {true, 359, 1, true, 120},   {true, 360, 2, true, 360},
        {true, 1439, 2, true, 360},     {true, 1440, 3, true, 1440}, {true, 9999, 3, true, 1440},
        {true, 10000, 4, false, 10000}, {true, 0, 4, false, 0},      {false, 120, 4, false, 120},
    };
    for (const Case& c : cases) {
        Form2Driver d;
        TOptRec opt = Settings();
        opt.AllowPopUp = c.allow;
        opt.MsgPopUp = c.minutes;
        std::vector<bool> checked;
        const Edited e = RunDialog(d, opt, [&](TForm2& f) {
            // The buttons are read before OK, so this is what the form made of the record and not
            // the result of a click.
            checked = {f.RadioButton1.Checked, f.RadioButton2.Checked, f.RadioButton3.Checked,
                       f.RadioButton4.Checked};
            f.BitBtn1Click();
        });
        std::vector<bool> expected(4, false);
        // The table counts buttons from 1 and the vector from 0, so button 4 is expected[3].
        // Comparing whole vectors also proves that no second button is checked.
        expected[static_cast<std::size_t>(c.checked - 1)] = true;
        EXPECT_EQ(checked, expected) << c.minutes;
        EXPECT_EQ(e.Opt.AllowPopUp, c.storedAllow) << c.minutes;
        EXPECT_EQ(e.Opt.MsgPopUp, c.storedMinutes) << c.minutes;
    }
}

TEST(Form2PopUp, ClicksLeaveExactlyOneButtonChecked) {
    Form2Driver d;
    const Edited e = RunDialog(d, Settings(), [](TForm2& f) {
        // The click handler itself checks its button and clears the others. The last click wins:
        // button 3 after button 2 stores 1440, not 360.
        f.RadioButton2Click();
        EXPECT_TRUE(f.RadioButton2.Checked);
        EXPECT_FALSE(f.RadioButton4.Checked);
        f.RadioButton3Click();
        EXPECT_FALSE(f.RadioButton2.Checked);
        f.BitBtn1Click();
    });
    EXPECT_TRUE(e.Opt.AllowPopUp);
    EXPECT_EQ(e.Opt.MsgPopUp, 1440);
}

TEST(Form2Diff, ItemShownAndValueStored) {
    struct Case {
        std::int32_t diff;
        int shown;
        int chosen; // -2: leave as shown
        std::int32_t stored;
    };
    // A difference that has no item, such as 45 or 0, shows item 3 and is stored as 120 even if
    // the user touches nothing. Indexes outside 0..5, here 6 and -1, also end at 120.
    const Case cases[] = {
        {10, 0, -2, 10},   {30, 1, -2, 30},     {60, 2, -2, 60},   {120, 3, -2, 120},
        {360, 4, -2, 360}, {1440, 5, -2, 1440}, {45, 3, -2, 120},  {0, 3, -2, 120},
        {10, 0, 6, 120},   {10, 0, -1, 120},    {120, 3, 5, 1440},
    };
    for (const Case& c : cases) {
        Form2Driver d;
        TOptRec opt = Settings();
        opt.Diff = c.diff;
        // No row expects -9, so the check below fails if the script did not run.
        int shown = -9;
        const Edited e = RunDialog(d, opt, [&](TForm2& f) {
            shown = f.ComboBoxVers.ItemIndex;
            // The marker is -2 because -1 is a real case in the table: a box with no selection.
            if (c.chosen != -2) {
                f.ComboBoxVers.ItemIndex = c.chosen;
            }
            f.BitBtn1Click();
        });
        EXPECT_EQ(shown, c.shown) << c.diff;
        EXPECT_EQ(e.Opt.Diff, c.stored) << c.diff << " item " << c.chosen;
    }
}

TEST(Form2Diff, TheGuardBoxEnablesItsControls) {
    Form2Driver d;
    TOptRec opt = Settings();
    opt.AllowDiff = false;
    const Edited e = RunDialog(d, opt, [](TForm2& f) {
        EXPECT_FALSE(f.CheckBoxVersatz.Checked);
        EXPECT_FALSE(f.ComboBoxVers.Enabled);
        EXPECT_FALSE(f.Label14.Enabled);
        EXPECT_FALSE(f.Label3.Enabled);
        f.CheckBoxVersatz.Checked = true;
        // Ticking the box by assignment is only half of a click; the handler is what enables the
        // combo box and its two labels.
        f.CheckBoxVersatzClick();
        EXPECT_TRUE(f.ComboBoxVers.Enabled);
        EXPECT_TRUE(f.Label14.Enabled);
        EXPECT_TRUE(f.Label3.Enabled);
        f.BitBtn1Click();
    });
    EXPECT_TRUE(e.Opt.AllowDiff);
}

TEST(Form2CheckLevelAndOneSync, ReadAtOk) {
    Form2Driver d;
    TOptRec opt = Settings();
    const Edited e = RunDialog(d, opt, [](TForm2& f) {
        EXPECT_TRUE(f.RadioButton6.Checked);
        EXPECT_FALSE(f.RadioButton5.Checked);
        f.RadioButton5Click();
        EXPECT_FALSE(f.RadioButton6.Checked);
        // No handler is called for this box: OK reads its state directly.
        f.CheckBoxOneSync.Checked = true;
        f.BitBtn1Click();
    });
    EXPECT_FALSE(e.Opt.NormCheck);
    EXPECT_TRUE(e.Opt.OneSync);
}

TEST(Form2Leaving, CancelAndTheCloseBoxHandNothingBack) {
    // In the close-box round the script returns without pressing a button, and the form must treat
    // that just like cancel, down to ModalResult.
    for (const bool closeBox : {false, true}) {
        Form2Driver d;
        TOptRec opt = Settings();
        const Edited e = RunDialog(d, opt, [&](TForm2& f) {
            f.RadioButton5Click();
            f.ComboBox2.ItemIndex = 4;
            // This puts format 4 into the form's working state, so the 0 found afterwards shows
            // that the choice was dropped.
            f.ComboBox2Change();
            if (!closeBox) {
                f.BitBtn2Click();
            }
        });
        EXPECT_TRUE(e.Opt.NormCheck);
        EXPECT_EQ(e.Opt.DateFormat, 0);
        EXPECT_FALSE(e.Opt.Accepted);
        EXPECT_EQ(d.form.ModalResult, TModalResult::Cancel);
        EXPECT_FALSE(d.form.Visible);
    }
}

TEST(Form2Log, UntickingAndReTickingAsksForAFileAgain) {
    Form2Driver d;
    TOptRec opt = Settings();
    opt.Log.Active = true;
    opt.Log.FileName = "/tmp/old.mfs";
    const Edited e = RunDialog(d, opt, [](TForm2& f) {
        EXPECT_TRUE(f.CheckBoxLog.Checked);
        EXPECT_EQ(f.LabelLogName.Caption, "/tmp/old.mfs");
        EXPECT_EQ(f.LabelLogName.FontColor, f.WorkColors.TextColor);
        // Unticking empties the label, and ticking again does not bring the old name back: a file
        // has to be picked anew.
        f.CheckBoxLog.Checked = false;
        f.CheckBoxLogClick();
        EXPECT_FALSE(f.ButtonFileName.Enabled);
        EXPECT_FALSE(f.LabelLogName.Enabled);
        EXPECT_FALSE(f.DirectoryLab.Enabled);
        EXPECT_EQ(f.LabelLogName.Caption, "");
        f.CheckBoxLog.Checked = true;
        f.CheckBoxLogClick();
        EXPECT_TRUE(f.ButtonFileName.Enabled);
        EXPECT_EQ(f.LabelLogName.Caption, "Not choosen !!!");
        EXPECT_EQ(f.LabelLogName.FontColor, f.WorkColors.ErrColor);
        f.BitBtn1Click();
    });
    // OK without a new choice turns logging off although the box is ticked, while the stored file
    // name keeps its old value.
    EXPECT_FALSE(e.Opt.Log.Active);
    EXPECT_EQ(e.Opt.Log.FileName, "/tmp/old.mfs");
}

TEST(Form2Log, PickingAFileTestsItWithoutTouchingAnExistingOne) {
    test::TempDir dir("tempix-form2");
    const std::string existing = dir / "existing.mfs";
    test::WriteFile(existing, "* a week of recordings\r\n");
    const std::string fresh = dir / "fresh.mfs";
    const std::string unreachable = dir / "no-such-folder/x.mfs";
    struct Case {
        std::string name;
        bool ok;
        bool pressOk;
    };
    // The existing file appears twice, once cancelled and once confirmed, because neither way may
    // change its contents. The last row presses OK after a failed test, which must not switch
    // logging on.
    const Case cases[] = {
        {existing, true, false},
        {existing, true, true},
        {fresh, true, false},
        {unreachable, false, true},
    };
    for (const Case& c : cases) {
        Form2Driver d;
        d.saveDialog.Answers = {c.name};
        const Edited e = RunDialog(d, Settings(), [&](TForm2& f) {
            f.CheckBoxLog.Checked = true;
            f.CheckBoxLogClick();
            f.ButtonFileNameClick();
            EXPECT_EQ(f.LabelLogName.Caption, c.ok ? c.name : "Could not open !") << c.name;
            EXPECT_EQ(f.LabelLogName.FontColor, c.ok ? f.WorkColors.TextColor : f.WorkColors.ErrColor);
            // The working record takes the result as soon as the file is picked. The caller's
            // record follows only on OK, which the checks after the run tell apart.
            EXPECT_EQ(f.WorkOpt.Log.Active, c.ok);
            if (c.pressOk) {
                f.BitBtn1Click();
            } else {
                f.BitBtn2Click();
            }
        });
        // The dialog's test leaves the disk as it was; a file is replaced
        // only when the change is applied.
        EXPECT_EQ(test::ReadFile(existing), "* a week of recordings\r\n");
        EXPECT_FALSE(std::filesystem::exists(fresh));
        // Both conditions are needed: a usable file that was cancelled and an unusable one that
        // was confirmed each leave logging off and the name empty.
        EXPECT_EQ(e.Opt.Log.Active, c.ok && c.pressOk) << c.name;
        EXPECT_EQ(e.Opt.Log.FileName, c.ok && c.pressOk ? c.name : "") << c.name;
        // This one is an ASSERT because the next lines index element 0.
        ASSERT_EQ(d.saveDialog.Setups.size(), 1U);
        EXPECT_EQ(d.saveDialog.Setups[0].DefaultExt, "*.mfs");
        EXPECT_EQ(d.saveDialog.Setups[0].Filter,
                  "Tempix-Textfile(*.mfs)|*.mfs|Textfile(*.txt)|*.txt|all files(*.*)|*.*");
    }
}

TEST(Form2Log, ACancelledFileChoiceChangesNothing) {
    Form2Driver d;
    const Edited e = RunDialog(d, Settings(), [](TForm2& f) {
        f.CheckBoxLog.Checked = true;
        f.CheckBoxLogClick();
        // No answer was queued for the save dialog, so the form sees a cancelled choice. The label
        // keeps its warning, and OK stores logging as off despite the tick.
        f.ButtonFileNameClick();
        EXPECT_EQ(f.LabelLogName.Caption, "Not choosen !!!");
        f.BitBtn1Click();
    });
    EXPECT_FALSE(e.Opt.Log.Active);
}

TEST(Form2Formats, IndexIsTheFormatAndTheExamplesShowTheLocalTime) {
    Form2Driver d;
    TOptRec opt = Settings();
    opt.TimeFormat = 7;
    opt.DateFormat = 5;
    // The time comes from the driver's own clock, so the fixed text 11:00:00 can be expected
    // below.
    const SYSTEMTIME local = d.clock.GetLocalTime();
    const Edited e = RunDialog(d, opt, [&](TForm2& f) {
        // Time format 7 selects no item, and the example falls back to format 0. Date format 5
        // does have an item and is shown as it is.
        EXPECT_EQ(f.ComboBox1.ItemIndex, -1);
        EXPECT_EQ(f.Label11.Caption, FormatTime(local, 0));
        EXPECT_EQ(f.Label11.Caption, "11:00:00");
        EXPECT_EQ(f.ComboBox2.ItemIndex, 5);
        EXPECT_EQ(f.Label12.Caption, FormatDate(local, 5));
        f.ComboBox2.ItemIndex = 2;
        f.ComboBox2Change();
        EXPECT_EQ(f.Label12.Caption, FormatDate(local, 2));
        f.BitBtn1Click();
    });
    EXPECT_EQ(e.Opt.TimeFormat, 7); // kept unless the user picks one
    EXPECT_EQ(e.Opt.DateFormat, 2);

    // opt still holds time format 7, as the first run worked on a copy, so the 3 stored here can
    // come only from the pick.
    const Edited picked = RunDialog(d, opt, [](TForm2& f) {
        f.ComboBox1.ItemIndex = 3;
        f.ComboBox1Change();
        EXPECT_EQ(f.Label11.Caption, "11:00 AM");
        f.BitBtn1Click();
    });
    EXPECT_EQ(picked.Opt.TimeFormat, 3);
}

TEST(Form2Colours, ChangeStoresIntoTheSelectedItemOnly) {
    struct Case {
        int item;
        bool confirm;
        TColor state;
        TColor err;
        TColor back;
    };
    const TColorSet c0 = Colours();
    const TColor pick = RGBColour(1, 2, 3);
    // With no item selected the dialog still opens, preset with item 0's colour, but the confirmed
    // pick is stored nowhere. The last row cancels the colour dialog, so item 1 keeps its colour.
    const Case cases[] = {
        {0, true, pick, c0.ErrColor, c0.BackColor},
        {1, true, c0.StateColor, pick, c0.BackColor},
        {2, true, c0.StateColor, c0.ErrColor, pick},
        {-1, true, c0.StateColor, c0.ErrColor, c0.BackColor},
        {1, false, c0.StateColor, c0.ErrColor, c0.BackColor},
    };
    for (const Case& c : cases) {
        Form2Driver d;
        d.colorDialog.Chosen = pick;
        d.colorDialog.Confirm = c.confirm;
        const Edited e = RunDialog(d, Settings(), [&](TForm2& f) {
            f.ListBox1.ItemIndex = c.item;
            f.Button1Click();
            f.BitBtn1Click();
        });
        EXPECT_EQ(e.Colors.StateColor, c.state) << c.item;
        EXPECT_EQ(e.Colors.ErrColor, c.err) << c.item;
        EXPECT_EQ(e.Colors.BackColor, c.back) << c.item;
        const TColor presets[] = {c0.StateColor, c0.ErrColor, c0.BackColor};
        // The braces make a list of one element, so this also checks that the colour dialog was
        // opened exactly once.
        EXPECT_EQ(d.colorDialog.Presets, std::vector<TColor>{presets[c.item < 0 ? 0 : c.item]});
    }
}

TEST(Form2Colours, ExampleTextsFollowTheWorkingColours) {
    Form2Driver d;
    d.colorDialog.Chosen = RGBColour(0, 99, 0);
    RunDialog(d, Settings(), [](TForm2& f) {
        EXPECT_EQ(f.Label5.FontColor, f.WorkColors.StateColor);
        EXPECT_EQ(f.Label6.FontColor, f.WorkColors.ErrColor);
        f.ListBox1.ItemIndex = 1;
        // Selecting by assignment needs the click handler as well, before Button1Click recolours
        // the chosen item's example text.
        f.ListBox1Click();
        f.Button1Click();
        EXPECT_EQ(f.Label6.FontColor, RGBColour(0, 99, 0));
        EXPECT_EQ(f.Label4.FontColor, 0U);
        // No selection: item 0 is selected and shown.
        f.ListBox1.ItemIndex = -1;
        f.ListBox1Click();
        EXPECT_EQ(f.ListBox1.ItemIndex, 0);
    });
}

const TRasterCanvas& Raster(const TImage& image) {
    // Casting to a reference throws std::bad_cast if the image holds another kind of canvas, so a
    // wrong type ends the test instead of giving a null pointer.
    return dynamic_cast<const TRasterCanvas&>(*image.Canvas);
}

TEST(Form2Pictures, SwatchIsPaintedColumnByColumnUpToItsLastRow) {
    Form2Driver d;
    d.form.DrawSwatch(RGBColour(9, 8, 7));
    const TRasterCanvas& c = Raster(d.form.Image1);
    // The size checks are ASSERTs so that the loops below don't read pixels outside the canvas.
    ASSERT_EQ(c.Width(), 63);
    ASSERT_EQ(c.Height(), 15);
    for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < 63; ++x) {
            // Each column is a line from row 0 to row 14, which stops
            // before its end point.
            if (y < 14) {
                EXPECT_EQ(c.Pixel(x, y), RGBColour(9, 8, 7)) << x << "," << y;
            } else {
                EXPECT_TRUE(c.IsTransparent(x, y)) << x << "," << y;
            }
        }
    }
}

// The example picture as drawn: '.' transparent, 'b' background, digits the
// bars 1..6.
std::vector<std::string> Picture(const TRasterCanvas& c, TColor back) {
    // The order gives the digits: the first colour is drawn as '1', the last as '6'. The
    // background is compared first, so a test must pick a background that differs from all six.
    const TColor bars[] = {RGBColour(180, 70, 0), RGBColour(210, 0, 0),  RGBColour(150, 150, 0),
                           RGBColour(10, 200, 0), RGBColour(40, 180, 0), RGBColour(200, 10, 0)};
    std::vector<std::string> rows;
    for (int y = 0; y < c.Height(); ++y) {
        std::string row;
        for (int x = 0; x < c.Width(); ++x) {
            // A painted pixel of an unlisted colour stays '?', which Expected does not produce, so
            // the comparison fails and shows where it is.
            char ch = '?';
            if (c.IsTransparent(x, y)) {
                ch = '.';
            } else if (c.Pixel(x, y) == back) {
                ch = 'b';
            } else {
                for (int i = 0; i < 6; ++i) {
                    if (c.Pixel(x, y) == bars[i]) {
                        ch = static_cast<char>('1' + i);
                    }
                }
            }
            row += ch;
        }
        rows.push_back(row);
    }
    return rows;
}

// The expected picture from bar tops written out by hand: background in
// every column from row 0 to row h - 1, each bar from row h up to the row
// below its top.
std::vector<std::string> Expected(int width, int height, const std::vector<std::pair<int, int>>& bars) {
    std::vector<std::string> rows(static_cast<std::size_t>(height),
                                  std::string(static_cast<std::size_t>(width), 'b'));
    // The background lines stop before their end point, so the last row stays unpainted. For a
    // height of 49 that is row 48.
    rows.back() = std::string(static_cast<std::size_t>(width), '.');
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const auto [left, top] = bars[i];
        // Every bar is four columns wide: a left edge of 22 fills columns 22 to 25.
        for (int x = left; x < left + 4; ++x) {
            // A bar starts one row below its top and, unlike the background, runs through the last
            // row. A top of 32 at height 49 fills rows 33 to 48.
            for (int y = top + 1; y < height; ++y) {
                rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = static_cast<char>('1' + i);
            }
        }
    }
    return rows;
}

TEST(Form2Pictures, ExampleGraphPixelForPixel) {
    struct Case {
        int width;
        std::vector<std::pair<int, int>> bars; // left column, top row
    };
    // The last column w is the width minus 1. Bar 1 covers columns 22 to 25 and its right
    // neighbour is 26: width 28 gives w = 27 and the bar is drawn, width 27 gives w = 26 and it is
    // not. At width 30, w = 29 is short of bar 2's neighbour 32, so bar 1 stands alone.
    const Case cases[] = {
        // h = 48: tops 48 - 16, 48 - 9, 48 - 24, 2, 48 - 32, 48 - 12.
        {77, {{22, 32}, {28, 39}, {34, 24}, {40, 2}, {46, 16}, {52, 36}}},
        {30, {{22, 32}}},
        // A bar is drawn only when the last column w lies beyond its right neighbour.
        {28, {{22, 32}}},
        {27, {}},
    };
    for (const Case& c : cases) {
        Form2Driver d;
        TRasterCanvas swatch(63, 15);
        // A height of 49 gives h = 48, the number from which the bar tops in the table are worked
        // out.
        TRasterCanvas example(c.width, 49);
        d.form.UseCanvases(swatch, example);
        // The dialog is not run here, so the working colours have to be filled in before drawing.
        d.form.WorkColors = Colours();
        // This near-black is none of the six bar colours, which keeps 'b' and the digits apart in
        // Picture.
        d.form.WorkColors.BackColor = RGBColour(1, 1, 1);
        d.form.DrawExample();
        EXPECT_EQ(Picture(example, RGBColour(1, 1, 1)), Expected(c.width, 49, c.bars)) << c.width;
    }
}

TEST(Form2Help, OpensThePageOrSaysItIsMissing) {
    Form2Driver d;
    d.form.HelpFile = "/opt/tempix/HTML/index.htm";
    // The shell knows of no existing file yet, so this click must end in the message and open
    // nothing.
    d.form.BitBtn3Click();
    EXPECT_EQ(
        d.messages.Shown,
        std::vector<std::string>{"HTML HELP System: Could not find file \"/opt/tempix/HTML/index.htm\" !"});
    d.shell.Existing = {"/opt/tempix/HTML/index.htm"};
    d.form.BitBtn3Click();
    EXPECT_EQ(d.shell.Opened, std::vector<std::string>{"/opt/tempix/HTML/index.htm"});
    // The count is still 1, so the second click opened the page without another message.
    EXPECT_EQ(d.messages.Shown.size(), 1U);
}

TEST(Form2Show, EveryUseStartsOnTheFirstPageFromTheGivenRecords) {
    Form2Driver d;
    TOptRec opt = Settings();
    RunDialog(d, opt, [](TForm2& f) {
        // The first run leaves the form on another page with another button checked and is then
        // cancelled. As the same form is used again, anything not reset from the records would
        // show in the second run.
        f.TabbedNotebook1.PageIndex = 3;
        f.RadioButton1Click();
        f.BitBtn2Click();
    });
    RunDialog(d, opt, [](TForm2& f) {
        EXPECT_EQ(f.TabbedNotebook1.PageIndex, 0);
        EXPECT_TRUE(f.RadioButton4.Checked);
        EXPECT_FALSE(f.RadioButton1.Checked);
        EXPECT_EQ(f.ListBox1.ItemIndex, 0);
        EXPECT_EQ(f.Caption, "Skyvane Configuration");
        EXPECT_TRUE(f.Visible);
        f.BitBtn2Click();
    });
    EXPECT_EQ(d.view.Shown, 2);
}

} // namespace
} // namespace tempix
