// The tray icon's notification area on Qt, without a tray: the mouse messages, the menu, the window.
#include "gui/QtNotifyArea.h"

#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

namespace tempix {
namespace {

TEST(QtNotifyArea, QtsActivationsBecomeTheShellsMouseMessages) {
    struct Case {
        QSystemTrayIcon::ActivationReason reason;
        std::vector<std::uint32_t> messages;
    };
    // A click becomes a press and its release, in that order: 513 and 514 for the left button, 516
    // and 517 for the right, 519 and 520 for the middle. A double click is the single message 515,
    // and an unknown reason gives none.
    const Case cases[] = {
        {QSystemTrayIcon::Trigger, {513, 514}}, {QSystemTrayIcon::DoubleClick, {515}},
        {QSystemTrayIcon::Context, {516, 517}}, {QSystemTrayIcon::MiddleClick, {519, 520}},
        {QSystemTrayIcon::Unknown, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MouseMessagesOf(c.reason), c.messages) << static_cast<int>(c.reason);
    }
}

TEST(QtNotifyArea, MessagesReachTheComponentsWindowProcedureAsTheCallback) {
    QWidget window;
    QtNotifyArea area(window, QIcon(), [](const std::string&) {});
    std::vector<std::pair<std::uint32_t, std::int32_t>> got;
    area.AllocateHWnd([&](std::uint32_t message, std::uint32_t, std::int32_t lParam) {
        got.emplace_back(message, lParam);
        return 0;
    });
    int after = 0;
    area.AfterMessage = [&] { ++after; };
    // The window procedure gets 1025 as the message, with the mouse message itself, 515, in
    // lParam. AfterMessage then runs once for the delivery.
    area.Deliver(Wm::LButtonDblClk);
    ASSERT_EQ(got.size(), 1U);
    EXPECT_EQ(got[0].first, 1025U);
    EXPECT_EQ(got[0].second, 515);
    EXPECT_EQ(after, 1);
    area.DeallocateHWnd(1);
    area.Deliver(Wm::LButtonDown);
    EXPECT_EQ(got.size(), 1U) << "a released window gets nothing";
}

TEST(QtNotifyArea, WithoutATrayTheIconIsRefusedAndTheWindowIsTheApplications) {
    QWidget window;
    QtNotifyArea area(window, QIcon(), [](const std::string&) {});
    TNotifyIconData data;
    EXPECT_FALSE(area.ShellNotifyIcon(Nim::Add, data)) << "offscreen has no notification area";
    // As adding the icon was refused, there is none to modify, and this is refused too.
    EXPECT_FALSE(area.ShellNotifyIcon(Nim::Modify, data));
    window.show();
    // The area and the widget must agree both ways: a window shown directly counts as visible to
    // the area, and ShowWindow on the area hides and restores the real widget.
    EXPECT_TRUE(area.IsWindowVisible());
    area.ShowWindow(Sw::Hide);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(area.IsWindowVisible());
    area.ShowWindow(Sw::Restore);
    EXPECT_TRUE(window.isVisible());
}

TEST(QtNotifyArea, TheTrayMenuIsTheModelsAndItsCommandsGoByName) {
    QWidget window;
    std::vector<std::string> commands;
    QtNotifyArea area(window, QIcon(), [&](const std::string& name) { commands.push_back(name); });
    TMenu menu;
    menu.Name = "PopupMenu1";
    TMenuItem info;
    info.Name = "Info1";
    info.Caption = "&Info";
    TMenuItem open;
    open.Name = "OpenWindow1";
    open.Caption = "Open &Window";
    open.Default = true;
    menu.Items = {info, open};
    // The call must return while the menu is still open, as the test goes on to read the menu and
    // trigger an action in it.
    area.PopupMenu(menu, {10, 10});
    QMenu* shown = area.OpenMenu();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->objectName(), QStringLiteral("PopupMenu1"));
    ASSERT_EQ(shown->actions().size(), 2);
    EXPECT_EQ(shown->defaultAction(), shown->actions()[1]);
    // The command carries the item's Name and not its caption, so captions can change without
    // breaking the commands.
    shown->actions()[1]->trigger();
    EXPECT_EQ(commands, std::vector<std::string>{"OpenWindow1"});
    shown->close();
}

} // namespace
} // namespace tempix
