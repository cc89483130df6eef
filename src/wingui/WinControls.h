// Putting the models' control states onto Win32 controls: texts, colours, fonts, hints, pixel layout.
#pragma once

#include <windows.h>

#include <string>
#include <unordered_map>

#include "tempix/view/Controls.h"

namespace tempix {

// A colour of the models as GDI takes it (the same layout, red in the low
// byte); a system colour (high byte 0x80) is the desktop's.
COLORREF ToColorRef(TColor color);

// The resources give positions and sizes in the Linux program's pixels; the
// dialog manager scaled them by the dialog font. This puts every control
// back to those pixels and gives the window the client size asked for (0:
// the resource's own).
void UsePixels(HWND dialog, int clientWidth, int clientHeight);

// The look and the hints of one window's controls: what WM_CTLCOLOR* and
// the tooltip need, kept by the window's view.
class WinControls {
  public:
    explicit WinControls(HWND window);
    ~WinControls();
    WinControls(const WinControls&) = delete;
    WinControls& operator=(const WinControls&) = delete;

    void Text(HWND control, const std::string& text);
    void Color(HWND control, TColor color);
    void Bold(HWND control, bool bold);
    void State(HWND control, bool enabled, bool visible);
    // The control's own hint, or, when it has none, the group box's around
    // it; none at all when its hints are off.
    void Hint(HWND control, const std::string& hint, bool showHint = true);
    void Label(HWND control, const TLabel& label);
    void Group(HWND control, const TGroupBox& box);
    // A font of the window's family at a pixel height (0: the dialog's), bold or not.
    HFONT Font(int pixels, bool bold, const char* face = nullptr);

    // Paints a fixed picture of the program, by the name the models give it
    // (an icon resource of that name), into an owner-drawn control.
    void DrawPicture(const DRAWITEMSTRUCT& item, const std::string& name);

    // Paints an owner-drawn push button in the colour its model gives its
    // text (a push button of the desktop's own has no text colour).
    void DrawButton(const DRAWITEMSTRUCT& item);

    // WM_CTLCOLORSTATIC, WM_CTLCOLOREDIT, WM_CTLCOLORBTN: the brush, or null
    // for the default handling.
    HBRUSH CtlColor(HDC dc, HWND control);

  private:
    HWND window_;
    HWND tips_ = nullptr;
    std::unordered_map<HWND, COLORREF> colors_;
    std::unordered_map<HWND, std::string> hints_;
    std::unordered_map<std::string, HFONT> fonts_;
    std::unordered_map<std::string, HICON> pictures_;
};

} // namespace tempix
