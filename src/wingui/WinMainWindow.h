// The main window TPrec1 and the Info window on Win32: passive views of the models.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tempix/core/Main.h"
#include "wingui/GdiCanvas.h"
#include "wingui/WinControls.h"
#include "wingui/WinNotifyArea.h"

namespace tempix {

// Registers a dialog window class of this name (the class that a resource's
// CLASS statement names), so that the desktop's window list shows the
// window under its form's name.
void RegisterDialogClass(HINSTANCE instance, const char* name, HICON icon);

// TInfoForm: shown and hidden, never modal; its close box hides it.
class WinInfoWindow {
  public:
    WinInfoWindow(HINSTANCE instance, TInfoForm& model, HICON icon);
    ~WinInfoWindow();
    WinInfoWindow(const WinInfoWindow&) = delete;
    WinInfoWindow& operator=(const WinInfoWindow&) = delete;

    void Render();
    HWND Handle() const { return wnd_; }

  private:
    static INT_PTR CALLBACK Proc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);

    TInfoForm& model_;
    HWND wnd_ = nullptr;
    std::unique_ptr<WinControls> controls_;
    bool centred_ = false;
    unsigned requestsSeen_ = 0;
};

// The main window. It renders every control of the model after each event
// that changed something, forwards the user's commands (menu, keys, close
// box) and the tray icon's messages to the model, and stands in for the
// application and the desktop's window list.
class WinMainWindow final : public TMainView, public TApplication, public TWindowList {
  public:
    WinMainWindow(HINSTANCE instance, TPrec1& model, HICON icon);
    ~WinMainWindow() override;
    WinMainWindow(const WinMainWindow&) = delete;
    WinMainWindow& operator=(const WinMainWindow&) = delete;

    // TMainView
    void Changed() override { Render(); }
    // TApplication
    void Restore() override;
    void Minimize() override;
    // TWindowList: the desktop's top-level windows.
    TWindowHandle FirstWindow() override;
    TWindowHandle NextWindow(TWindowHandle wnd) override;
    std::string ClassName(TWindowHandle wnd) override;
    void SetForegroundWindow(TWindowHandle wnd) override;

    void Render();
    // Runs a command of the user: a menu item by its name.
    void Command(const std::string& itemName);
    // The keyboard part of the message loop: the menu's shortcuts and the
    // dialog keys of the main and the Info window. True when taken.
    bool PreTranslate(MSG& msg);
    // Puts the window in the middle of the screen's work area.
    void Centre();

    HWND Handle() const { return wnd_; }
    WinInfoWindow& Info() { return *info_; }
    // WM_TIMER of the main window, with the timer's number.
    std::function<void(UINT_PTR)> OnTimer;
    // Called once the model closed: the message loop then ends.
    std::function<void()> OnClosed;

  private:
    static INT_PTR CALLBACK Proc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Message(UINT message, WPARAM wParam, LPARAM lParam);
    void BuildMenus();

    TPrec1& model_;
    HWND wnd_ = nullptr;
    std::unique_ptr<WinControls> controls_;
    std::unique_ptr<GdiCanvas> canvas1_;
    std::unique_ptr<GdiCanvas> canvas2_;
    unsigned shown1_ = ~0U;
    unsigned shown2_ = ~0U;
    std::unique_ptr<WinNotifyArea> area_;
    std::unique_ptr<WinInfoWindow> info_;
    std::vector<std::string> menuNames_;
    HACCEL accelerators_ = nullptr;
    bool closedReported_ = false;
};

} // namespace tempix
