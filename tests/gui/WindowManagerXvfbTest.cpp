// The windows under a real window manager (openbox on Xvfb): Info leaves the focus alone, closing it ends
// nothing.
#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "GuiDriver.h"
#include "XvfbSession.h"
#include "core/Form2Driver.h"
#include "gui/PrefsDialog.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "tempix/core/MainPrefs.h"

namespace tempix::test {
extern std::string TraySkipReason;
} // namespace tempix::test

namespace tempix {
namespace {

using test::ChildProcess;
using test::GuiDriver;
using test::TempDir;
using test::XvfbSession;

constexpr int WaitMs = 10000;

// Runs xdotool, waits for it and gives what it printed.
std::string Xdotool(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), args);
    EXPECT_TRUE(process.waitForFinished(WaitMs)) << args.join(' ').toStdString();
    return process.readAllStandardOutput().trimmed().toStdString();
}

void ClickAt(QPoint p, int button = 1) {
    Xdotool({"mousemove", QString::number(p.x()), QString::number(p.y()), "click", QString::number(button)});
}

// The window the window manager has made active (0 for none).
unsigned long ActiveWindow() {
    return std::strtoul(Xdotool({"getactivewindow"}).c_str(), nullptr, 10);
}

// Polls ready every 50 ms, taking Qt's events meanwhile, for up to ms.
template <typename F> bool WaitUntil(F&& ready, int ms = WaitMs) {
    return QTest::qWaitFor(std::forward<F>(ready), ms);
}

class WindowManagerOnXvfb : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::TraySkipReason.empty()) {
            GTEST_SKIP() << "no X server with a window manager: " << test::TraySkipReason;
        }
    }
};

// F2 shows Info and gives it the focus once. A click back on the main
// window gives the focus back, and there it stays while the polls and the
// clock display render the windows again and again: F1 and Ctrl+P reach
// the main window.
TEST_F(WindowManagerOnXvfb, InfoTakesTheFocusOnceAndLeavesItToTheMainWindowAfterAClick) {
    GuiDriver d({"-NoReg", "-ReFile"}, test::SamplePath("clean-2024-06-01.mfs"));
    d.model.FormCreate();
    d.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.window.get(), WaitMs));
    const auto mainId = static_cast<unsigned long>(d.window->winId());
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == mainId; })) << "the window manager never focused it";

    Xdotool({"key", "--window", QString::number(mainId), "F2"});
    InfoWindow& info = d.window->Info();
    ASSERT_TRUE(WaitUntil([&] { return info.isVisible() && info.isActiveWindow(); })) << "F2 showed no Info";
    const auto infoId = static_cast<unsigned long>(info.winId());
    EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == infoId; }));

    // A click on the main window beside Info.
    const QRect infoPlace = info.frameGeometry();
    const QRect mainPlace = d.window->geometry();
    const QPoint beside = infoPlace.left() - mainPlace.left() > 40
                              ? QPoint(mainPlace.left() + 20, mainPlace.center().y())
                              : QPoint(mainPlace.right() - 20, mainPlace.center().y());
    ASSERT_FALSE(infoPlace.contains(beside));
    ClickAt(beside);
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == mainId && d.window->isActiveWindow(); }))
        << "the click did not focus the main window";

    // Two seconds of polls, clock and hints, each rendering both windows;
    // the focus must never move.
    bool lost = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end) {
        d.Run(300);
        QTest::qWait(50);
        lost = lost || ActiveWindow() != mainId;
    }
    EXPECT_FALSE(lost) << "Info took the focus back";
    EXPECT_EQ(ActiveWindow(), mainId);
    EXPECT_TRUE(d.window->isActiveWindow());
    EXPECT_TRUE(info.isVisible()) << "Info stays open behind";

    // Asked again, Info comes to the front again.
    Xdotool({"key", "--window", QString::number(mainId), "F2"});
    EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == infoId; }));
    d.model.Close();
}

// The preferences open centred on the main window, at the same place
// every time, also when the window manager's frame was added in between.
TEST_F(WindowManagerOnXvfb, ThePreferencesOpenCentredOnTheMainWindowEveryTime) {
    GuiDriver d({"-NoReg", "-PSet,1,28,"});
    test::ScriptedSaveDialog saveDialog;
    test::ScriptedColorDialog colorDialog;
    TForm2 form{{d.port, d.store, d.shell, d.clock, d.messages, saveDialog, colorDialog}};
    PrefsDialog dialog{form, d.window.get()};
    BindPreferences(d.model, form);
    d.model.FormCreate();
    d.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.window.get(), WaitMs));
    std::vector<QRect> places;
    for (int use = 0; use < 3; ++use) {
        QTimer::singleShot(0, [&] {
            // Placed once the window manager has framed and mapped it.
            if (QTest::qWaitForWindowExposed(&dialog, WaitMs)) {
                QTest::qWait(300);
                places.push_back(dialog.geometry());
            }
            dialog.done(QDialog::Rejected);
        });
        d.window->Command("Settings2");
    }
    ASSERT_EQ(places.size(), 3U);
    const QPoint centre = d.window->geometry().center();
    for (const QRect& place : places) {
        EXPECT_EQ(place, places.front());
        EXPECT_LE((place.center() - centre).manhattanLength(), 2)
            << "at " << place.x() << "," << place.y() << " for a main window centred at " << centre.x() << ","
            << centre.y();
    }
    d.model.Close();
}

