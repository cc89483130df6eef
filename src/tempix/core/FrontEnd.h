// What the main window model asks of its front end: re-rendering, the application, the desktop's windows.
#pragma once

#include <string>

#include "tempix/tray/TrayIcon.h"

namespace tempix {

// The view of the main window and the Info window. The model decides every
// text, colour and state; after each event that changed a control or a
// picture it calls Changed once, and the view renders all controls again.
class TMainView {
  public:
    virtual ~TMainView() = default;
    virtual void Changed() {}
};

// The application as a whole (the desktop's "Application" object).
class TApplication {
  public:
    virtual ~TApplication() = default;
    // Brings a minimised application back and shows its window; the
    // front end then reports the restore to the tray icon through the
    // notification area's application events.
    virtual void Restore() {}
    virtual void Minimize() {}
};

// The desktop's top-level windows, in their stacking order, as far as the
// front end knows them. Handles are never 0; 0 means none.
class TWindowList {
  public:
    virtual ~TWindowList() = default;
    virtual TWindowHandle FirstWindow() { return 0; }
    virtual TWindowHandle NextWindow(TWindowHandle /*wnd*/) { return 0; }
    // The window's class name, at most 256 characters.
    virtual std::string ClassName(TWindowHandle /*wnd*/) { return {}; }
    virtual void SetForegroundWindow(TWindowHandle /*wnd*/) {}
};

// A notification area for a front end without one (tempixd, tests that
// do not look at the tray): takes every icon and shows nothing.
class TNoNotifyArea final : public TNotifyArea {
  public:
    TWindowHandle AllocateHWnd(TWndMethod /*method*/) override { return 1; }
    void DeallocateHWnd(TWindowHandle /*wnd*/) override {}
    bool ShellNotifyIcon(std::uint32_t /*message*/, const TNotifyIconData& /*data*/) override { return true; }
    bool IsWindowVisible() override { return true; }
    void ShowWindow(std::uint32_t /*command*/) override {}
    TTrayPoint GetCursorPos() override { return {}; }
    bool IsKeyDown(TVirtualKey /*key*/) override { return false; }
    void PopupMenu(const TMenu& /*menu*/, TTrayPoint /*at*/) override {}
    void SetApplicationEvents(std::function<void()> /*onMinimize*/,
                              std::function<void()> /*onRestore*/) override {}
};

} // namespace tempix
