// The tray icon's notification area on Shell_NotifyIconA, and the application window it hides.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tempix/tray/TrayIcon.h"

namespace tempix {

// The tray component's calls under their own names: its hidden window
// (AllocateHWnd), the shell's notification icon, the application window's
// visibility, the cursor, the keys, and its menu, whose commands go to the
// application window as WM_COMMAND with the numbers that MenuCommandName
// reads back.
class WinNotifyArea final : public TDesktopNotifyArea {
  public:
    WinNotifyArea(HINSTANCE instance, HWND application, HICON icon);
    ~WinNotifyArea() override;
    WinNotifyArea(const WinNotifyArea&) = delete;
    WinNotifyArea& operator=(const WinNotifyArea&) = delete;

    TWindowHandle AllocateHWnd(TWndMethod method) override;
    void DeallocateHWnd(TWindowHandle wnd) override;
    bool ShellNotifyIcon(std::uint32_t message, const TNotifyIconData& data) override;
    bool IsWindowVisible() override;
    void ShowWindow(std::uint32_t command) override;
    TTrayPoint GetCursorPos() override;
    bool IsKeyDown(TVirtualKey key) override;
    void PopupMenu(const TMenu& menu, TTrayPoint at) override;

    // The menu item of a WM_COMMAND number, or empty when it is none of the menu's.
    std::string MenuCommandName(UINT id) const;

    // The first WM_COMMAND number of the tray menu's items.
    static constexpr UINT FirstCommand = 40100;
    // Called after every message the tray component handled.
    std::function<void()> AfterMessage;

  private:
    static LRESULT CALLBACK HiddenProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);

    HINSTANCE instance_;
    HWND application_;
    HICON icon_;
    HWND hidden_ = nullptr;
    TWndMethod method_;
    std::vector<std::string> menuNames_;
};

// Fills a Win32 menu from a model's menu items, numbering the leaves from
// first on and keeping their names in that order.
void FillWinMenu(HMENU menu, const std::vector<TMenuItem>& items, UINT first,
                 std::vector<std::string>& names);

} // namespace tempix
