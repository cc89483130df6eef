// The preferences dialog on real widgets: opened by Ctrl+P, OK, Cancel, Enter and Esc, the main window
// meanwhile.
#include "gui/PrefsDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>

#include "GuiDriver.h"
#include "core/Form2Driver.h"
#include "gui/QtCanvas.h"
#include "gui/QtChoiceDialogs.h"
#include "host/GuiOptions.h"
#include "host/Host.h"
#include "host/Options.h"
#include "platform/FileRegistry.h"
#include "platform/PortMap.h"
#include "support/TempDir.h"
#include "tempix/core/MainPrefs.h"
#include "tempix/settings/OptChange.h"
#include "tempix/settings/Reg.h"

namespace tempix {
namespace {

// The main window with its preferences dialog, as tempix builds them.
struct PrefsDriver {
    // By the time this body runs the members below are built, so the form can be bound to the
    // model before FormCreate, the order the dry-run case at the end keeps too.
    PrefsDriver() : d({"-NoReg", "-PSet,1,28,"}) {
        // Both ports are listed before a dialog opens; later cases take COM1 and COM2 as the whole
        // content of ComboBoxCOM.
        test::ListInRegistry(d.store, {"COM1", "COM2"});
        BindPreferences(d.model, form);
        d.model.FormCreate();
        d.window->show();
        // Qt matches a shortcut against the active window, so the window must really be active
        // before Ctrl+P is sent, or the key press would open nothing.
        QApplication::setActiveWindow(d.window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(d.window.get()));
    }

    // Presses Ctrl+P on the main window and runs the user's actions inside
    // the dialog's loop; false when no dialog came.
    bool WhileOpen(const std::function<void(PrefsDialog&)>& inside) {
        bool ran = false;
        // The timer is set before the key is pressed, because the dialog runs its own event loop
        // inside the key press. With a delay of 0 it fires as soon as that loop turns, when the
        // dialog is already up.
        QTimer::singleShot(0, [&] {
            // With no modal widget, or with one of another class, the cast gives null; ran then
            // stays false and the caller's ASSERT_TRUE reports it.
            auto* shown = dynamic_cast<PrefsDialog*>(QApplication::activeModalWidget());
            if (shown == nullptr) {
                return;
            }
            ran = true;
            inside(*shown);
            // The actions usually end with a click that closes the dialog. Only when they stopped
            // early, as a failed ASSERT does by returning from the lambda, is it still visible
            // here.
            if (shown->isVisible()) {
                shown->done(QDialog::Rejected); // a failed check never leaves the loop hanging
            }
        });
        // This call returns only after the dialog has closed, so ran is final on the next line and
        // callers may check the model straight afterwards.
        QTest::keyClick(d.window.get(), Qt::Key_P, Qt::ControlModifier);
        return ran;
    }

    // The lookup goes by object name and class together: a child of the right name but another
    // widget type counts as not found.
    template <typename T> T& Widget(PrefsDialog& shown, const char* name) {
        T* w = shown.findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return *w;
    }

