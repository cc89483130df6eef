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

#include <functional>

#include "GuiDriver.h"
#include "gui/QtCanvas.h"
#include "gui/QtChoiceDialogs.h"
#include "settings/Form2Driver.h"
#include "tempix/core/MainPrefs.h"
#include "tempix/settings/OptChange.h"

namespace tempix {
namespace {

// The main window with its preferences dialog, as tempix builds them.
struct PrefsDriver {
    // The member initialisers have run before this body starts. The port list is entered and the
    // preferences are bound before FormCreate, and the window is active before a test sends
    // Ctrl+P. The parameter "-PSet,1,28," sets port 1, which the dialog later shows as COM1.
    PrefsDriver() : d({"-NoReg", "-PSet,1,28,"}) {
        test::ListInRegistry(d.store, {"COM1", "COM2"});
        BindPreferences(d.model, form);
        d.model.FormCreate();
        d.window->show();
        QApplication::setActiveWindow(d.window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(d.window.get()));
    }

    // Presses Ctrl+P on the main window and runs the user's actions inside
    // the dialog's loop; false when no dialog came.
    bool WhileOpen(const std::function<void(PrefsDialog&)>& inside) {
        bool ran = false;
        // The key press below blocks while the dialog is open. The function is therefore queued
        // first and runs inside the dialog's event loop.
        QTimer::singleShot(0, [&] {
            auto* shown = dynamic_cast<PrefsDialog*>(QApplication::activeModalWidget());
            if (shown == nullptr) {
                return;
            }
            ran = true;
            inside(*shown);
            if (shown->isVisible()) {
                shown->done(QDialog::Rejected); // a failed check never leaves the loop hanging
            }
        });
        // This call returns only after the dialog has closed, so by then the function has run and
        // the flag is settled.
        QTest::keyClick(d.window.get(), Qt::Key_P, Qt::ControlModifier);
        return ran;
    }

    // The lookup needs both the object name and the widget type to match, so a control of the
    // wrong class is reported like an absent one.
    template <typename T> T& Widget(PrefsDialog& shown, const char* name) {
        T* w = shown.findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return *w;
    }

    // The order of these members matters. The form takes references to the doubles above it, and
    // the dialog uses the form and the window, so each is built after what it needs. Destruction
    // runs in reverse, so the dialog goes before the window it was given.
    test::GuiDriver d;
    test::ScriptedSaveDialog saveDialog;
    test::ScriptedColorDialog colorDialog;
    TForm2 form{{d.port, d.store, d.shell, d.clock, d.messages, saveDialog, colorDialog}};
    PrefsDialog dialog{form, d.window.get()};
};

TEST(PrefsDialogGui, CtrlPOpensItModalWithTheMainWindowDisabledAndTheTimersGoingOn) {
    PrefsDriver p;
    // Both flags start as true and are expected to be false, so a function that never ran cannot
    // pass.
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
        // The widget and the model each have an enabled state; both must be off for the flag to
        // become false.
        mainEnabled = p.d.window->Central().isEnabled() && p.d.model.Enabled;
        menuEnabled = p.d.window->menuBar()->isEnabled();
        // Reception and the clock display go on behind the dialog.
        edit1Before = p.d.model.Edit1.Text;
        p.d.port.Arrive({0xFC});
        // 1500 ms are 15 steps, so the clock display runs 15 times and an enabled SecTimer polls 5
        // times, at 300, 600, 900, 1200 and 1500 ms.
        p.d.Run(1500);
        // Despite the variable's name this is the decoder's pulse stamp, read after the run. A
        // value other than zero shows that a poll took up the byte that arrived at the port.
        systemTimeBefore = p.d.model.Decoder.Pulse.Stamp0;
        edit1After = p.d.model.Edit1.Text;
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
    for (const bool ok : {true, false}) {
        // Each round gets a new driver, so the cancel round does not start from the settings that
        // OK has applied.
        PrefsDriver p;
        const bool ran = p.WhileOpen([&](PrefsDialog& shown) {
            auto& tabs = p.Widget<QTabWidget>(shown, "TabbedNotebook1");
            tabs.setCurrentIndex(1);
            auto& format = p.Widget<QComboBox>(shown, "ComboBox2");
            format.setCurrentIndex(4);
            // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so
            // the test sends the signal itself.
            emit format.activated(4);
            EXPECT_EQ(p.Widget<QLabel>(shown, "Label12").text().toStdString(), p.form.Label12.Caption);
            p.Widget<QRadioButton>(shown, "RadioButton5").click();
            EXPECT_TRUE(p.Widget<QRadioButton>(shown, "RadioButton5").isChecked());
            EXPECT_FALSE(p.Widget<QRadioButton>(shown, "RadioButton6").isChecked());
            p.Widget<QPushButton>(shown, ok ? "BitBtn1" : "BitBtn2").click();
        });
        ASSERT_TRUE(ran);
        // Both rounds make the same changes and differ only in the button. OK gives date format 4
        // and switches NormCheck off; Cancel leaves 0 and on.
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
            p.Widget<QRadioButton>(shown, "RadioButton2").click();
            // The key goes to the dialog itself and not to a button, so this tests the dialog's
            // own handling of Enter and Esc.
            QTest::keyClick(&shown, key);
        });
        ASSERT_TRUE(ran);
        EXPECT_FALSE(p.dialog.isVisible());
        EXPECT_EQ(p.d.model.ComRec.AllowPopUp, key == Qt::Key_Return);
        // Choosing RadioButton2 stands for 360 here, but the value reaches the settings only with
        // Enter; after Esc it is still 0.
        EXPECT_EQ(p.d.model.ComRec.MsgPopUp, key == Qt::Key_Return ? 360 : 0);
    }
}