// Minimised to the tray, Info opened from the tray menu and closed with
// alt+F4 (the window manager's close, as the close box): the driver runs
// on, and comes back from the tray.
TEST_F(WindowManagerOnXvfb, ClosingInfoWhileMinimisedLeavesTheDriverRunning) {
    TempDir dir("tempix-gui-wm");
    ChildProcess child({TEMPIX_GUI_PATH, "-NoReg", "--replay", test::SamplePath("clean-2024-06-01.mfs"),
                        "--dry-run", "--speed", "5"},
                       {"XDG_RUNTIME_DIR=" + dir.Path(), "TEMPIX_REGISTRY=" + dir.File("registry.reg"),
                        "QT_QPA_PLATFORM=xcb"},
                       dir.File("out"), dir.File("err"));
    const QString pid = QString::number(child.Pid());
    // The shown windows of the program whose titles match the pattern; the
    // tray icon's window, which the search finds too, is too small to be one.
    const auto windowsMatching = [&](const QString& pattern) {
        std::vector<unsigned long> found;
        std::istringstream ids(Xdotool({"search", "--onlyvisible", "--pid", pid, "--name", pattern}));
        for (unsigned long id = 0; ids >> id;) {
            const std::string info = test::Capture("xwininfo -id " + std::to_string(id) + " 2>/dev/null");
            const std::size_t width = info.find("Width: ");
            if (width != std::string::npos && std::strtol(info.c_str() + width + 7, nullptr, 10) > 100) {
                found.push_back(id);
            }
        }
        return found;
    };
    const auto windowOf = [&](const QString& name) {
        const std::vector<unsigned long> found = windowsMatching("^" + name + "$");
        return found.empty() ? 0UL : found.front();
    };
    unsigned long mainId = 0;
    ASSERT_TRUE(WaitUntil([&] { return (mainId = windowOf("The Orvik Skyvane driver")) != 0; }))
        << child.Err();
    // Minimised through the window manager: only the tray icon stays.
    std::string iconTree;
    ASSERT_TRUE(WaitUntil([&] {
        iconTree = XvfbSession::Tree();
        return !test::ReadPanel(iconTree, "tempix").Icons.empty();
    })) << "the icon never docked\n"
        << iconTree;
    Xdotool({"windowminimize", QString::number(mainId)});
    ASSERT_TRUE(WaitUntil([&] { return windowOf("The Orvik Skyvane driver") == 0; })) << child.Err();

    // The tray menu's Info: a right click on the icon, then its mnemonic.
    const auto iconCentre = [&] {
        const test::XRect icon = test::ReadPanel(XvfbSession::Tree(), "tempix").Icons.front().Window.Place;
        return QPoint(icon.X + icon.Width / 2, icon.Y + icon.Height / 2);
    };
    unsigned long infoId = 0;
    const std::vector<unsigned long> before = windowsMatching(".*");
    // Under a heavy load the icon, just back from the minimise, can miss the
    // first click: the menu must come from a right click, not from the first.
    bool menuShown = false;
    for (int click = 0; click < 3 && !menuShown; ++click) {
        ClickAt(iconCentre(), 3);
        menuShown = WaitUntil([&] { return windowsMatching(".*") != before; });
    }
    ASSERT_TRUE(menuShown) << "no tray menu after three right clicks\n" << child.Err();
    Xdotool({"key", "i"});
    ASSERT_TRUE(WaitUntil([&] { return (infoId = windowOf("Info")) != 0; }))
        << "the tray menu showed no Info\n"
        << child.Err();
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == infoId; })) << "Info did not come to the front";
    Xdotool({"key", "alt+F4"});
    ASSERT_TRUE(WaitUntil([&] { return windowOf("Info") == 0; })) << "alt+F4 did not close Info";

    // The driver runs on: it has not ended a while later, and a click on the
    // icon brings its window back.
    EXPECT_FALSE(WaitUntil([&] { return child.Poll() != -1; }, 3000))
        << "the driver ended with status " << child.Poll() << "\n"
        << child.Err();
    ClickAt(iconCentre(), 1);
    EXPECT_TRUE(WaitUntil([&] { return windowOf("The Orvik Skyvane driver") != 0; })) << child.Err();
    child.Signal(SIGTERM);
    const test::ChildResult result = child.Wait();
    EXPECT_EQ(result.Status, 0) << result.Err;
}

} // namespace
} // namespace tempix
