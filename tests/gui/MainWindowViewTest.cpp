// The main window and the Info window on real widgets: size, caption, controls, menus, keys, hints.
#include "gui/MainWindowView.h"

#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>

#include "GuiDriver.h"
#include "gui/Controls.h"
#include "gui/Hints.h"
#include "gui/QtCanvas.h"
#include "gui/QtDialogs.h"

namespace tempix {
namespace {

// What keeps the Info window's licence from breaking inside a word.
const QChar WordJoiner(0x2060);

using test::GuiDriver;

// The colour comes from the group the widget is in at the moment, since palette() follows its
// enabled and active state. A check that must hold for other groups too has to name them, as the
// label checks do.
QColor TextColorOf(const QWidget& widget, QPalette::ColorRole role) {
    return widget.palette().color(role);
}

// Shows the window and waits until it takes keys.
void ShowActive(MainWindowView& window) {
    // Qt matches menu shortcuts against the active window, so a key sent before activation would
    // trigger no action. A failed ASSERT_TRUE ends only this helper: the calling test is marked
    // failed but runs on.
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// What is fixed is the area below the menu bar, 585 x 374 pixels. The window's own height follows
// from it by adding the menu bar.
TEST(MainWindowFrame, ClientAreaHasTheFixedSizeAndTheCaptionIsExact) {
    GuiDriver d({"-NoReg"});
    d.model.FormCreate();
    d.window->show();
    EXPECT_EQ(d.window->windowTitle(), QStringLiteral("The Orvik Skyvane driver"));
    const QWidget& central = d.window->Central();
    EXPECT_EQ(central.size(), QSize(585, 374));
    EXPECT_EQ(central.y(), d.window->menuBar()->height()) << "the area right below the menu bar";
    // The window cannot be resized: its smallest and largest size are one.
    EXPECT_EQ(d.window->minimumSize(), d.window->maximumSize());
    // The menu bar's height depends on font and style, so the total is computed here rather than
    // written as a number. size() leaves out the window frame.
    EXPECT_EQ(d.window->size().height(), 374 + d.window->menuBar()->height());
    // With the minimum and maximum size equal, this request is clamped back. The events are
    // processed first so that a layout change would show in the check below.
    d.window->resize(800, 600);
    QApplication::processEvents();
    EXPECT_EQ(central.size(), QSize(585, 374));
    const Qt::WindowFlags flags = d.window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    // The tests reach widgets through their object names, so these names have to stay equal to the
    // model's component names.
    EXPECT_EQ(d.window->objectName(), QStringLiteral("TPrec1"));
}

// FormCreate is not called here: the widgets must exist as soon as the window is constructed.
TEST(MainWindowFrame, EveryControlOfTheModelHasItsWidget) {
    GuiDriver d({"-NoReg"});
    // findChild matches type and name together, so a widget of the wrong class counts as missing
    // too. EXPECT rather than ASSERT lets one run list every missing control.
    for (const auto& ref : GroupBoxes) {
        EXPECT_NE(d.window->findChild<QGroupBox*>(ref.Name), nullptr) << ref.Name;
    }
    for (const auto& ref : Edits) {
        EXPECT_NE(d.window->findChild<QLineEdit*>(ref.Name), nullptr) << ref.Name;
    }
    for (const auto& ref : Labels) {
        EXPECT_NE(d.window->findChild<QLabel*>(ref.Name), nullptr) << ref.Name;
    }
    // Pictures are labels carrying a pixmap, hence QLabel here as well.
    for (const auto& ref : Images) {
        EXPECT_NE(d.window->findChild<QLabel*>(ref.Name), nullptr) << ref.Name;
    }
    // The pictures have the model's sizes; the window keeps them inside
    // their group boxes.
    for (const char* name : {"Image1", "Image2"}) {
        // geometry() is in the parent's coordinates and rect() starts at the parent's own origin,
        // so the two can be compared directly.
        const auto* image = d.window->findChild<QLabel*>(name);
        const QWidget* box = image->parentWidget();
        EXPECT_TRUE(box->rect().contains(image->geometry())) << name;
    }
    EXPECT_EQ(d.window->findChild<QLabel*>("Image1")->size(), QSize(341, 111));
    EXPECT_EQ(d.window->findChild<QLabel*>("Image2")->size(), QSize(205, 45));
}

// Every widget shows what its control in the model says, after a replay
// that received times, drew bars and moved the timing level.
TEST(MainWindowControls, AfterAReplayTheWidgetsShowTheModel) {
    GuiDriver d({"-NoReg", "-ReFile"}, test::SamplePath("clean-2024-06-01.mfs"));
    d.model.FormCreate();
    // 300000 ms are 3000 steps of 100 ms: up to 1000 polls, 3000 clock updates and 28 hint ticks.
    d.Run(5 * 60 * 1000);
    // The placeholder is what the field holds while no minute has been decoded. Stopping here
    // keeps the comparisons below from passing on initial values alone.
    ASSERT_NE(d.model.Edit7.Text, " --- --- ---") << "the replay decoded no minute";
    ASSERT_FALSE(d.model.Label17.Caption.empty());

    for (const auto& ref : GroupBoxes) {
        // Each table entry pairs an object name with a pointer to member, so the same entry finds
        // the control in the model and its widget in the window.
        const TGroupBox& box = d.model.*ref.Member;
        const auto* widget = d.window->findChild<QGroupBox*>(ref.Name);
        EXPECT_EQ(widget->title().toStdString(), box.Caption) << ref.Name;
        // isEnabled() is the effective state: an enabled box also needs every widget around it to
        // be enabled.
        EXPECT_EQ(widget->isEnabled(), box.Enabled) << ref.Name;
    }
    for (const auto& ref : Edits) {
        const TEdit& edit = d.model.*ref.Member;
        const auto* widget = d.window->findChild<QLineEdit*>(ref.Name);
        EXPECT_EQ(widget->text().toStdString(), edit.Text) << ref.Name;
        EXPECT_TRUE(widget->isReadOnly()) << ref.Name;
        EXPECT_EQ(TextColorOf(*widget, QPalette::Text), ToQColor(edit.FontColor)) << ref.Name;
    }
    for (const auto& ref : Labels) {
        const TLabel& label = d.model.*ref.Member;
        const auto* widget = d.window->findChild<QLabel*>(ref.Name);
        EXPECT_EQ(widget->text().toStdString(), label.Caption) << ref.Name;
        EXPECT_EQ(widget->font().bold(), label.Bold) << ref.Name;
        // In every colour group: a disabled group box keeps the colours.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Disabled}) {
            EXPECT_EQ(widget->palette().color(group, QPalette::WindowText), ToQColor(label.FontColor))
                << ref.Name;
        }
    }
    // The pictures are the model's drawings, pixel for pixel.
    for (const char* name : {"Image1", "Image2"}) {
        // The canvas is held through a base type. Casting to a reference throws when it is not a
        // QtCanvas, so the test fails instead of reading a wrong object.
        const TImage& image = std::string(name) == "Image1" ? d.model.Image1 : d.model.Image2;
        const auto& canvas = dynamic_cast<const QtCanvas&>(*image.Canvas);
        // QImage's comparison also fails on differing formats, and the way through a pixmap may
        // change the format. Converting back first leaves only the pixels to decide.
        const QImage shown =
            d.window->findChild<QLabel*>(name)->pixmap().toImage().convertToFormat(canvas.Image().format());
        EXPECT_EQ(shown, canvas.Image()) << name;
    }
    // Image3 is only checked for having a picture; its pixels are not compared with the model.
    EXPECT_FALSE(d.window->findChild<QLabel*>("Image3")->pixmap().isNull());
    // Label2, the bit picture, is fixed-pitch: "#" and "_" have one width.
    const QFontMetrics bits(d.window->findChild<QLabel*>("Label2")->font());
    EXPECT_EQ(bits.horizontalAdvance('#'), bits.horizontalAdvance('_'));
    EXPECT_EQ(bits.horizontalAdvance('#'), bits.horizontalAdvance(' '));
}

TEST(MainWindowControls, AHistoryBarIsDrawnWhereTheModelPutsIt) {
    GuiDriver d({"-NoReg", "-ReFile"}, test::SamplePath("clean-2024-06-01.mfs"));
    d.model.FormCreate();
    d.Run(4 * 60 * 1000);
    // Read back from the label, not from the canvas, so the check covers the whole way from the
    // drawing to the widget.
    const QImage image = d.window->findChild<QLabel*>("Image1")->pixmap().toImage();
    // The newest bar spans x = 300..304 with background columns at 300 and
    // 304; a perfect minute reaches y = 5. Outside the plot the bitmap is
    // clear, so the group box shows through.
    EXPECT_EQ(image.pixelColor(302, 6), ToQColor(QualityColor(43)));
    EXPECT_EQ(image.pixelColor(300, 50), ToQColor(d.model.Colors.BackColor));
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    // The bar ends at column 304, so the axis at 306 must still be there after the newest bar is
    // drawn.
    EXPECT_EQ(image.pixelColor(306, 50), ToQColor(d.model.Colors.TextColor)) << "the right axis";
}

// The menus are built by the window's constructor, so no FormCreate is needed. An ampersand marks
// the letter that works with Alt: the one in "&Help" is why Alt+H opens that menu.
TEST(MainWindowMenus, MenuBarFollowsTheModelsMenu) {
    GuiDriver d({"-NoReg"});
    const QList<QAction*> top = d.window->menuBar()->actions();
    // The size is asserted because the entries are indexed right below.
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(top[0]->text(), QStringLiteral("&Program"));
    EXPECT_EQ(top[1]->text(), QStringLiteral("&Preferences"));
    EXPECT_EQ(top[1]->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    EXPECT_EQ(top[2]->text(), QStringLiteral("&Help"));
    QMenu* program = top[0]->menu();
    ASSERT_NE(program, nullptr);
    ASSERT_NE(program->defaultAction(), nullptr);
    EXPECT_EQ(program->defaultAction()->text(), QStringLiteral("&Close Application"));
    QMenu* help = top[2]->menu();
    ASSERT_NE(help, nullptr);
    ASSERT_EQ(help->actions().size(), 2);
    EXPECT_EQ(help->actions()[0]->text(), QStringLiteral("&HTML"));
    EXPECT_EQ(help->actions()[0]->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(help->actions()[1]->text(), QStringLiteral("&Info"));
    EXPECT_EQ(help->actions()[1]->shortcut(), QKeySequence(Qt::Key_F2));
}

// Ctrl+H opens nothing, and Ctrl+P no menu, page or window besides the
// preferences dialog (not bound in this driver; PrefsDialogGui opens it).
TEST(MainWindowKeys, CtrlHOpensNothingAndCtrlPNoMenuOrPage) {
    GuiDriver d({"-NoReg"});
    d.model.FormCreate();
    ShowActive(*d.window);
    // Only Alt+H belongs to the Help menu's letter; with Ctrl the same key must do nothing.
    QTest::keyClick(d.window.get(), Qt::Key_H, Qt::ControlModifier);
    QTest::keyClick(d.window.get(), Qt::Key_P, Qt::ControlModifier);
    // Pending events run before the checks that nothing happened. Otherwise a popup still waiting
    // in the queue would go unnoticed.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(d.model.InfoForm.Visible);
    // The doubles record requests instead of carrying them out, so empty lists mean that no
    // message was shown and no page opened.
    EXPECT_TRUE(d.messages.Shown.empty());
    EXPECT_TRUE(d.shell.Opened.empty());
    EXPECT_FALSE(d.model.Closed());
}

TEST(MainWindowKeys, AltHOpensTheHelpMenu) {
    GuiDriver d({"-NoReg"});
    d.model.FormCreate();
    ShowActive(*d.window);
    QTest::keyClick(d.window.get(), Qt::Key_H, Qt::AltModifier);
    // The popup may appear only after further events, so the test waits up to two seconds. It
    // asserts because the next line uses the popup.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
    EXPECT_EQ(QApplication::activePopupWidget()->objectName(), QStringLiteral("Help1"));
    // An open popup takes the input and would still be the active one for whatever runs next.
    QApplication::activePopupWidget()->close();
}

// Each case has its own block, so the first driver and its window are gone before the second one
// is shown and recorded calls do not mix.
TEST(MainWindowKeys, F1OpensTheHelpPageOrSaysItIsMissing) {
    {
        GuiDriver d({"-NoReg"});
        d.model.FormCreate();
        ShowActive(*d.window);
        QTest::keyClick(d.window.get(), Qt::Key_F1);
        ASSERT_EQ(d.messages.Shown.size(), 1U);
        EXPECT_EQ(d.messages.Shown[0], "HTML HELP System: Could not find file \"HTML\\index.htm\" !");
        EXPECT_EQ(d.messages.Icons[0], MessageIcon::Error);
        EXPECT_TRUE(d.shell.Opened.empty());
    }
    {
        GuiDriver d({"-NoReg"});
        // Naming the page here makes the shell double report it as existing; the first case leaves
        // the list alone and gets the error message. The text must match the model's path exactly,
        // backslash included.
        d.shell.Existing = {"HTML\\index.htm"};
        d.model.FormCreate();
        ShowActive(*d.window);
        QTest::keyClick(d.window.get(), Qt::Key_F1);
        EXPECT_TRUE(d.messages.Shown.empty());
        EXPECT_EQ(d.shell.Opened, std::vector<std::string>{"HTML\\index.htm"});
    }
}

// Model flag and window must agree in both directions: F2 sets the flag and shows the window, and
// closing the window has to clear the flag again.
TEST(InfoWindow, F2ShowsItNotModalAndItsCloseBoxHidesIt) {
    GuiDriver d({"-NoReg"});
    d.model.FormCreate();
    ShowActive(*d.window);
    QTest::keyClick(d.window.get(), Qt::Key_F2);
    InfoWindow& info = d.window->Info();
    ASSERT_TRUE(d.model.InfoForm.Visible);
    EXPECT_TRUE(info.isVisible());
    EXPECT_FALSE(info.isModal());
    EXPECT_EQ(info.windowTitle(), QStringLiteral("Info"));
    EXPECT_EQ(info.size(), QSize(266, 135));
    EXPECT_EQ(info.minimumSize(), info.maximumSize());
    EXPECT_EQ(info.findChild<QLabel*>("Label1")->text().toStdString(), d.model.InfoForm.Label1.Caption);
    // The label's text holds extra word joiners that the model's caption lacks, so they are taken
    // out before comparing.
    EXPECT_EQ(info.findChild<QLabel*>("Label3")->text().remove(WordJoiner).toStdString(),
              d.model.InfoForm.Label3.Caption);
    EXPECT_FALSE(info.findChild<QLabel*>("Image1")->pixmap().isNull());
    info.close();
    EXPECT_FALSE(d.model.InfoForm.Visible);
    EXPECT_FALSE(info.isVisible());
}

// The licence line below the bevel is in the window's own font size and
// breaks only at its spaces: its address stays whole, and every line fits.
TEST(InfoWindow, TheLicenceWrapsAtSpacesInTheWindowsFontSize) {
    GuiDriver d({"-NoReg"});
    d.model.FormCreate();
    // Going straight to the model's handler spares the key press, so the main window need not be
    // shown or active.
    d.model.Info3Click();
    const QLabel& licence = *d.window->Info().findChild<QLabel*>("Label3");
    EXPECT_EQ(licence.font().pixelSize(), QApplication::font().pixelSize());
    ASSERT_TRUE(licence.wordWrap());
    // The lines as the label lays them out.
    QTextLayout layout(licence.text(), licence.font());
    QTextOption option(licence.alignment());
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<std::string> lines;
    qreal height = 0;
    // createLine() returns an invalid line once the text is used up. A line's height and text
    // range are known only after its width has been set.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(licence.contentsRect().width());
        height += line.height();
        // The slice may still hold word joiners and the space at which the line broke. Both go, so
        // that the line can be found in the caption.
        lines.push_back(licence.text()
                            .mid(line.textStart(), line.textLength())
                            .remove(WordJoiner)
                            .trimmed()
                            .toStdString());
    }
    layout.endLayout();
    const std::string caption = d.model.InfoForm.Label3.Caption;
    std::string joined;
    for (const std::string& line : lines) {
        joined += (joined.empty() ? "" : " ") + line;
        // Each line ends where a word ends.
        const std::size_t end = caption.find(line) + line.size();
        // For a caption "one two" and the line "one", end is 3 and caption[3] is the space, which
        // passes. The line "on" would give 2 and land on a letter.
        EXPECT_TRUE(end == caption.size() || caption[end] == ' ') << "a line ends inside a word: " << line;
    }
    // Lines are rejoined with one space each, so a break inside a word would add a space and lost
    // text would leave a gap; either makes the strings differ.
    EXPECT_EQ(joined, caption);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "<https://www.gnu.org/licenses/gpl-3.0.html>"),
              lines.end())
        << "the address on a line of its own";
    // The summed line heights must fit the label, or the last lines would be cut off.
    EXPECT_LE(height, licence.contentsRect().height()) << lines.size() << " lines";
}

// The pictures' default background is the colour the quality-history
// group box shows around them, as the style draws it.
TEST(MainWindowControls, ThePicturesDefaultBackgroundIsTheRecQualGroupsColour) {
    GuiDriver d({"-NoReg"});
    d.model.FormCreate();
    auto* group = d.window->findChild<QGroupBox*>("RecQual");
    // grab() has the style paint the box into a pixmap, so the expected colour is what is really
    // drawn and not a palette entry. A different style or palette can therefore call for a new
    // default in the model.
    const QImage drawn = group->grab().toImage();
    const QRect picture = d.window->findChild<QLabel*>("Image1")->geometry();
    // Inside the frame, just left of the picture.
    EXPECT_EQ(ToQColor(d.model.Colors.BackColor), drawn.pixelColor(picture.left() - 1, picture.center().y()));
}

TEST(MainWindowFrame, WithoutANotificationAreaTheWindowMinimisesAsUsual) {
    // The rest holds only without a tray, so the test stops here on a platform that has one. The
    // driver leaves withTray at its default, false.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the offscreen platform has no tray";
    GuiDriver d({"-NoReg"});
    d.model.FormCreate();
    EXPECT_EQ(d.window->NotifyArea(), nullptr);
    d.window->show();
    d.window->showMinimized();
    // Gives the state change, and any hiding that might follow it, time to happen. Qt counts a
    // minimised window as visible, so isVisible() turns false only if something hides it.
    QTest::qWait(50);
    EXPECT_TRUE(d.window->isMinimized());
    EXPECT_TRUE(d.window->isVisible()) << "nothing hides it: there is no icon to bring it back";
    d.window->Restore();
    EXPECT_FALSE(d.window->isMinimized());
}

TEST(MainWindowClose, TheCloseCommandClosesTheModelAndTheWindow) {
    GuiDriver d({"-NoReg"});
    d.model.FormCreate();
    bool closed = false;
    d.window->OnClosed = [&] { closed = true; };
    d.window->show();
    // Commands are addressed by the menu item's name, so the menu need not be opened.
    d.window->Command("CloseApplication1");
    // The model is closed by the time Command returns, while the window may report it later from
    // the event loop; hence the wait for OnClosed.
    EXPECT_TRUE(d.model.Closed());
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed; }, 2000));
    EXPECT_FALSE(d.window->isVisible());
}