TEST(PrefsDialogGui, APortNameTypedAndEnterTakeThatPortWithoutAddingItToTheList) {
    PrefsDriver p;
    std::vector<std::string> items;
    const bool ran = p.WhileOpen([&](PrefsDialog& shown) {
        auto& box = p.Widget<QComboBox>(shown, "ComboBoxCOM");
        box.setFocus();
        // Everything is selected first, so that typing replaces the "COM1" already shown instead
        // of adding to it.
        box.lineEdit()->selectAll();
        QTest::keyClicks(box.lineEdit(), "COM7");
        QTest::keyClick(box.lineEdit(), Qt::Key_Return);
        // The dialog is a member of the driver and outlives its closing, so the list can still be
        // read after Enter.
        for (int i = 0; i < box.count(); ++i) {
            items.push_back(box.itemText(i).toStdString());
        }
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(items, (std::vector<std::string>{"COM1", "COM2"}));
    EXPECT_EQ(p.d.model.ComRec.State, 1);
    // The number is taken from the typed name, so "COM7" gives 7 although the list offers only
    // COM1 and COM2.
    EXPECT_EQ(p.d.model.ComRec.ComPort, 7);
    EXPECT_EQ(p.d.port.OpenName, "COM7");
}

TEST(PrefsDialogGui, WidgetsShowTheModelAndThePicturesAreItsDrawings) {
    PrefsDriver p;
    const bool ran = p.WhileOpen([&](PrefsDialog& shown) {
        for (const TForm2Page& page : Form2Pages) {
            for (const char* name : page.Controls) {
                // A page's control list may contain null entries, which name no widget and are
                // skipped.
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
        // isVisibleTo asks whether the label would show inside the dialog, so the result does not
        // depend on the dialog being on screen.
        EXPECT_FALSE(p.Widget<QLabel>(shown, "Label15").isVisibleTo(&shown));
        // Typing in the port box shows the FIFO warning.
        p.Widget<QComboBox>(shown, "ComboBoxCOM").setEditText("COM2");
        EXPECT_TRUE(p.Widget<QLabel>(shown, "Label15").isVisibleTo(&shown));
        EXPECT_EQ(p.form.ComboBoxCOM.Text, "COM2");
        // A colour picked for the background: swatch and example follow.
        p.colorDialog.Chosen = RGB(0, 90, 200);
        // The row chooses which colour is changed, so it must be selected before the button opens
        // the colour dialog double, which answers with the colour set above.
        p.Widget<QListWidget>(shown, "ListBox1").setCurrentRow(2);
        p.Widget<QPushButton>(shown, "Button1").click();
        for (const auto& [name, image] :
             {std::pair{"Image1", &p.form.Image1}, std::pair{"Image2", &p.form.Image2}}) {
            const auto& canvas = dynamic_cast<const QtCanvas&>(*image->Canvas);
            const QImage picture =
                p.Widget<QLabel>(shown, name).pixmap().toImage().convertToFormat(canvas.Image().format());
            EXPECT_EQ(picture, canvas.Image()) << name;
            // The size is checked against the model's image as well, so the picture must be
            // neither scaled nor cropped.
            EXPECT_EQ(picture.size(), QSize(image->Width, image->Height)) << name;
        }
        const QImage example = p.Widget<QLabel>(shown, "Image2").pixmap().toImage();
        EXPECT_EQ(example.pixelColor(0, 0), QColor(0, 90, 200));
        // Only the background was changed, so a bar of the example must keep its own colour.
        EXPECT_EQ(example.pixelColor(41, 47), QColor(10, 200, 0)) << "bar 4";
        p.Widget<QPushButton>(shown, "BitBtn2").click();
    });
    ASSERT_TRUE(ran);
    // COM2 was typed but then cancelled, so the port is still the 1 from the start parameters.
    EXPECT_EQ(p.d.model.ComRec.ComPort, 1) << "cancelled";
}

TEST(PrefsDialogGui, TheSaveDialogsFiltersAsQtTakesThem) {
    // The text holds pairs of label and pattern separated by bars, and each pair becomes one
    // filter. These labels already contain their pattern in brackets and are taken as they are.
    EXPECT_EQ(NameFilters("Tempix-Textfile(*.mfs)|*.mfs|Textfile(*.txt)|*.txt|all files(*.*)|*.*"),
              (QStringList{"Tempix-Textfile(*.mfs)", "Textfile(*.txt)", "all files(*.*)"}));
    // This label has no brackets, so the pattern is added to it: "Logs" and "*.log" become "Logs
    // (*.log)".
    EXPECT_EQ(NameFilters("Logs|*.log"), QStringList{"Logs (*.log)"});
    EXPECT_EQ(NameFilters(""), QStringList{});
}

} // namespace
} // namespace tempix
