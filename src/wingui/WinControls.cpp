// Putting the models' control states onto Win32 controls: texts, colours, fonts, hints, pixel layout.
#include "wingui/WinControls.h"

#include <commctrl.h>

#include <vector>

#include "tempix/core/Main.h"

namespace tempix {

namespace {

// Carries the models' texts, colours, fonts, states and hints over to Win32 controls, touching a
// control only where something differs. Colours are merely recorded when set; the control is
// invalidated, and CtlColor or DrawButton looks the colour up when Windows asks for the painting.
// Fonts and icons are made on first use, cached under a text key and freed with the WinControls
// object. Hints are remembered per control, so that a control without one can borrow from a group
// box around it. UsePixels stands apart and undoes the dialog manager's scaling.
std::string WindowText(HWND control) {
    // One character more than the length, for the closing null that GetWindowTextA writes; the
    // resize then cuts the string to the characters really copied.
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(control)) + 1, '\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextA(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Group boxes share the window class "Button" with push buttons, check boxes and radio buttons, so
// the type bits of the style must decide.
bool IsGroupBox(HWND control) {
    char cls[16] = {};
    GetClassNameA(control, cls, sizeof cls);
    return lstrcmpiA(cls, "Button") == 0 && (GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

// Gives the control's rectangle in the parent's client coordinates. Mapping two points converts
// both corners of the screen rectangle in one call.
RECT PlaceIn(HWND parent, HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

} // namespace

COLORREF ToColorRef(TColor color) {
    // A high byte of 0x80 marks a system colour, whose index is the low byte: 0x8000000F asks for
    // index 15, the button face.
    if ((color & 0xFF000000U) == 0x80000000U) {
        return GetSysColor(static_cast<int>(color & 0xFFU));
    }
    return static_cast<COLORREF>(color & 0xFFFFFFU);
}

void UsePixels(HWND dialog, int clientWidth, int clientHeight) {
    // The dialog manager made each number n into MulDiv(n, base, 4) (x) or
    // MulDiv(n, base, 8) (y); with a scale above 1 the rounding undoes exactly.
    RECT unit{0, 0, 4, 8};
    // Mapping 4 by 8 dialog units yields the two base units themselves. With a horizontal base of
    // 7, a resource's 10 became 18 pixels (17.5 rounded up), and 18 * 4 / 7 rounds back to 10.
    MapDialogRect(dialog, &unit);
    const auto back = [&](LONG pixels, bool horizontal) {
        return MulDiv(pixels, horizontal ? 4 : 8, horizontal ? unit.right : unit.bottom);
    };
    // The direct children are listed before the first one is moved, so the walk does not depend on
    // what the moves do.
    std::vector<HWND> children;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    for (HWND child : children) {
        const RECT r = PlaceIn(dialog, child);
        char cls[16] = {};
        GetClassNameA(child, cls, sizeof cls);
        // A combo box's height is that of its list dropped down: keep it.
        const bool combo = lstrcmpiA(cls, "ComboBox") == 0;
        RECT dropped{};
        if (combo) {
            SendMessageA(child, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
        }
        const int height = combo ? dropped.bottom - dropped.top : back(r.bottom - r.top, false);
        SetWindowPos(child, nullptr, back(r.left, true), back(r.top, false), back(r.right - r.left, true),
                     height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT client{};
    GetClientRect(dialog, &client);
    RECT frame{0, 0, clientWidth > 0 ? clientWidth : back(client.right, true),
               clientHeight > 0 ? clientHeight : back(client.bottom, false)};
    const auto style = static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongA(dialog, GWL_EXSTYLE));
    // A child dialog, such as a page, has its size set as it is; for other windows the frame,
    // caption and menu are added around the client area. That can make left and top negative,
    // hence the differences below.
    if ((style & WS_CHILD) == 0) {
        AdjustWindowRectEx(&frame, style, GetMenu(dialog) != nullptr, exStyle);
    }
    SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

WinControls::WinControls(HWND window) : window_(window) {
    tips_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, nullptr, nullptr);
    // Setting a maximum width also lets the tooltip break long hints into several lines.
    SendMessageA(tips_, TTM_SETMAXTIPWIDTH, 0, TPrec1::HintMaxWidth);
    SendMessageA(tips_, TTM_SETDELAYTIME, TTDT_AUTOPOP, TPrec1::HintHidePause);
}

// Fonts from Font and Bold are owned here, so controls must not go on drawing with them after
// this.
WinControls::~WinControls() {
    if (tips_ != nullptr) {
        DestroyWindow(tips_);
    }
    for (auto& [name, font] : fonts_) {
        DeleteObject(font);
    }
    for (auto& [name, icon] : pictures_) {
        DestroyIcon(icon);
    }
}

void WinControls::DrawPicture(const DRAWITEMSTRUCT& item, const std::string& name) {
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    const int w = item.rcItem.right - item.rcItem.left;
    const int h = item.rcItem.bottom - item.rcItem.top;
    // The size is part of the key, as in "name:32x32", so one picture drawn at two sizes is loaded
    // twice, each fitting its control.
    const std::string key = name + ":" + std::to_string(w) + "x" + std::to_string(h);
    HICON& icon = pictures_[key];
    // A failed load leaves the entry null and is tried again at the next painting; an empty name
    // just clears the area.
    if (icon == nullptr && !name.empty()) {
        icon = static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), name.c_str(), IMAGE_ICON, w, h, 0));
    }
    if (icon != nullptr) {
        DrawIconEx(item.hDC, item.rcItem.left, item.rcItem.top, icon, w, h, 0, nullptr, DI_NORMAL);
    }
}

void WinControls::Text(HWND control, const std::string& text) {
    // Setting an equal text would still repaint the control, so it is compared first.
    if (WindowText(control) != text) {
        SetWindowTextA(control, text.c_str());
    }
}

void WinControls::Color(HWND control, TColor color) {
    const COLORREF c = ToColorRef(color);
    auto [it, added] = colors_.try_emplace(control, c);
    // The first colour given also repaints, since the control was drawn without one until then.
    if (added || it->second != c) {
        it->second = c;
        InvalidateRect(control, nullptr, TRUE);
    }
}

HFONT WinControls::Font(int pixels, bool bold, const char* face) {
    // Size, weight and face make the key: 12 pixels in bold without a face is "12b".
    const std::string key = std::to_string(pixels) + (bold ? "b" : "") + (face != nullptr ? face : "");
    if (auto it = fonts_.find(key); it != fonts_.end()) {
        return it->second;
    }
    // Starting from the window's own font keeps its family and other traits where the arguments do
    // not replace them.
    LOGFONTA lf{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(window_, WM_GETFONT, 0, 0)), sizeof lf, &lf);
    if (pixels != 0) {
        // A negative height asks GDI for the character height without internal leading; 0 leaves
        // the window font's height as it is.
        lf.lfHeight = -pixels;
    }
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    if (face != nullptr) {
        lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
        lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    }
    HFONT font = CreateFontIndirectA(&lf);
    fonts_[key] = font;
    return font;
}

// Changes only the weight of the font the control has now, keeping face and height, so a font set
// earlier through WM_SETFONT is respected. A control already of the wanted weight is left alone.
void WinControls::Bold(HWND control, bool bold) {
    LOGFONTA now{};
    HFONT current = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
    GetObjectA(current, sizeof now, &now);
    if ((now.lfWeight >= FW_BOLD) != bold) {
        LOGFONTA lf = now;
        lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
        // The "as:" prefix keeps these keys apart from those of Font in the same map.
        const std::string key =
            std::string("as:") + lf.lfFaceName + std::to_string(lf.lfHeight) + (bold ? "b" : "");
        HFONT& font = fonts_[key];
        if (font == nullptr) {
            font = CreateFontIndirectA(&lf);
        }
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
}

void WinControls::State(HWND control, bool enabled, bool visible) {
    if ((IsWindowEnabled(control) != FALSE) != enabled) {
        EnableWindow(control, enabled ? TRUE : FALSE);
    }
    // The style bit is the control's own; IsWindowVisible would also say no while a parent is
    // hidden, and the comparison would then call ShowWindow needlessly.
    const bool shown = (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0;
    if (shown != visible) {
        ShowWindow(control, visible ? SW_SHOWNA : SW_HIDE);
    }
}

void WinControls::Hint(HWND control, const std::string& hint, bool showHint) {
    std::string text;
    if (showHint) {
        text = hint;
        if (text.empty()) {
            // The smallest group box around the control lends its hint.
            const HWND parent = GetParent(control);
            const RECT place = PlaceIn(parent, control);
            long best = LONG_MAX;
            // Only group boxes that already went through Hint are known here, so a box has to be
            // given its hint before the controls inside can borrow it.
            for (auto& [group, groupHint] : hints_) {
                if (group == control || GetParent(group) != parent || !IsGroupBox(group)) {
                    continue;
                }
                const RECT g = PlaceIn(parent, group);
                const long area = (g.right - g.left) * (g.bottom - g.top);
                // The box must enclose the control entirely. The smallest such box wins even if
                // its own hint is empty, so a larger box's hint is not used then.
                if (place.left >= g.left && place.top >= g.top && place.right <= g.right &&
                    place.bottom <= g.bottom && area < best) {
                    best = area;
                    text = groupHint;
                }
            }
        }
    }
    // A group box stores its own hint, which others borrow; other controls store the text actually
    // shown, so a changed borrowed hint is noticed too.
    auto [it, added] = hints_.try_emplace(control, IsGroupBox(control) ? hint : text);
    if (!added && it->second == (IsGroupBox(control) ? hint : text)) {
        return;
    }
    it->second = IsGroupBox(control) ? hint : text;
    TTTOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    // The tool is identified by the control's handle, and the tooltip subclasses the control to
    // see its mouse messages, so the message loop need not relay them.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = GetParent(control);
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<char*>(text.c_str());
    // The old tool is removed first, so an empty text leaves the control without a tooltip.
    SendMessageA(tips_, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    if (!text.empty()) {
        SendMessageA(tips_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

// Safe to repeat with an unchanged label, since each step compares before it acts.
void WinControls::Label(HWND control, const TLabel& label) {
    Text(control, label.Caption);
    Color(control, label.FontColor);
    Bold(control, label.Bold);
    State(control, label.Enabled, label.Visible);
    Hint(control, label.Hint, label.ShowHint);
}

void WinControls::Group(HWND control, const TGroupBox& box) {
    Text(control, box.Caption);
    State(control, box.Enabled, box.Visible);
    Hint(control, box.Hint);
}

void WinControls::DrawButton(const DRAWITEMSTRUCT& item) {
    RECT r = item.rcItem;
    const bool pushed = (item.itemState & ODS_SELECTED) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    DrawFrameControl(item.hDC, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
    const auto it = colors_.find(item.hwndItem);
    // Grey for a disabled button goes before the recorded colour, and a button without a recorded
    // colour gets the desktop's.
    SetTextColor(item.hDC, disabled              ? GetSysColor(COLOR_GRAYTEXT)
                           : it != colors_.end() ? it->second
                                                 : GetSysColor(COLOR_BTNTEXT));
    SetBkMode(item.hDC, TRANSPARENT);
    if (pushed) {
        // Only the text moves with the pressed button; the focus frame below starts from the
        // unshifted rectangle.
        OffsetRect(&r, 1, 1);
    }
    const std::string text = WindowText(item.hwndItem);
    DrawTextA(item.hDC, text.c_str(), static_cast<int>(text.size()), &r,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if ((item.itemState & ODS_FOCUS) != 0) {
        RECT focus = item.rcItem;
        InflateRect(&focus, -4, -4);
        DrawFocusRect(item.hDC, &focus);
    }
}

HBRUSH WinControls::CtlColor(HDC dc, HWND control) {
    const auto it = colors_.find(control);
    // Null means no colour was ever set for this control, and the caller falls back to the default
    // handling.
    if (it == colors_.end()) {
        return nullptr;
    }
    SetTextColor(dc, IsWindowEnabled(control) != FALSE ? it->second : GetSysColor(COLOR_GRAYTEXT));
    char cls[16] = {};
    GetClassNameA(control, cls, sizeof cls);
    // A field shows its text on the window colour, a label on the face.
    const int face = lstrcmpiA(cls, "Edit") == 0 ? COLOR_WINDOW : COLOR_BTNFACE;
    SetBkColor(dc, GetSysColor(face));
    // System colour brushes belong to Windows, so the caller must not delete the result.
    return GetSysColorBrush(face);
}

} // namespace tempix