// A log that fails while writing: one message naming the file and the
// reason, the log switched off, the polls going on.
TEST(MainWindowErrors, AFailingLogIsSaidOnceAndPollingGoesOn) {
    // On Linux /dev/full can be opened, but every write to it fails for lack of space. That makes
    // the log fail while writing rather than when it is opened.
    GuiDriver d({"-NoReg", "-ReFile", "-PSet,1,28,0,/dev/full,"}, test::SamplePath("clean-2024-06-01.mfs"));
    d.model.FormCreate();
    d.Run(5 * 60 * 1000);
    // Up to 1000 polls ran in these five minutes, so exactly one message shows that the failure is
    // not repeated with each poll.
    ASSERT_EQ(d.messages.Shown.size(), 1U);
    EXPECT_NE(d.messages.Shown[0].find("\"/dev/full\""), std::string::npos) << d.messages.Shown[0];
    EXPECT_NE(d.messages.Shown[0].find("No space left on device"), std::string::npos) << d.messages.Shown[0];
    EXPECT_FALSE(d.model.ComRec.Log.Active);
    EXPECT_TRUE(d.model.SecTimer.Enabled);
    EXPECT_NE(d.model.Edit7.Text, " --- --- ---") << "minutes were still decoded";
}

TEST(MainWindowClose, ACancelledReplayChoiceDisablesTheWindowAndClosesItOneTickLater) {
    // Without a replay path the driver answers the file choice with a cancel.
    GuiDriver d({"-NoReg", "-ReFile"});
    d.model.FormCreate();
    bool closed = false;
    d.window->OnClosed = [&] { closed = true; };
    d.window->show();
    EXPECT_FALSE(d.window->Central().isEnabled());
    EXPECT_FALSE(d.window->menuBar()->isEnabled());
    ASSERT_TRUE(d.model.CloseTimer.Enabled);
    EXPECT_EQ(d.model.CloseTimer.Interval, 1000U);
    // Run() does not drive CloseTimer, so its tick is given by hand. The window has to stay open
    // but disabled until then.
    d.model.CloseTimerTimer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed; }, 2000));
}

