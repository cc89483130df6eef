// The notification-area icon: construction, properties and the hidden window's messages.
#include "tempix/tray/TrayIcon.h"

#include <algorithm>
#include <utility>

namespace tempix {

std::string TNotifyIconData::TipText() const {
    const auto end = std::find(Tip.begin(), Tip.end(), '\0');
    return std::string(Tip.begin(), end);
}

void TDesktopNotifyArea::SetApplicationEvents(std::function<void()> onMinimize,
                                              std::function<void()> onRestore) {
    onMinimize_ = std::move(onMinimize);
    onRestore_ = std::move(onRestore);
}

void TDesktopNotifyArea::ApplicationMinimized() const {
    if (onMinimize_) {
        onMinimize_();
    }
}

void TDesktopNotifyArea::ApplicationRestored() const {
    if (onRestore_) {
        onRestore_();
    }
}

TTrayIcon::TTrayIcon(TNotifyArea& area, const std::string& appTitle, const TIcon& appIcon)
    : area_(area), icon_(appIcon) {
    iconData_ = TNotifyIconData{};
    iconData_.Size = TNotifyIconData::LayoutSize;
    iconData_.Wnd =
        area_.AllocateHWnd([this](std::uint32_t message, std::uint32_t wParam, std::int32_t lParam) {
            return TrayWndProc(message, wParam, lParam);
        });
    iconData_.Icon = icon_.Handle;
    SetTip(appTitle);
    iconData_.CallbackMessage = TrayCallbackMessage;
    if (!area_.ShellNotifyIcon(Nim::Add, iconData_)) {
        // The destructor will not run: release the window bound to this
        // object before it goes.
        area_.DeallocateHWnd(iconData_.Wnd);
        throw EOutOfResources("Cannot create shell notification icon");
    }
    area_.SetApplicationEvents([this] { AppMinimize(); }, [this] { AppRestore(); });
}

TTrayIcon::~TTrayIcon() {
    // A minimise after this point must not reach a destroyed icon.
    area_.SetApplicationEvents({}, {});
    RemoveIcon();
    area_.DeallocateHWnd(iconData_.Wnd);
}

// Copies at most 63 characters into the tooltip and sets the flags to match.
void TTrayIcon::SetTip(const std::string& text) {
    const std::size_t n = std::min(text.size(), TNotifyIconData::MaxTip);
    iconData_.Tip.fill('\0');
    std::copy_n(text.begin(), n, iconData_.Tip.begin());
    iconData_.Flags = Nif::Message | Nif::Icon;
    if (!text.empty()) {
        iconData_.Flags |= Nif::Tip;
    }
}

void TTrayIcon::AssignHint(const std::string& text) {
    if (text == hint_) {
        return;
    }
    hint_ = text;
    SetTip(text);
    RefreshIcon();
}

void TTrayIcon::AssignIcon(const TIcon& icon) {
    if (&icon == &icon_) {
        return;
    }
    icon_ = icon;
    iconData_.Icon = icon.Handle;
    RefreshIcon();
}

void TTrayIcon::PopupAtCursor() {
    if (!area_.IsWindowVisible() && PopupMenu != nullptr) {
        area_.PopupMenu(*PopupMenu, area_.GetCursorPos());
    }
}

void TTrayIcon::DoClick() {
    if (OnClick) {
        OnClick(*this);
    }
}

void TTrayIcon::DoDblClick() {
    if (OnDblClick) {
        OnDblClick(*this);
    }
}

void TTrayIcon::RemoveIcon() {
    area_.ShellNotifyIcon(Nim::Delete, iconData_);
}

void TTrayIcon::DoMouseMove(TShiftState shift, std::int32_t x, std::int32_t y) {
    if (OnMouseMove) {
        OnMouseMove(*this, shift, x, y);
    }
}

void TTrayIcon::DoMouseDown(TMouseButton button, TShiftState shift, std::int32_t x, std::int32_t y) {
    if (OnMouseDown) {
        OnMouseDown(*this, button, shift, x, y);
    }
}

void TTrayIcon::DoMouseUp(TMouseButton button, TShiftState shift, std::int32_t x, std::int32_t y) {
    if (OnMouseUp) {
        OnMouseUp(*this, button, shift, x, y);
    }
}

std::int32_t TTrayIcon::TrayWndProc(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam) {
    switch (message) {
    case Wm::QueryEndSession:
        return 1; // the session may end
    case Wm::EndSession:
        if (wParam != 0) {
            RemoveIcon();
        }
        return 0;
    case TrayCallbackMessage:
        HandleMouse(static_cast<std::uint32_t>(lParam));
        return 0;
    default:
        return 0;
    }
}

// One mouse action on the icon. Shift state and position are read now, not
// taken from the message: the shell's message carries no usable position.
void TTrayIcon::HandleMouse(std::uint32_t mouseMessage) {
    struct Button {
        TMouseButton button;
        TShift member;
    };
    const auto press = [this](Button b) {
        const TTrayPoint p = area_.GetCursorPos();
        DoMouseDown(b.button, CurrentShiftState() | b.member, p.X, p.Y);
    };
    const auto release = [this](Button b) {
        const TTrayPoint p = area_.GetCursorPos();
        DoMouseUp(b.button, CurrentShiftState() | b.member, p.X, p.Y);
    };
    constexpr Button left{TMouseButton::Left, TShift::Left};
    constexpr Button right{TMouseButton::Right, TShift::Right};
    constexpr Button middle{TMouseButton::Middle, TShift::Middle};

    switch (mouseMessage) {
    case Wm::MouseMove: {
        const TTrayPoint p = area_.GetCursorPos();
        DoMouseMove(CurrentShiftState(), p.X, p.Y);
        break;
    }
    case Wm::LButtonDown:
        press(left);
        clickPending_ = true;
        break;
    case Wm::LButtonUp:
        if (clickPending_) {
            clickPending_ = false;
            DoClick();
        }
        release(left);
        break;
    case Wm::RButtonDown:
        press(right);
        PopupAtCursor();
        break;
    case Wm::RButtonUp:
        release(right);
        break;
    case Wm::MButtonDown:
        press(middle);
        break;
    case Wm::MButtonUp:
        release(middle);
        break;
    case Wm::LButtonDblClk:
    case Wm::RButtonDblClk:
    case Wm::MButtonDblClk:
        DoDblClick();
        break;
    default:
        break;
    }
}

void TTrayIcon::RefreshIcon() {
    area_.ShellNotifyIcon(Nim::Modify, iconData_);
}

void TTrayIcon::DoMinimize() {
    area_.ShowWindow(Sw::Hide);
    if (OnMinimize) {
        OnMinimize(*this);
    }
}

void TTrayIcon::DoRestore() {
    area_.ShowWindow(Sw::Restore);
    if (OnRestore) {
        OnRestore(*this);
    }
}

void TTrayIcon::AppMinimize() {
    DoMinimize();
}

void TTrayIcon::AppRestore() {
    DoRestore();
}

TShiftState TTrayIcon::CurrentShiftState() {
    TShiftState shift;
    if (area_.IsKeyDown(TVirtualKey::Shift)) {
        shift |= TShift::Shift;
    }
    if (area_.IsKeyDown(TVirtualKey::Control)) {
        shift |= TShift::Ctrl;
    }
    if (area_.IsKeyDown(TVirtualKey::Menu)) {
        shift |= TShift::Alt;
    }
    return shift;
}

} // namespace tempix
