// The tray icon on a real notification area: it docks in trayer, a click restores the window, the tray menu
// works.
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

#include "GuiDriver.h"
#include "XvfbSession.h"
#include "gui/QtNotifyArea.h"

namespace tempix::test {
extern std::string TraySkipReason;
} // namespace tempix::test

namespace tempix {
namespace {

using test::GuiDriver;
using test::XvfbSession;

constexpr int WaitMs = 10000;

// Runs xdotool and waits for it: the click then is in the X server's queue.
void Xdotool(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), args);
    ASSERT_TRUE(process.waitForFinished(WaitMs)) << args.join(' ').toStdString();
    ASSERT_EQ(process.exitCode(), 0) << args.join(' ').toStdString();
}

void ClickAt(QPoint p, int button) {
    Xdotool({"mousemove", QString::number(p.x()), QString::number(p.y()), "click", QString::number(button)});
}

class TrayOnXvfb : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::TraySkipReason.empty()) {
            GTEST_SKIP() << "no X server with a notification area: " << test::TraySkipReason;
        }
        ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable()) << "trayer runs, but Qt sees no tray";
        d = std::make_unique<GuiDriver>(std::vector<std::string>{"-NoReg"}, "", true);
        d->model.FormCreate();
        d->window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d->window.get(), WaitMs));
        area = d->window->NotifyArea();
        ASSERT_NE(area, nullptr);
        ASSERT_NE(area->TrayIcon(), nullptr);
        // Qt gives the icon a size at once, before trayer has embedded it, and
        // trayer maps its socket before laying it out (1x1 at first, the icon
        // clipped away). The icon has docked when its window is the one icon
        // in the panel (the previous case's is gone, so nothing moves it
        // again), shown, wholly inside its laid-out socket inside the panel,
        // and where Qt says it is.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Docked(); }, WaitMs))
            << "the icon did not dock in trayer's panel\n"
            << XvfbSession::Tree();
    }

    bool Docked() {
        const test::PanelContents panel =
            test::ReadPanel(XvfbSession::Tree(), QCoreApplication::applicationName().toStdString());
        if (panel.Icons.size() != 1) {
            return false;
        }
        const test::XRect icon = panel.Icons.front().Window.Place;
        const test::XRect socket = panel.Icons.front().Socket.Place;
        const QRect qt = area->TrayIcon()->geometry();
        return panel.Panel.Contains(socket) && socket.Contains(icon) &&
               QRect(icon.X, icon.Y, icon.Width, icon.Height) == qt &&
               test::Viewable(panel.Icons.front().Window.Id);
    }

    // Where to click the icon; it must still sit where it docked.
    QPoint IconCentre() {
        EXPECT_TRUE(Docked()) << XvfbSession::Tree();
        return area->TrayIcon()->geometry().center();
    }

    void MinimiseToTray() {
        d->window->showMinimized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !d->window->isVisible(); }, WaitMs))
            << "minimising leaves only the tray icon";
    }

    std::unique_ptr<GuiDriver> d;
    QtNotifyArea* area = nullptr;
};

TEST_F(TrayOnXvfb, TheIconDocksUnderTrayersPanelWithTheModelsTooltip) {
    EXPECT_EQ(area->TrayIcon()->toolTip().toStdString(), d->model.TrayIcon1->IconData().TipText());
    EXPECT_EQ(area->TrayIcon()->toolTip(), QStringLiteral("Orvik Skyvane"));
    // In the window tree the icon's window sits below the panel's.
    const std::string tree = XvfbSession::Tree();
    const std::size_t panel = tree.find("\"panel\"");
    ASSERT_NE(panel, std::string::npos) << tree;
    const std::string name = "\"" + QCoreApplication::applicationName().toStdString() + "\"";
    const std::size_t icon = tree.find(name, panel);
    ASSERT_NE(icon, std::string::npos) << tree;
    const auto indent = [&](std::size_t at) {
        const std::size_t start = tree.rfind('\n', at) + 1;
        return tree.find_first_not_of(' ', start) - start;
    };
    EXPECT_GT(indent(icon), indent(panel)) << tree;
    // No context menu of Qt's own: the tray component decides on its menu.
    EXPECT_EQ(area->TrayIcon()->contextMenu(), nullptr);
}

TEST_F(TrayOnXvfb, AClickOnTheIconRestoresTheMinimisedWindow) {
    MinimiseToTray();
    ClickAt(IconCentre(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->window->isVisible() && !d->window->isMinimized(); }, WaitMs));
    EXPECT_FALSE(d->model.TrayIcon1->ClickPending()) << "the press and the release both arrived";
}

TEST_F(TrayOnXvfb, TheTrayMenuOpensOnlyWhileHiddenAndOpenWindowRestores) {
    // While the window is shown, a right click opens nothing.
    ClickAt(IconCentre(), 3);
    QTest::qWait(300);
    EXPECT_TRUE(area->OpenMenu() == nullptr || !area->OpenMenu()->isVisible());

    MinimiseToTray();
    ClickAt(IconCentre(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return area->OpenMenu() != nullptr && area->OpenMenu()->isVisible(); },
                                WaitMs));
    QMenu* menu = area->OpenMenu();
    QStringList captions;
    for (QAction* action : menu->actions()) {
        captions << action->text();
    }
    EXPECT_EQ(captions, (QStringList{"&Info", "Open &Window", "Close &Application"}));
    ASSERT_NE(menu->defaultAction(), nullptr);
    EXPECT_EQ(menu->defaultAction()->text(), QStringLiteral("Open &Window"));
    QAction* open = menu->findChild<QAction*>("OpenWindow1");
    ASSERT_NE(open, nullptr);
    const QPoint at = menu->mapToGlobal(menu->actionGeometry(open).center());
    ClickAt(at, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->window->isVisible() && !d->window->isMinimized(); }, WaitMs));
    EXPECT_FALSE(menu->isVisible());
}

} // namespace
} // namespace tempix