    // The order of these members matters. The form takes services out of d and the two scripted
    // dialogs, and the dialog takes the form and the main window, so each stands after what it
    // uses: built later and destroyed earlier.
    test::GuiDriver d;
    test::ScriptedSaveDialog saveDialog;
    test::ScriptedColorDialog colorDialog;
    TForm2 form{{d.port, d.store, d.shell, d.clock, d.messages, saveDialog, colorDialog}};
    PrefsDialog dialog{form, d.window.get()};
};

TEST(PrefsDialogGui, CtrlPOpensItModalWithTheMainWindowDisabledAndTheTimersGoingOn) {
    PrefsDriver p;
    // Both flags start as true, the opposite of what is expected, so that only a reading taken
    // inside the dialog can turn them false.
    bool mainEnabled = true;
    bool menuEnabled = true;
    std::string title;
    std::vector<std::string> tabs;
    std::uint32_t systemTimeBefore = 0;
    std::string edit1Before;
    std::string edit1After;
    const bool ran = p.WhileOpen([&](PrefsDialog& shown) {
        title = shown.windowTitle().toStdString();
        const auto* notebook = shown.findChild<QTabWidget*>("TabbedNotebook1");
        for (int i = 0; i < notebook->count(); ++i) {
            tabs.push_back(notebook->tabText(i).toStdString());
        }
        mainEnabled = p.d.window->Central().isEnabled() && p.d.model.Enabled;
        menuEnabled = p.d.window->menuBar()->isEnabled();
        // Reception and the clock display go on behind the dialog.
        edit1Before = p.d.model.Edit1.Text;
        // A byte arrives and time passes while the modal loop is still running. Edit1 is read on
        // both sides of the run, so a difference can only come from timers that kept working.
        p.d.port.Arrive({0xFC});
        p.d.Run(1500);
        // Whatever its name says, this variable takes the pulse decoder's Stamp0 after the run;
        // the check below asks only that it is no longer zero.
        systemTimeBefore = p.d.model.Decoder.Pulse.Stamp0;
        edit1After = p.d.model.Edit1.Text;
        // Cancelling ends the dialog's loop and lets the key press return. The values gathered
        // above are checked after that, once the main window should be enabled again.
        shown.findChild<QPushButton*>("BitBtn2")->click();
    });
    ASSERT_TRUE(ran) << "Ctrl+P showed no dialog";
    EXPECT_EQ(title, "Skyvane Configuration");
    EXPECT_EQ(tabs, (std::vector<std::string>{"General", "Date-Time-Format", "Colours", "Log Settings"}));
    EXPECT_FALSE(mainEnabled);
    EXPECT_FALSE(menuEnabled);
    EXPECT_NE(systemTimeBefore, 0U) << "the poll ran while the dialog was open";
    EXPECT_NE(edit1Before, edit1After) << "the system time display went on";
    EXPECT_FALSE(p.dialog.isVisible());
    EXPECT_TRUE(p.d.window->Central().isEnabled());
    EXPECT_TRUE(p.d.window->menuBar()->isEnabled());
}

TEST(PrefsDialogGui, OkAppliesWhatTheWidgetsChangedAndCancelNothing) {
    // Both passes make the same changes and differ only in the last button. Each has a new driver,
    // so nothing applied by OK can leak into the Cancel pass.
    for (const bool ok : {true, false}) {
        PrefsDriver p;
        const bool ran = p.WhileOpen([&](PrefsDialog& shown) {
            auto& tabs = p.Widget<QTabWidget>(shown, "TabbedNotebook1");
            tabs.setCurrentIndex(1);
            auto& format = p.Widget<QComboBox>(shown, "ComboBox2");
            format.setCurrentIndex(4);
            // Setting the index from code does not emit activated, which Qt keeps for a choice by
            // the user, so the test emits it to make the selection count as one.
            emit format.activated(4);
            // The label is compared with the form before any button closes the dialog: the widgets
            // have to follow the form at once, not only on OK.
            EXPECT_EQ(p.Widget<QLabel>(shown, "Label12").text().toStdString(), p.form.Label12.Caption);
            p.Widget<QRadioButton>(shown, "RadioButton5").click();
            // Checking RadioButton5 must also clear RadioButton6, as the two exclude each other.
            EXPECT_TRUE(p.Widget<QRadioButton>(shown, "RadioButton5").isChecked());
            EXPECT_FALSE(p.Widget<QRadioButton>(shown, "RadioButton6").isChecked());
            p.Widget<QPushButton>(shown, ok ? "BitBtn1" : "BitBtn2").click();
        });
        ASSERT_TRUE(ran);
        // With OK the date format becomes 4 and NormCheck false; with Cancel they keep the values
        // 0 and true they started with.
        EXPECT_EQ(p.d.model.ComRec.DateFormat, ok ? 4 : 0);
        EXPECT_EQ(p.d.model.ComRec.NormCheck, !ok);
        // A change of the check level restarts reception: the port was
        // closed and opened again.
        EXPECT_EQ(p.d.port.Closes, ok ? 1 : 0);
        EXPECT_TRUE(p.d.model.Enabled);
    }
}

TEST(PrefsDialogGui, EnterIsOkAndEscIsCancel) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        PrefsDriver p;
        const bool ran = p.WhileOpen([&](PrefsDialog& shown) {
            // A change is made first, so that the two keys can be told apart by their effect:
            // after Return AllowPopUp is true and MsgPopUp 360, after Escape they are still false
            // and 0.
            p.Widget<QRadioButton>(shown, "RadioButton2").click();
            // The key goes to the dialog itself and not to a button, so it is the dialog's own
            // handling of Return and Escape that closes it.
            QTest::keyClick(&shown, key);
        });
        ASSERT_TRUE(ran);
        EXPECT_FALSE(p.dialog.isVisible());
        EXPECT_EQ(p.d.model.ComRec.AllowPopUp, key == Qt::Key_Return);
        EXPECT_EQ(p.d.model.ComRec.MsgPopUp, key == Qt::Key_Return ? 360 : 0);
    }
}

