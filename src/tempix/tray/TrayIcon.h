// The notification-area icon: tooltip, mouse events, tray menu, minimise to tray.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "tempix/view/Controls.h"

namespace tempix {

// Handles as the desktop gives them out; 0 is none.
using TWindowHandle = std::uint32_t;
using TIconHandle = std::uint32_t;

// The values of the shell's and the window system's names of the same
// meaning (NIM_ADD, NIF_TIP, WM_LBUTTONDOWN, SW_HIDE, ...), scoped, so
// that a file can include both these and <windows.h>, which makes those
// names macros.

// Shell notification messages (what to do with the icon).
namespace Nim {
constexpr std::uint32_t Add = 0;
constexpr std::uint32_t Modify = 1;
constexpr std::uint32_t Delete = 2;
} // namespace Nim

// Which fields of the icon data the shell is to take.
namespace Nif {
constexpr std::uint32_t Message = 1;
constexpr std::uint32_t Icon = 2;
constexpr std::uint32_t Tip = 4;
} // namespace Nif

namespace Wm {
// Window messages of the hidden window.
constexpr std::uint32_t QueryEndSession = 17;
constexpr std::uint32_t EndSession = 22;
constexpr std::uint32_t User = 1024;

// Mouse messages carried in the callback's long parameter.
constexpr std::uint32_t MouseMove = 512;
constexpr std::uint32_t LButtonDown = 513;
constexpr std::uint32_t LButtonUp = 514;
constexpr std::uint32_t LButtonDblClk = 515;
constexpr std::uint32_t RButtonDown = 516;
constexpr std::uint32_t RButtonUp = 517;
constexpr std::uint32_t RButtonDblClk = 518;
constexpr std::uint32_t MButtonDown = 519;
constexpr std::uint32_t MButtonUp = 520;
constexpr std::uint32_t MButtonDblClk = 521;
} // namespace Wm
constexpr std::uint32_t TrayCallbackMessage = Wm::User + 1; // 1025

// Show commands for the application window.
namespace Sw {
constexpr std::uint32_t Hide = 0;
constexpr std::uint32_t Restore = 9;
} // namespace Sw

// The keys whose state makes up the keyboard part of a shift state.
enum class TVirtualKey : std::uint8_t { Shift = 0x10, Control = 0x11, Menu = 0x12 };

// What the shell is given about the icon. Size 88 is the layout of the
// 8-bit form: six 32-bit fields and the 64-byte tooltip.
struct TNotifyIconData {
    static constexpr std::uint32_t LayoutSize = 88;
    static constexpr std::size_t MaxTip = 63; // characters, plus the terminator

    std::uint32_t Size = 0;
    TWindowHandle Wnd = 0;   // the hidden window that gets the callback
    std::uint32_t ID = 0;    // never changed: there is one icon
    std::uint32_t Flags = 0; // NIF_*
    std::uint32_t CallbackMessage = 0;
    TIconHandle Icon = 0;
    std::array<char, MaxTip + 1> Tip{}; // always terminated

    // The tooltip as text, up to its terminator.
    std::string TipText() const;
};

// An icon as the desktop knows it: the name the front end loads it by and
// the handle it hands to the shell. Copies share one image, so they share
// the handle.
struct TIcon {
    std::string Name;
    TIconHandle Handle = 0;
    bool operator==(const TIcon&) const = default;
};

// Modifier keys and mouse buttons held during a mouse event.
enum class TShift : std::uint8_t {
    Shift = 1 << 0,
    Alt = 1 << 1,
    Ctrl = 1 << 2,
    Left = 1 << 3,
    Right = 1 << 4,
    Middle = 1 << 5,
};

struct TShiftState {
    std::uint8_t Bits = 0;

    constexpr TShiftState() = default;
    constexpr TShiftState(TShift member) : Bits(static_cast<std::uint8_t>(member)) {}
    constexpr bool Contains(TShift member) const { return (Bits & static_cast<std::uint8_t>(member)) != 0; }
    constexpr TShiftState operator|(TShiftState other) const {
        TShiftState s;
        s.Bits = static_cast<std::uint8_t>(Bits | other.Bits);
        return s;
    }
    constexpr TShiftState& operator|=(TShiftState other) { return *this = *this | other; }
    constexpr bool operator==(const TShiftState&) const = default;
};

constexpr TShiftState operator|(TShift a, TShift b) {
    return TShiftState(a) | TShiftState(b);
}

enum class TMouseButton : std::uint8_t { Left, Right, Middle };

// A point in screen coordinates.
struct TTrayPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    bool operator==(const TTrayPoint&) const = default;
};

