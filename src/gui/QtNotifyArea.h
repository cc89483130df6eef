// The tray icon's notification area on QSystemTrayIcon, and the application window it hides.
#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/Menus.h"
#include "tempix/tray/TrayIcon.h"

class QWidget;

namespace tempix {

// The mouse messages the shell would send for what Qt reports of the icon.
std::vector<std::uint32_t> MouseMessagesOf(QSystemTrayIcon::ActivationReason reason);

// A click on the icon arrives as the left button going down and up, a
// double click as the double-click message, the context request as the
// right button going down and up; each is handed to the tray component's
// window procedure as its callback message. No context menu is set on the
// QSystemTrayIcon: the component opens its menu itself, and only while the
// window is hidden.
class QtNotifyArea final : public QObject, public TDesktopNotifyArea {
  public:
    QtNotifyArea(QWidget& window, QIcon icon, TMenuCommand menuCommand);
    ~QtNotifyArea() override;

    TWindowHandle AllocateHWnd(TWndMethod method) override;
    void DeallocateHWnd(TWindowHandle wnd) override;
    bool ShellNotifyIcon(std::uint32_t message, const TNotifyIconData& data) override;
    bool IsWindowVisible() override;
    void ShowWindow(std::uint32_t command) override;
    TTrayPoint GetCursorPos() override;
    bool IsKeyDown(TVirtualKey key) override;
    void PopupMenu(const TMenu& menu, TTrayPoint at) override;

    // Called after every message the tray component handled.
    std::function<void()> AfterMessage;

    QSystemTrayIcon* TrayIcon() { return tray_.get(); }
    QMenu* OpenMenu() { return menu_.get(); }
    // Hands one mouse message to the component as the shell would.
    void Deliver(std::uint32_t mouseMessage);

  private:
    void Activated(QSystemTrayIcon::ActivationReason reason);

    QWidget& window_;
    QIcon icon_;
    TMenuCommand menuCommand_;
    TWndMethod method_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    std::unique_ptr<QMenu> menu_;
};

} // namespace tempix