TEST(PrefsDialogGui, APortNameTypedAndEnterTakeThatPortWithoutAddingItToTheList) {
    PrefsDriver p;
    std::vector<std::string> items;
    const bool ran = p.WhileOpen([&](PrefsDialog& shown) {
        auto& box = p.Widget<QComboBox>(shown, "ComboBoxCOM");
        box.setFocus();
        // The box opens with the current port in it. Selecting the text makes the typed name
        // replace it instead of being mixed into it.
        box.lineEdit()->selectAll();
        QTest::keyClicks(box.lineEdit(), "COM7");
        // An editable combo box by default adds a typed text to its items on Return. The list read
        // below must still have two entries, although the same key also confirms the dialog.
        QTest::keyClick(box.lineEdit(), Qt::Key_Return);
        // The dialog is a member of the driver and is only hidden when it closes, so its box can
        // still be read after Return.
        for (int i = 0; i < box.count(); ++i) {
            items.push_back(box.itemText(i).toStdString());
        }
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(items, (std::vector<std::string>{"COM1", "COM2"}));
    EXPECT_EQ(p.d.model.ComRec.State, TPortState::Open);
    // The typed name has to arrive in two forms: as the number 7 in the record and as the name
    // COM7 under which the port was opened.
    EXPECT_EQ(p.d.model.ComRec.ComPort, 7);
    EXPECT_EQ(p.d.port.OpenName, "COM7");
}

TEST(PrefsDialogGui, WidgetsShowTheModelAndThePicturesAreItsDrawings) {
    PrefsDriver p;
    const bool ran = p.WhileOpen([&](PrefsDialog& shown) {
        for (const TForm2Page& page : Form2Pages) {
            for (const char* name : page.Controls) {
                // The table of pages can hold null names, which stand for no control and are
                // passed over. Every other name must belong to some widget, of whatever class.
                if (name != nullptr) {
                    EXPECT_NE(shown.findChild<QWidget*>(name), nullptr) << name;
                }
            }
        }
        EXPECT_EQ(p.Widget<QComboBox>(shown, "ComboBoxCOM").currentText().toStdString(), "COM1");
        EXPECT_TRUE(p.Widget<QComboBox>(shown, "ComboBoxCOM").isEditable());
        EXPECT_EQ(p.Widget<QGroupBox>(shown, "GroupBox1").title().toStdString(), "Serial COM-Port");
        EXPECT_EQ(p.Widget<QPushButton>(shown, "BitBtn3").text().toStdString(), "&Help");
        EXPECT_TRUE(p.Widget<QPushButton>(shown, "BitBtn1").isDefault());
        // isVisibleTo asks whether the label would show if the dialog does, so the answer depends
        // on the label and the widgets between the two, not on the dialog's own state.
        EXPECT_FALSE(p.Widget<QLabel>(shown, "Label15").isVisibleTo(&shown));
        // Typing in the port box shows the FIFO warning.
        p.Widget<QComboBox>(shown, "ComboBoxCOM").setEditText("COM2");
        EXPECT_TRUE(p.Widget<QLabel>(shown, "Label15").isVisibleTo(&shown));
        EXPECT_EQ(p.form.ComboBoxCOM.Text, "COM2");
        // A colour picked for the background: swatch and example follow.
        p.colorDialog.Chosen = RGBColour(0, 90, 200);
        p.Widget<QListWidget>(shown, "ListBox1").setCurrentRow(2);
        p.Widget<QPushButton>(shown, "Button1").click();
        for (const auto& [name, image] :
             {std::pair{"Image1", &p.form.Image1}, std::pair{"Image2", &p.form.Image2}}) {
            // The cast is to a reference, so a picture drawn on any other kind of canvas throws
            // here instead of being compared wrongly.
            const auto& canvas = dynamic_cast<const QtCanvas&>(*image->Canvas);
            // A pixmap may store its pixels in another format than the canvas, and QImage calls
            // images of different formats unequal. Converting first leaves only the pixels to
            // differ.
            const QImage picture =
                p.Widget<QLabel>(shown, name).pixmap().toImage().convertToFormat(canvas.Image().format());
            EXPECT_EQ(picture, canvas.Image()) << name;
            EXPECT_EQ(picture.size(), QSize(image->Width, image->Height)) << name;
        }
        const QImage example = p.Widget<QLabel>(shown, "Image2").pixmap().toImage();
        // The corner lies on the background and must have the picked colour, while the point
        // inside bar 4 keeps its own: the pick changed one colour and left the other alone.
        EXPECT_EQ(example.pixelColor(0, 0), QColor(0, 90, 200));
        EXPECT_EQ(example.pixelColor(41, 47), QColor(10, 200, 0)) << "bar 4";
        p.Widget<QPushButton>(shown, "BitBtn2").click();
    });
    ASSERT_TRUE(ran);
    // The form had already taken COM2 from the box, yet the record still says port 1, because
    // Cancel dropped the form's state.
    EXPECT_EQ(p.d.model.ComRec.ComPort, 1) << "cancelled";
}

// The sum of the differences in red, green and blue, from 0 for equal colours to 765 for black
// against white; alpha is ignored. Between (0, 90, 200) and (10, 200, 0) it is 10 + 110 + 200 =
// 320.
int ColourDistance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The colour text is drawn in: of the pixels inside margin, the one
// farthest from the most frequent one, the background (antialiased edges
// lie between the two).
QColor InkOf(const QImage& image, int margin) {
    std::map<QRgb, int> counts;
    for (int y = margin; y < image.height() - margin; ++y) {
        for (int x = margin; x < image.width() - margin; ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    // If the margin leaves no pixel inside, nothing is counted and the result is black. On a tie
    // the lower RGB value wins, as the map is ordered and only a greater count replaces the
    // leader.
    QRgb background = 0;
    int most = 0;
    for (const auto& [rgb, n] : counts) {
        if (n > most) {
            most = n;
            background = rgb;
        }
    }
    // The search starts from the background itself at distance 0, so an image of a single colour
    // gives that colour back.
    QColor ink(background);
    for (const auto& [rgb, n] : counts) {
        if (ColourDistance(QColor(rgb), QColor(background)) > ColourDistance(ink, QColor(background))) {
            ink = QColor(rgb);
        }
    }
    return ink;
}

// A control the model disables is drawn as the style draws any disabled
// control, not in the colour the model gives it when enabled; what the
// model enables keeps its colour.
TEST(PrefsDialogGui, ADisabledControlIsDrawnInTheStylesDisabledColour) {
    PrefsDriver p;
    const bool ran = p.WhileOpen([&](PrefsDialog& shown) {
        auto& tabs = p.Widget<QTabWidget>(shown, "TabbedNotebook1");
        tabs.setCurrentIndex(3);
        struct Control {
            const char* name;
            QPalette::ColorRole role;
            TColor enabledColour; // what the model gives it
            int margin;           // of the frame around the text
        };
        // A button draws its text with another palette role than a label. Its margin of 4 keeps
        // the frame out of the pixel search, where a dark edge could be taken for the text.
        const Control controls[] = {
            {"ButtonFileName", QPalette::ButtonText, p.form.ButtonFileName.FontColor, 4},
            {"DirectoryLab", QPalette::WindowText, p.form.DirectoryLab.FontColor, 0},
        };
        // Logging is off: both are disabled.
        ASSERT_FALSE(p.form.CheckBoxLog.Checked);
        for (const Control& c : controls) {
            SCOPED_TRACE(c.name);
            auto& widget = p.Widget<QWidget>(shown, c.name);
            ASSERT_FALSE(widget.isEnabled());
            // This palette comes from the application for the widget's class and leaves out
            // colours set on the widget itself, so it shows what the style alone would use.
            const QColor styleDisabled = QApplication::palette(&widget).color(QPalette::Disabled, c.role);
            const QColor modelColour = ToQColor(c.enabledColour);
            // If the two colours were equal, the checks below would pass whichever one was drawn.
            ASSERT_NE(styleDisabled, modelColour) << "the case tells nothing";
            EXPECT_EQ(widget.palette().color(QPalette::Disabled, c.role), styleDisabled);
            // The text's darkest pixel, inside the frame a button has.
            const QImage drawn = widget.grab().toImage();
            const QColor ink = InkOf(drawn, c.margin);
            // Antialiased strokes may not quite reach the full text colour, hence a tolerance of
            // 12 over the three channels together. The model's colour must be more than 60 away,
            // well outside that tolerance.
            EXPECT_LE(ColourDistance(ink, styleDisabled), 12)
                << "ink " << ink.name().toStdString() << ", style's disabled "
                << styleDisabled.name().toStdString();
            EXPECT_GT(ColourDistance(ink, modelColour), 60) << "drawn in the model's colour";
        }
        // Ticked, the button reads in its own colour again.
        p.Widget<QCheckBox>(shown, "CheckBoxLog").click();
        auto& button = p.Widget<QPushButton>(shown, "ButtonFileName");
        ASSERT_TRUE(button.isEnabled());
        EXPECT_EQ(button.palette().color(QPalette::Active, QPalette::ButtonText),
                  ToQColor(p.form.ButtonFileName.FontColor));
        p.Widget<QPushButton>(shown, "BitBtn2").click();
    });
    ASSERT_TRUE(ran);
}

// The FIFO warning's three labels stand apart: the words never run
// together, whatever the font makes of their widths.
TEST(PrefsDialogGui, TheFifoWarningsWordsStandApart) {
    PrefsDriver p;
    const bool ran = p.WhileOpen([&](PrefsDialog& shown) {
        p.Widget<QComboBox>(shown, "ComboBoxCOM").setEditText("COM2");
        const char* names[] = {"Label15", "Label16", "Label17"};
        // Two passes cover the neighbouring pairs, Label15 with Label16 and Label16 with Label17.
        for (int i = 0; i < 2; ++i) {
            auto& left = p.Widget<QLabel>(shown, names[i]);
            auto& right = p.Widget<QLabel>(shown, names[i + 1]);
            ASSERT_TRUE(left.isVisibleTo(&shown) && right.isVisibleTo(&shown));
            // The end is measured from the text and not from the label's width, so empty room
            // inside the label does not pass for running together. With x 10, a text of 70 and a
            // space of 4, the next label must start at 83 or later: one pixel less than a full
            // space is allowed for rounding.
            const int textEnd = left.x() + left.fontMetrics().horizontalAdvance(left.text());
            const int space = left.fontMetrics().horizontalAdvance(' ');
            EXPECT_GE(right.x() - textEnd, space - 1) << names[i] << " runs into " << names[i + 1];
            EXPECT_EQ(left.y(), right.y());
            // A label narrower than its text would cut the words off even where the gap to the
            // next one is right.
            EXPECT_GE(left.width(), left.fontMetrics().horizontalAdvance(left.text())) << names[i];
        }
        EXPECT_EQ(p.Widget<QLabel>(shown, "Label15").text(), QStringLiteral("Make sure that"));
        EXPECT_EQ(p.Widget<QLabel>(shown, "Label17").text(), QStringLiteral("is deaktivated. Press Help."));
        p.Widget<QPushButton>(shown, "BitBtn2").click();
    });
    ASSERT_TRUE(ran);
}

// A pseudo-terminal pair: its slave is a port that a test-open finds.
class PtyPort {
  public:
    // O_NOCTTY keeps the terminal from becoming the test's controlling terminal. The slave can be
    // opened only after grantpt and unlockpt; if a step fails the path stays empty, which the user
    // of the class checks.
    PtyPort() : master_(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) {
            // ptsname returns a buffer that a later call may overwrite, so the name is copied into
            // the string at once.
            path_ = ::ptsname(master_);
        }
    }
    ~PtyPort() {
        if (master_ >= 0) {
            ::close(master_);
        }
    }
    // A copy would hold the same descriptor, and the two destructors would close it twice.
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;
    const std::string& Path() const { return path_; }

  private:
    int master_;
    std::string path_;
};

// A dry-run replay opens no port, but its preferences list the machine's
// ports as always, and an OK of a date format alone stores the format and
// leaves the stored port as the user had set it: no port chosen, or COM1.
TEST(PrefsDialogGui, ADryRunReplaysOkOfAFormatLeavesTheStoredPortAsItWas) {
    struct Case {
        const char* name;
        TPortState state;
        std::uint8_t comPort;
    };
    for (const Case c :
         {Case{"not selected", TPortState::NotSelected, 0}, Case{"COM1", TPortState::Open, 1}}) {
        SCOPED_TRACE(c.name);
        test::TempDir dir("tempix-gui-dry");
        PtyPort pty;
        ASSERT_FALSE(pty.Path().empty());
        const std::string settings = dir / "registry.reg";
        {
            // The inner block ends this store before the host opens the same file, so the host
            // starts from settings that were written earlier, as after a previous run.
            FileRegistry store(settings);
            ASSERT_TRUE(store.OpenKey(PortMapKey, true));
            ASSERT_TRUE(store.WriteString("COM1", pty.Path()));
            store.CloseKey();
            TOptRec stored;
            // The record starts from the defaults and differs in the port's state and number
            // alone, the two fields that must come back unchanged.
            SetDefaults(stored);
            stored.State = c.state;
            stored.ComPort = c.comPort;
            TColorSet colours;
            InitColors(colours, TPrec1::RecQualColor);
            ASSERT_TRUE(SaveSettings(store, stored, colours));
        }
        const std::string sample = test::SamplePath("clean-2024-06-01.mfs");
        THostOptions options;
        std::string error;
        ASSERT_TRUE(
            ParseGuiOptions({"--replay", sample, "--dry-run", "--registry", settings}, options, error))
            << error;
        // The driver and its dialog on the same services as tempix's.
        ManualTickClock ticks(5000000);
        std::vector<std::string> warnings;
        TDriverHost host(options, false, ticks, [&](const std::string& w) { warnings.push_back(w); });
        ASSERT_TRUE(warnings.empty()) << warnings.front();
        FixedOpenDialog chosen(true, sample);
        test::RecordingMessages messages;
        TPrec1 model({ticks, host.Clock(), host.DriverPort(), host.Store, host.Files, chosen, messages},
                     options.DriverParams);
        PrepareDriver(model, options, host);
        MainWindowView window(model, false);
        // The form gets its own registry, with COM1 as the one listed port, while the model works
        // on the host's store with the settings file.
        MemoryRegistry portList;
        test::ListInRegistry(portList, {"COM1"});
        test::ScriptedSaveDialog saveDialog;
        test::ScriptedColorDialog colorDialog;
        TForm2 form(
            {host.DriverPort(), portList, host.Files, host.Clock(), messages, saveDialog, colorDialog});
        PrefsDialog dialog(form, &window);
        BindPreferences(model, form);
        model.FormCreate();
        // The case means something only if the replay is really running by the time the dialog
        // opens.
        ASSERT_TRUE(model.ComRec.Replay.Active);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        std::string portText;
        QStringList listed;
        QTimer::singleShot(0, [&] {
            auto* shown = dynamic_cast<PrefsDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(shown, nullptr);
            auto* box = shown->findChild<QComboBox*>("ComboBoxCOM");
            portText = box->currentText().toStdString();
            for (int i = 0; i < box->count(); ++i) {
                listed << box->itemText(i);
            }
            shown->findChild<QTabWidget*>("TabbedNotebook1")->setCurrentIndex(1);
            auto* format = shown->findChild<QComboBox*>("ComboBox2");
            // The date format is the one thing changed before OK, so any change in the stored port
            // would come from the dialog itself.
            format->setCurrentIndex(3);
            emit format->activated(3);
            shown->findChild<QPushButton*>("BitBtn1")->click();
        });
        QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(listed, QStringList{"COM1"}) << "the machine's ports";
        EXPECT_EQ(portText, c.state == TPortState::Open ? "COM1" : "Not Selected");

        // A second store reads the file again, so the checks below see what reached the disk and
        // not what the host still holds in memory.
        FileRegistry reread(settings);
        TOptRec loaded;
        SetDefaults(loaded);
        TColorSet colours;
        std::string help;
        bool readOk = false;
        bool checkOk = false;
        LoadSettings(reread, host.Files, loaded, colours, help, readOk, checkOk);
        ASSERT_TRUE(readOk && checkOk);
        EXPECT_EQ(loaded.DateFormat, 3) << "the format was stored";
        EXPECT_EQ(loaded.State, c.state);
        EXPECT_EQ(loaded.ComPort, c.comPort);
        // The model is closed while the host, the form and the windows it works with still exist;
        // they go at the end of the loop's pass.
        model.Close();
    }
}

TEST(PrefsDialogGui, TheSaveDialogsFiltersAsQtTakesThem) {
    // The input alternates between a description and its pattern. A description that already has
    // the pattern in brackets is taken as it is, one without gets it added, as "Logs (*.log)"
    // below, and an empty text gives an empty list.
    EXPECT_EQ(NameFilters("Tempix-Textfile(*.mfs)|*.mfs|Textfile(*.txt)|*.txt|all files(*.*)|*.*"),
              (QStringList{"Tempix-Textfile(*.mfs)", "Textfile(*.txt)", "all files(*.*)"}));
    EXPECT_EQ(NameFilters("Logs|*.log"), QStringList{"Logs (*.log)"});
    EXPECT_EQ(NameFilters(""), QStringList{});
}

} // namespace
} // namespace tempix