TEST(OpenDialog1, IsAFileDialogWithoutFilterWhoseCancelIsAnAnswer) {
    QtOpenDialog dialog;
    bool seen = false;
    // Execute() blocks until the dialog is answered, so the checks are queued beforehand and run
    // inside the dialog's own event loop. The reject() at their end is what lets Execute() return.
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        seen = true;
        EXPECT_EQ(shown->objectName(), QStringLiteral("OpenDialog1"));
        EXPECT_EQ(shown->fileMode(), QFileDialog::AnyFile) << "a typed name need not exist";
        EXPECT_EQ(shown->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_TRUE(shown->defaultSuffix().isEmpty());
        // Qt puts in an all-files entry when no filter is set, so one entry is allowed.
        EXPECT_LE(shown->nameFilters().size(), 1);
        shown->reject();
    });
    std::string chosen = "unchanged";
    EXPECT_FALSE(dialog.Execute(chosen));
    // Proves that the queued checks found the dialog; without it, an Execute() that returned false
    // at once would pass.
    EXPECT_TRUE(seen);
    EXPECT_EQ(chosen, "unchanged");
}

// The hint shown for a widget: asked for as the desktop does, with the
// mouse resting on it.
QString HintOf(QWidget& widget) {
    // A tooltip goes away a moment after it is told to.
    QToolTip::hideText();
    // A hint left over from the widget asked before would otherwise be taken for this one's, above
    // all where none is expected.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
    QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), widget.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&widget, &event);
    // A fixed wait, because "no hint" is a valid result and gives no event to wait for.
    QTest::qWait(20);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST(MainWindowHints, ControlsShowTheirHintsWrappedToTheWidthAndEdit9None) {
    GuiDriver d({"-NoReg"});
    d.model.FormCreate();
    HintFilter filter(TPrec1::HintHidePause, TPrec1::HintMaxWidth);
    // Installed on the application, the filter sees each tooltip request before the widget does.
    // It is taken off again at the end so that later tests run without it.
    qApp->installEventFilter(&filter);
    ShowActive(*d.window);

    const QString label6 = HintOf(*d.window->findChild<QLabel*>("Label6"));
    // simplified() turns the wrapping's line breaks back into single spaces, which makes the text
    // comparable with the unwrapped hint.
    EXPECT_EQ(label6.simplified().toStdString(), d.model.Label6.Hint);
    const QFontMetrics metrics(QToolTip::font());
    EXPECT_GT(label6.count('\n'), 0) << "a long hint is wrapped";
    for (const QString& line : label6.split('\n')) {
        EXPECT_LE(metrics.horizontalAdvance(line), TPrec1::HintMaxWidth) << line.toStdString();
    }
    // A control without a hint of its own shows its group's.
    EXPECT_EQ(HintOf(*d.window->findChild<QLineEdit*>("Edit7")).simplified().toStdString(),
              d.model.GroupBox7.Hint);
    // Edit9 has a hint, but showing it is switched off: nothing at all.
    EXPECT_FALSE(d.model.Edit9.Hint.empty());
    // Unlike Edit7, this field must not fall back to a group's hint either.
    EXPECT_TRUE(HintOf(*d.window->findChild<QLineEdit*>("Edit9")).isEmpty());
    qApp->removeEventFilter(&filter);
}

TEST(MainWindowHints, WrappingKeepsEveryWordAndStaysInTheWidth) {
    const QFontMetrics metrics(QToolTip::font());
    const QString text =
        QStringLiteral("This represents the actual timing of the received Data. The Signal Timing "
                       "is a precise measureof the signals strength.");
    // The widths run from roomy to very narrow; 40 pixels brings in words that do not fit on a
    // line at all.
    for (int width : {250, 120, 40}) {
        const QString wrapped = WrapHint(text, width);
        // Comparing without regard to white space shows that wrapping changed only the breaks and
        // neither dropped, split nor reordered words.
        EXPECT_EQ(wrapped.simplified(), text.simplified()) << width;
        for (const QString& line : wrapped.split('\n')) {
            // One word longer than the width stands alone on its line.
            EXPECT_TRUE(metrics.horizontalAdvance(line) <= width || !line.contains(' ')) << width;
        }
    }
}

} // namespace
} // namespace tempix
