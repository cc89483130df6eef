// The tray icon's notification area on QSystemTrayIcon, and the application window it hides.
#include "gui/QtNotifyArea.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

#include "gui/Menus.h"
#include "gui/QtDialogs.h"

namespace tempix {

QtNotifyArea::QtNotifyArea(QWidget& window, QIcon icon, TMenuCommand menuCommand)
    : window_(window), icon_(std::move(icon)), menuCommand_(std::move(menuCommand)) {}

QtNotifyArea::~QtNotifyArea() = default;

TWindowHandle QtNotifyArea::AllocateHWnd(TWndMethod method) {
    method_ = std::move(method);
    return 1;
}

void QtNotifyArea::DeallocateHWnd(TWindowHandle) {
    method_ = nullptr;
}

bool QtNotifyArea::ShellNotifyIcon(std::uint32_t message, const TNotifyIconData& data) {
    switch (message) {
    case Nim::Add:
        if (!QSystemTrayIcon::isSystemTrayAvailable()) {
            return false;
        }
        tray_ = std::make_unique<QSystemTrayIcon>(icon_);
        tray_->setObjectName("TrayIcon1");
        connect(tray_.get(), &QSystemTrayIcon::activated, this, &QtNotifyArea::Activated);
        [[fallthrough]];
    case Nim::Modify:
        if (!tray_) {
            return false;
        }
        tray_->setToolTip((data.Flags & Nif::Tip) != 0 ? ToQString(data.TipText()) : QString());
        tray_->show();
        return true;
    case Nim::Delete:
        if (!tray_) {
            return false;
        }
        tray_->hide();
        tray_.reset();
        return true;
    default:
        return false;
    }
}

bool QtNotifyArea::IsWindowVisible() {
    return window_.isVisible();
}

void QtNotifyArea::ShowWindow(std::uint32_t command) {
    if (command == Sw::Hide) {
        window_.hide();
    } else if (command == Sw::Restore) {
        window_.showNormal();
    }
}

TTrayPoint QtNotifyArea::GetCursorPos() {
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

bool QtNotifyArea::IsKeyDown(TVirtualKey key) {
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    switch (key) {
    case TVirtualKey::Shift:
        return held.testFlag(Qt::ShiftModifier);
    case TVirtualKey::Control:
        return held.testFlag(Qt::ControlModifier);
    case TVirtualKey::Menu:
        return held.testFlag(Qt::AltModifier);
    }
    return false;
}

void QtNotifyArea::PopupMenu(const TMenu& menu, TTrayPoint at) {
    // Not exec(): the menu must not hold up the message that opened it.
    menu_ = std::make_unique<QMenu>();
    menu_->setObjectName(ToQString(menu.Name));
    FillMenu(*menu_, menu.Items, menuCommand_);
    menu_->popup(QPoint(at.X, at.Y));
}

void QtNotifyArea::Deliver(std::uint32_t mouseMessage) {
    if (method_) {
        method_(TrayCallbackMessage, 0, static_cast<std::int32_t>(mouseMessage));
        if (AfterMessage) {
            AfterMessage();
        }
    }
}

std::vector<std::uint32_t> MouseMessagesOf(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return {Wm::LButtonDown, Wm::LButtonUp};
    case QSystemTrayIcon::DoubleClick:
        return {Wm::LButtonDblClk};
    case QSystemTrayIcon::Context:
        return {Wm::RButtonDown, Wm::RButtonUp};
    case QSystemTrayIcon::MiddleClick:
        return {Wm::MButtonDown, Wm::MButtonUp};
    case QSystemTrayIcon::Unknown:
        break;
    }
    return {};
}

void QtNotifyArea::Activated(QSystemTrayIcon::ActivationReason reason) {
    for (std::uint32_t message : MouseMessagesOf(reason)) {
        Deliver(message);
    }
}

} // namespace tempix