// The window procedure of the hidden window: message, word parameter, long
// parameter; returns the message's result.
using TWndMethod = std::function<std::int32_t(std::uint32_t, std::uint32_t, std::int32_t)>;

// The notification area and the application window, as the tray icon needs
// them. The front end implements it on its toolkit; tests record the calls.
class TNotifyArea {
  public:
    virtual ~TNotifyArea() = default;

    // A hidden window whose messages go to method, until released. The
    // front end delivers the icon's mouse actions to it as the callback
    // message with the mouse message in the long parameter. Once the window
    // is released the method is never called again: its object is gone.
    virtual TWindowHandle AllocateHWnd(TWndMethod method) = 0;
    virtual void DeallocateHWnd(TWindowHandle wnd) = 0;

    // Nim::Add, Nim::Modify or Nim::Delete with the icon data; false on failure.
    virtual bool ShellNotifyIcon(std::uint32_t message, const TNotifyIconData& data) = 0;

    // The application window (the one with the task-bar button).
    virtual bool IsWindowVisible() = 0;
    virtual void ShowWindow(std::uint32_t command) = 0; // Sw::Hide or Sw::Restore

    virtual TTrayPoint GetCursorPos() = 0;
    virtual bool IsKeyDown(TVirtualKey key) = 0;

    // Shows the menu at a screen point; its commands reach the owner of the
    // menu, not the tray icon.
    virtual void PopupMenu(const TMenu& menu, TTrayPoint at) = 0;

    // Where the application's minimise and restore are reported; empty
    // handlers mean none.
    virtual void SetApplicationEvents(std::function<void()> onMinimize, std::function<void()> onRestore) = 0;
};

// What every desktop's notification area does alike: it keeps the handlers
// that the application's minimise and restore go to, and its window
// reports them here.
class TDesktopNotifyArea : public TNotifyArea {
  public:
    void SetApplicationEvents(std::function<void()> onMinimize, std::function<void()> onRestore) final;
    // What the application window reports of itself.
    void ApplicationMinimized() const;
    void ApplicationRestored() const;

  private:
    std::function<void()> onMinimize_;
    std::function<void()> onRestore_;
};

// The icon could not be put into the notification area.
class EOutOfResources : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class TTrayIcon;
using TNotifyEvent = std::function<void(TTrayIcon& sender)>;
using TMouseEvent = std::function<void(TTrayIcon& sender, TMouseButton button, TShiftState shift,
                                       std::int32_t x, std::int32_t y)>;
using TMouseMoveEvent =
    std::function<void(TTrayIcon& sender, TShiftState shift, std::int32_t x, std::int32_t y)>;

// The one notification-area icon of the program. It is in the notification
// area from construction until destruction (or until the session ends).
class TTrayIcon final {
  public:
    // Puts the icon with the application's icon and title as its tooltip into
    // the notification area and takes over the application's minimise and
    // restore. Throws EOutOfResources("Cannot create shell notification icon")
    // when the shell refuses the icon.
    TTrayIcon(TNotifyArea& area, const std::string& appTitle, const TIcon& appIcon);
    ~TTrayIcon();
    TTrayIcon(const TTrayIcon&) = delete;
    TTrayIcon& operator=(const TTrayIcon&) = delete;

    // Properties.
    const std::string& Hint() const { return hint_; }
    const TIcon& Icon() const { return icon_; }
    const TNotifyIconData& IconData() const { return iconData_; }
    bool ClickPending() const { return clickPending_; }

    const TMenu* PopupMenu = nullptr; // not owned; shown on a right click while hidden

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnMinimize;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnRestore;

    void AssignHint(const std::string& text);
    void AssignIcon(const TIcon& icon);
    void PopupAtCursor();
    void DoClick();
    void DoDblClick();
    void RemoveIcon();
    void DoMouseMove(TShiftState shift, std::int32_t x, std::int32_t y);
    void DoMouseDown(TMouseButton button, TShiftState shift, std::int32_t x, std::int32_t y);
    void DoMouseUp(TMouseButton button, TShiftState shift, std::int32_t x, std::int32_t y);
    std::int32_t TrayWndProc(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam);
    void RefreshIcon();
    void DoMinimize();
    void DoRestore();

    void AppMinimize();
    void AppRestore();
    TShiftState CurrentShiftState();

  private:
    void HandleMouse(std::uint32_t mouseMessage);
    void SetTip(const std::string& text);

    TNotifyArea& area_;
    TNotifyIconData iconData_;
    TIcon icon_;
    std::string hint_;
    bool clickPending_ = false;
};

} // namespace tempix
