// The tray icon's notification area on Shell_NotifyIconA, and the application window it hides.
#include "wingui/WinNotifyArea.h"

#include <shellapi.h>

#include <cstring>

namespace tempix {

namespace {

// The class name of the hidden windows, as the desktop's AllocateHWnd names them.
constexpr const char* HiddenClass = "TPUtilWindow";

} // namespace

void FillWinMenu(HMENU menu, const std::vector<TMenuItem>& items, UINT first,
                 std::vector<std::string>& names) {
    for (const TMenuItem& item : items) {
        if (!item.Visible) {
            continue;
        }
        const std::string caption =
            item.ShortCut.empty() ? item.Caption : item.Caption + "\t" + item.ShortCut;
        const UINT state = item.Enabled ? MF_ENABLED : MF_GRAYED;
        if (!item.Items.empty()) {
            HMENU sub = CreatePopupMenu();
            FillWinMenu(sub, item.Items, first, names);
            AppendMenuA(menu, MF_POPUP | MF_STRING | state, reinterpret_cast<UINT_PTR>(sub), caption.c_str());
            continue;
        }
        const UINT id = first + static_cast<UINT>(names.size());
        names.push_back(item.Name);
        AppendMenuA(menu, MF_STRING | state, id, caption.c_str());
        if (item.Default) {
            SetMenuDefaultItem(menu, id, FALSE);
        }
    }
}

WinNotifyArea::WinNotifyArea(HINSTANCE instance, HWND application, HICON icon)
    : instance_(instance), application_(application), icon_(icon) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = HiddenProc;
    wc.hInstance = instance_;
    wc.lpszClassName = HiddenClass;
    RegisterClassA(&wc);
}

WinNotifyArea::~WinNotifyArea() {
    if (hidden_ != nullptr) {
        DeallocateHWnd(static_cast<TWindowHandle>(reinterpret_cast<UINT_PTR>(hidden_)));
    }
}

LRESULT CALLBACK WinNotifyArea::HiddenProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<WinNotifyArea*>(GetWindowLongPtrA(wnd, GWLP_USERDATA));
    // Until the method is bound (while the window is being made) and after
    // it was released, the window behaves as any other.
    if (self == nullptr || !self->method_) {
        return DefWindowProcA(wnd, message, wParam, lParam);
    }
    const std::int32_t result =
        self->method_(message, static_cast<std::uint32_t>(wParam), static_cast<std::int32_t>(lParam));
    if (message == TrayCallbackMessage && self->AfterMessage) {
        self->AfterMessage();
    }
    return result;
}

TWindowHandle WinNotifyArea::AllocateHWnd(TWndMethod method) {
    hidden_ = CreateWindowExA(WS_EX_TOOLWINDOW, HiddenClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              instance_, nullptr);
    SetWindowLongPtrA(hidden_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    method_ = std::move(method);
    return static_cast<TWindowHandle>(reinterpret_cast<UINT_PTR>(hidden_));
}

void WinNotifyArea::DeallocateHWnd(TWindowHandle wnd) {
    HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(wnd));
    method_ = nullptr;
    if (window == hidden_) {
        hidden_ = nullptr;
    }
    DestroyWindow(window);
}

bool WinNotifyArea::ShellNotifyIcon(std::uint32_t message, const TNotifyIconData& data) {
    // The first layout of the 8-bit icon data (88 bytes in a 32-bit program;
    // a 64-bit program's handles make it larger).
    NOTIFYICONDATAA nid{};
    nid.cbSize = NOTIFYICONDATAA_V1_SIZE;
    nid.hWnd = reinterpret_cast<HWND>(static_cast<UINT_PTR>(data.Wnd));
    nid.uID = data.ID;
    nid.uFlags = data.Flags;
    nid.uCallbackMessage = data.CallbackMessage;
    // The model numbers its icons; the program has the one.
    nid.hIcon = data.Icon != 0 ? icon_ : nullptr;
    static_assert(sizeof nid.szTip >= TNotifyIconData::MaxTip + 1);
    std::memcpy(nid.szTip, data.Tip.data(), TNotifyIconData::MaxTip + 1);
    return Shell_NotifyIconA(message, &nid) != FALSE;
}

bool WinNotifyArea::IsWindowVisible() {
    return ::IsWindowVisible(application_) != FALSE;
}

void WinNotifyArea::ShowWindow(std::uint32_t command) {
    ::ShowWindow(application_, static_cast<int>(command));
}

TTrayPoint WinNotifyArea::GetCursorPos() {
    POINT p{};
    ::GetCursorPos(&p);
    return {p.x, p.y};
}

bool WinNotifyArea::IsKeyDown(TVirtualKey key) {
    return GetKeyState(static_cast<int>(key)) < 0;
}

void WinNotifyArea::PopupMenu(const TMenu& menu, TTrayPoint at) {
    HMENU popup = CreatePopupMenu();
    menuNames_.clear();
    FillWinMenu(popup, menu.Items, FirstCommand, menuNames_);
    // The command comes to the application window as WM_COMMAND.
    TrackPopupMenu(popup, TPM_RIGHTBUTTON, at.X, at.Y, 0, application_, nullptr);
    DestroyMenu(popup);
}

std::string WinNotifyArea::MenuCommandName(UINT id) const {
    if (id < FirstCommand || id - FirstCommand >= menuNames_.size()) {
        return {};
    }
    return menuNames_[id - FirstCommand];
}

} // namespace tempix
