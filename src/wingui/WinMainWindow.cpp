// The main window TPrec1 and the Info window on Win32: passive views of the models.
#include "wingui/WinMainWindow.h"

#include <array>
#include <cctype>

#include "wingui/Ids.h"

namespace tempix {

namespace {

// Copies the models' state into Win32 controls and turns window messages back into calls on the
// models. The tables below tie a control's resource number to a field of the main model, and
// Render walks them. Messages go the other way: Proc finds the object behind the window, Message
// picks the call on the model, and a render follows where that call may have changed something.
// The Info window does the same for its own model and is rendered as part of the main window.
// Closing only hides the windows; they are destroyed with their objects.
template <typename T> struct TIdRef {
    int Id;
    T TPrec1::*Member;
};

// The count must equal the number of rows in this and the next three tables. Too many rows do not
// compile, but too few leave a row with a null Member, which Render would dereference.
constexpr std::array<TIdRef<TGroupBox>, 8> GroupBoxes = {{
    {ID_Main_GroupBox2, &TPrec1::GroupBox2},
    {ID_Main_GroupBox4, &TPrec1::GroupBox4},
    {ID_Main_GroupBox7, &TPrec1::GroupBox7},
    {ID_Main_StateBox, &TPrec1::StateBox},
    {ID_Main_GroupBox3, &TPrec1::GroupBox3},
    {ID_Main_RecQual, &TPrec1::RecQual},
    {ID_Main_GroupBox5, &TPrec1::GroupBox5},
    {ID_Main_GroupBox1, &TPrec1::GroupBox1},
}};

constexpr std::array<TIdRef<TEdit>, 9> Edits = {{
    {ID_Main_Edit1, &TPrec1::Edit1},
    {ID_Main_Edit2, &TPrec1::Edit2},
    {ID_Main_Edit3, &TPrec1::Edit3},
    {ID_Main_Edit4, &TPrec1::Edit4},
    {ID_Main_Edit5, &TPrec1::Edit5},
    {ID_Main_Edit6, &TPrec1::Edit6},
    {ID_Main_Edit7, &TPrec1::Edit7},
    {ID_Main_Edit8, &TPrec1::Edit8},
    {ID_Main_Edit9, &TPrec1::Edit9},
}};

constexpr std::array<TIdRef<TLabel>, 24> Labels = {{
    {ID_Main_Label1, &TPrec1::Label1},   {ID_Main_Label2, &TPrec1::Label2},
    {ID_Main_Label3, &TPrec1::Label3},   {ID_Main_Label4, &TPrec1::Label4},
    {ID_Main_Label5, &TPrec1::Label5},   {ID_Main_Label6, &TPrec1::Label6},
    {ID_Main_Label7, &TPrec1::Label7},   {ID_Main_Label8, &TPrec1::Label8},
    {ID_Main_Label9, &TPrec1::Label9},   {ID_Main_Label10, &TPrec1::Label10},
    {ID_Main_Label11, &TPrec1::Label11}, {ID_Main_Label12, &TPrec1::Label12},
    {ID_Main_Label14, &TPrec1::Label14}, {ID_Main_Label15, &TPrec1::Label15},
    {ID_Main_Label16, &TPrec1::Label16}, {ID_Main_Label17, &TPrec1::Label17},
    {ID_Main_Label19, &TPrec1::Label19}, {ID_Main_Label20, &TPrec1::Label20},
    {ID_Main_Label21, &TPrec1::Label21}, {ID_Main_ILab1, &TPrec1::ILab1},
    {ID_Main_ILab2, &TPrec1::ILab2},     {ID_Main_ILab3, &TPrec1::ILab3},
    {ID_Main_F1Lab, &TPrec1::F1Lab},     {ID_Main_PressLab, &TPrec1::PressLab},
}};

constexpr std::array<TIdRef<TImage>, 3> Images = {{
    {ID_Main_Image1, &TPrec1::Image1},
    {ID_Main_Image2, &TPrec1::Image2},
    {ID_Main_Image3, &TPrec1::Image3},
}};

// The first WM_COMMAND number of the main menu's items.
constexpr UINT FirstMenuCommand = 40000;
// Posted to the main window right after it was minimised.
constexpr UINT MinimizedMessage = WM_APP + 1;
// The font of the pictures' scale texts, and the size of the title block's big labels.
constexpr int PictureFontPixels = 10;
constexpr int TitlePixels = 16;

// The handle is widened to pointer size as an unsigned number first, since a 32-bit value cannot
// be cast straight to a 64-bit pointer without a change of size.
HWND ToHwnd(TWindowHandle wnd) {
    return reinterpret_cast<HWND>(static_cast<UINT_PTR>(wnd));
}

TWindowHandle FromHwnd(HWND wnd) {
    // Window handles carry 32 significant bits, in 64-bit programs too.
    return static_cast<TWindowHandle>(reinterpret_cast<UINT_PTR>(wnd));
}

// A shortcut as the models write it ("Ctrl+P", "F1") as an accelerator.
bool ParseShortCut(const std::string& text, ACCEL& accel) {
    // With FVIRTKEY the key is a virtual key code, and only then do the Ctrl, Shift and Alt flags
    // count.
    accel.fVirt = FVIRTKEY;
    std::string key = text;
    // The prefixes are taken off in this order, once each. "Ctrl+Shift+P" loses both and leaves
    // "P"; "Shift+Ctrl+P" keeps its "Ctrl+" and ends as not parsed.
    for (const auto& [prefix, flag] :
         {std::pair{"Ctrl+", FCONTROL}, std::pair{"Shift+", FSHIFT}, std::pair{"Alt+", FALT}}) {
        if (key.rfind(prefix, 0) == 0) {
            accel.fVirt = static_cast<BYTE>(accel.fVirt | flag);
            key = key.substr(std::char_traits<char>::length(prefix));
        }
    }
    if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0])) != 0) {
        // The virtual key codes of letters and digits are their upper-case ASCII codes, so "p" and
        // "P" give the same key.
        accel.key = static_cast<WORD>(std::toupper(static_cast<unsigned char>(key[0])));
        return true;
    }
    if (key.size() >= 2 && key[0] == 'F') {
        const int n = std::atoi(key.c_str() + 1);
        // Text that is no number makes atoi return 0 and is refused here. "F5" gives n = 5 and the
        // key VK_F1 + 4; F24 is the last function key Windows knows.
        if (n >= 1 && n <= 24) {
            accel.key = static_cast<WORD>(VK_F1 + n - 1);
            return true;
        }
    }
    return false;
}

// Collects the accelerators of a menu tree, submenus first. An item's command number is first plus
// its place in names, so names must already be filled by FillWinMenu with the same first. An
// invisible item has no entry there and so gets no shortcut.
void Shortcuts(const std::vector<TMenuItem>& items, const std::vector<std::string>& names, UINT first,
               std::vector<ACCEL>& out) {
    for (const TMenuItem& item : items) {
        Shortcuts(item.Items, names, first, out);
        ACCEL accel{};
        // A parent item opens its submenu and has no command number of its own, so only leaves
        // take part.
        if (item.Items.empty() && !item.ShortCut.empty() && ParseShortCut(item.ShortCut, accel)) {
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (names[i] == item.Name) {
                    accel.cmd = static_cast<WORD>(first + i);
                    out.push_back(accel);
                }
            }
        }
    }
}

// Centres within the work area, which leaves out the taskbar. In a work area of 1920 by 1040 at
// the origin, an 800 by 600 window goes to (1920 - 800) / 2 = 560 and (1040 - 600) / 2 = 220.
void CentreOnScreen(HWND wnd) {
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    RECT r{};
    GetWindowRect(wnd, &r);
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    SetWindowPos(wnd, nullptr, area.left + (area.right - area.left - w) / 2,
                 area.top + (area.bottom - area.top - h) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

// Must run before the dialog is created, since creation fails when the template names an unknown
// class. Registering a name again fails and leaves the first class in place.
void RegisterDialogClass(HINSTANCE instance, const char* name, HICON icon) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefDlgProcA;
    // The dialog manager keeps its own data in these extra bytes, and DWLP_USER, where the Procs
    // store their object, lies among them.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hInstance = instance;
    wc.hIcon = icon;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = name;
    RegisterClassExA(&wc);
}

WinInfoWindow::WinInfoWindow(HINSTANCE instance, TInfoForm& model, HICON icon) : model_(model) {
    RegisterDialogClass(instance, "TInfoForm", icon);
    // The object travels as the creation parameter, arrives as lParam of WM_INITDIALOG and is
    // stored there by Proc. Messages sent before that find no object and get the default handling.
    wnd_ = CreateDialogParamA(instance, "TINFOFORM", nullptr, Proc, reinterpret_cast<LPARAM>(this));
    controls_ = std::make_unique<WinControls>(wnd_);
    UsePixels(wnd_, TInfoForm::ClientWidth, TInfoForm::ClientHeight);
    Render();
}

WinInfoWindow::~WinInfoWindow() {
    // The helper goes while its window still exists.
    controls_.reset();
    DestroyWindow(wnd_);
}

INT_PTR CALLBACK WinInfoWindow::Proc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(wnd, DWLP_USER, lParam);
        return TRUE;
    }
    auto* self = reinterpret_cast<WinInfoWindow*>(GetWindowLongPtrA(wnd, DWLP_USER));
    if (self == nullptr) {
        return FALSE;
    }
    switch (message) {
    case WM_CLOSE:
        // The model decides about its visibility and Render carries it out. Returning TRUE keeps
        // the default dialog procedure from acting on the message too.
        self->model_.FormClose();
        self->Render();
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) { // Esc is the close box
            self->model_.FormClose();
            self->Render();
        }
        return TRUE;
    case WM_DRAWITEM:
        self->controls_->DrawPicture(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam),
                                     self->model_.Image1Name);
        return TRUE;
    case WM_CTLCOLORSTATIC:
        // The WM_CTLCOLOR messages are among the few whose result a dialog procedure returns
        // directly, here the brush for the background.
        return reinterpret_cast<INT_PTR>(
            self->controls_->CtlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    default:
        return FALSE;
    }
}

void WinInfoWindow::Render() {
    controls_->Text(wnd_, model_.Caption);
    controls_->Group(GetDlgItem(wnd_, ID_Info_Bevel1), model_.Bevel1);
    for (auto [id, label] :
         {std::pair{ID_Info_Label1, &model_.Label1}, std::pair{ID_Info_Label2, &model_.Label2},
          std::pair{ID_Info_Label3, &model_.Label3}}) {
        controls_->Label(GetDlgItem(wnd_, id), *label);
    }
    controls_->Hint(GetDlgItem(wnd_, ID_Info_Image1), model_.Image1Hint);
    if (model_.Visible) {
        if (IsWindowVisible(wnd_) == FALSE) {
            // Centred at the first showing only, so that a place the user moved the window to
            // survives hiding and showing.
            if (!centred_) {
                CentreOnScreen(wnd_);
                centred_ = true;
            }
            ShowWindow(wnd_, SW_SHOW);
        }
        // Only a request (F2, a menu) brings it to the front: a render at
        // every poll must leave the focus where the user put it.
        if (requestsSeen_ != model_.ShowRequests) {
            ::SetForegroundWindow(wnd_);
        }
    } else if (IsWindowVisible(wnd_) != FALSE) {
        ShowWindow(wnd_, SW_HIDE);
    }
    // Taken over even while the window is hidden, so an old request cannot pull the window forward
    // later. If ShowRequests goes from 1 to 2, one render brings the window to the front and the
    // next one, still at 2, does not.
    requestsSeen_ = model_.ShowRequests;
}

WinMainWindow::WinMainWindow(HINSTANCE instance, TPrec1& model, HICON icon) : model_(model) {
    RegisterDialogClass(instance, TPrec1::WindowClassName, icon);
    wnd_ = CreateDialogParamA(instance, "TPREC1", nullptr, Proc, reinterpret_cast<LPARAM>(this));
    controls_ = std::make_unique<WinControls>(wnd_);
    // A menu bar takes its height out of the client area, so it is attached before the client size
    // is given to UsePixels.
    BuildMenus();
    UsePixels(wnd_, TPrec1::ClientWidth, TPrec1::ClientHeight);
    // The title block's big labels and the fixed-pitch bit picture.
    for (int id : {ID_Main_Label12, ID_Main_Label10}) {
        SendDlgItemMessageA(wnd_, id, WM_SETFONT,
                            reinterpret_cast<WPARAM>(controls_->Font(TitlePixels, true)), FALSE);
    }
    SendDlgItemMessageA(wnd_, ID_Main_Label2, WM_SETFONT,
                        reinterpret_cast<WPARAM>(controls_->Font(0, false, TPrec1::Label2FontName)), FALSE);
    // The pictures' default background is the face of the group box around them.
    model_.RecQualBackground = static_cast<TColor>(GetSysColor(COLOR_BTNFACE));
    HFONT pictureFont = controls_->Font(PictureFontPixels, false);
    canvas1_ = std::make_unique<GdiCanvas>(model_.Image1.Width, model_.Image1.Height, pictureFont);
    canvas2_ = std::make_unique<GdiCanvas>(model_.Image2.Width, model_.Image2.Height, pictureFont);
    info_ = std::make_unique<WinInfoWindow>(instance, model_.InfoForm, icon);
    area_ = std::make_unique<WinNotifyArea>(instance, wnd_, icon);
    // A message of the tray icon can change the model without passing through this window's Proc,
    // so the render is hooked on here.
    area_->AfterMessage = [this] { Render(); };
    model_.NotifyArea = area_.get();
    // From here on the model can call Changed, which renders at once. Render dereferences info_
    // and compares the canvases, so all of these are made before this line.
    model_.View = this;
    model_.App = this;
    model_.Windows = this;
    model_.UseCanvases(*canvas1_, *canvas2_);
    Render();
}

WinMainWindow::~WinMainWindow() {
    // The tray icon lives in this window's notification area: it goes first.
    if (model_.NotifyArea == area_.get()) {
        // The icon is released while area_ still exists and the model still points to it. The
        // checks against this object leave alone a model that has been given another view or area
        // meanwhile.
        model_.TrayIcon1.reset();
        model_.NotifyArea = nullptr;
    }
    if (model_.View == this) {
        model_.View = nullptr;
        model_.App = nullptr;
        model_.Windows = nullptr;
    }
    if (accelerators_ != nullptr) {
        // A table made by CreateAcceleratorTableA has to be freed by hand, whereas the menu bar is
        // destroyed together with its window.
        DestroyAcceleratorTable(accelerators_);
    }
    info_.reset();
    // With controls_ gone, Proc answers FALSE to the messages that DestroyWindow still sends, so
    // none of them reaches the model.
    controls_.reset();
    DestroyWindow(wnd_);
}

void WinMainWindow::BuildMenus() {
    HMENU bar = CreateMenu();
    // Fills menuNames_, which the shortcuts below and Message both use to go between numbers and
    // names: the leaf at place 3 has the command 40003.
    FillWinMenu(bar, model_.MainMenu1.Items, FirstMenuCommand, menuNames_);
    SetMenu(wnd_, bar);
    std::vector<ACCEL> keys;
    Shortcuts(model_.MainMenu1.Items, menuNames_, FirstMenuCommand, keys);
    accelerators_ = CreateAcceleratorTableA(keys.data(), static_cast<int>(keys.size()));
}

INT_PTR CALLBACK WinMainWindow::Proc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(wnd, DWLP_USER, lParam);
        return TRUE;
    }
    auto* self = reinterpret_cast<WinMainWindow*>(GetWindowLongPtrA(wnd, DWLP_USER));
    // While the window is being created controls_ is still null, so those early messages get the
    // default handling.
    return self != nullptr && self->controls_ ? self->Message(message, wParam, lParam) : FALSE;
}

INT_PTR WinMainWindow::Message(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        if (OnTimer) {
            OnTimer(wParam);
        }
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wParam) == EN_SETFOCUS) {
            // The fields only show: no caret in them.
            HideCaret(reinterpret_cast<HWND>(lParam));
        } else if (lParam == 0) { // a menu item or a shortcut
            const UINT id = LOWORD(wParam);
            // The tray menu is asked first, and its numbers start at 40100. The main menu starts
            // at 40000 and so must stay within 100 leaves for its numbers to remain its own.
            std::string name = area_->MenuCommandName(id);
            if (name.empty() && id >= FirstMenuCommand && id - FirstMenuCommand < menuNames_.size()) {
                name = menuNames_[id - FirstMenuCommand];
            }
            // Enter and Esc come from IsDialogMessageA as IDOK and IDCANCEL, far below both
            // ranges, so they find no name and do nothing.
            if (!name.empty()) {
                Command(name);
            }
        }
        return TRUE;
    case WM_CLOSE:
        // The window is not destroyed here: Render sees that the model closed, hides the windows
        // and calls OnClosed.
        model_.Close();
        Render();
        return TRUE;
    case WM_SHOWWINDOW:
        if (wParam != FALSE) {
            model_.FormShow();
        }
        // FALSE lets the default handling go on; the model is only told of the showing.
        return FALSE;
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED) {
            // Only the tray icon stays; hidden right after the minimise.
            PostMessageA(wnd_, MinimizedMessage, 0, 0);
        }
        return FALSE;
    case MinimizedMessage:
        // The message was posted, so the window may have been restored before it arrives; then
        // there is nothing to hide.
        if (IsIconic(wnd_) != FALSE) {
            area_->ApplicationMinimized();
            Render();
        }
        return TRUE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        const GdiCanvas* canvas = item->CtlID == ID_Main_Image1   ? canvas1_.get()
                                  : item->CtlID == ID_Main_Image2 ? canvas2_.get()
                                                                  : nullptr;
        if (canvas != nullptr) {
            canvas->Paint(item->hDC, 0, 0);
        } else {
            // Any owner-drawn control other than the two canvases is drawn with the picture of
            // Image3.
            controls_->DrawPicture(*item, model_.Image3.PictureName);
        }
        return TRUE;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
        return reinterpret_cast<INT_PTR>(
            controls_->CtlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    default:
        return FALSE;
    }
}

void WinMainWindow::Command(const std::string& itemName) {
    model_.MenuItemClick(itemName);
    Render();
}

// A caller that gets true must not translate or dispatch the message again. Shortcuts are tried
// before the dialog keys, only for messages to this window or its children and only while it is
// enabled. The Info window is a root of its own, so the menu's shortcuts do not work from there.
bool WinMainWindow::PreTranslate(MSG& msg) {
    if (msg.hwnd != nullptr && GetAncestor(msg.hwnd, GA_ROOT) == wnd_ && IsWindowEnabled(wnd_) != FALSE &&
        TranslateAcceleratorA(wnd_, accelerators_, &msg) != 0) {
        return true;
    }
    return IsDialogMessageA(wnd_, &msg) != FALSE || IsDialogMessageA(info_->Handle(), &msg) != FALSE;
}

void WinMainWindow::Render() {
    // An empty caption leaves the window's present title alone.
    if (!model_.Caption.empty()) {
        controls_->Text(wnd_, model_.Caption);
    }
    for (const auto& ref : GroupBoxes) {
        controls_->Group(GetDlgItem(wnd_, ref.Id), model_.*ref.Member);
    }
    for (const auto& ref : Edits) {
        const TEdit& edit = model_.*ref.Member;
        HWND control = GetDlgItem(wnd_, ref.Id);
        controls_->Text(control, edit.Text);
        controls_->Color(control, edit.FontColor);
        controls_->State(control, edit.Enabled, edit.Visible);
        controls_->Hint(control, edit.Hint, edit.ShowHint);
    }
    for (const auto& ref : Labels) {
        controls_->Label(GetDlgItem(wnd_, ref.Id), model_.*ref.Member);
    }
    for (const auto& ref : Images) {
        const TImage& image = model_.*ref.Member;
        HWND control = GetDlgItem(wnd_, ref.Id);
        controls_->Hint(control, image.Hint, image.ShowHint);
        // The cast is used only when the pointer proved to be one of this window's two canvases;
        // for any other image shown is null and canvas is not touched.
        const auto* canvas = static_cast<const GdiCanvas*>(image.Canvas);
        unsigned* shown = image.Canvas == canvas1_.get()   ? &shown1_
                          : image.Canvas == canvas2_.get() ? &shown2_
                                                           : nullptr;
        // Repaints only when the drawing changed since the last render. The shown numbers start at
        // the largest unsigned value, so a low first version already counts as new.
        if (shown != nullptr && *shown != canvas->Version()) {
            *shown = canvas->Version();
            InvalidateRect(control, nullptr, FALSE);
        }
    }
    // A window that ends itself (a cancelled replay choice) takes no input.
    if ((IsWindowEnabled(wnd_) != FALSE) != model_.Enabled) {
        EnableWindow(wnd_, model_.Enabled ? TRUE : FALSE);
    }
    info_->Render();
    if (model_.Closed() && !closedReported_) {
        // Set before the calls below, because hiding a window sends messages at once and OnClosed
        // may lead back here; a nested render then does not report the closing twice.
        closedReported_ = true;
        // This comes after the Info window's own render, which may just have shown it because its
        // model still says visible.
        ShowWindow(info_->Handle(), SW_HIDE);
        ShowWindow(wnd_, SW_HIDE);
        if (OnClosed) {
            OnClosed();
        }
    }
}

void WinMainWindow::Centre() {
    CentreOnScreen(wnd_);
}

void WinMainWindow::Restore() {
    // Read before ShowWindow, which changes both answers. The tray side is told of a return only
    // when the window really was minimised or hidden.
    const bool wasAway = IsIconic(wnd_) != FALSE || IsWindowVisible(wnd_) == FALSE;
    ShowWindow(wnd_, SW_RESTORE);
    ::SetForegroundWindow(wnd_);
    if (wasAway) {
        area_->ApplicationRestored();
    }
}

void WinMainWindow::Minimize() {
    // The rest follows through messages: WM_SIZE posts MinimizedMessage, and that tells the
    // notification area.
    ShowWindow(wnd_, SW_MINIMIZE);
}

TWindowHandle WinMainWindow::FirstWindow() {
    // With neither class nor title given, any top-level window matches, so this yields the first
    // one. NextWindow goes on from there and gives 0 after the last.
    return FromHwnd(FindWindowA(nullptr, nullptr));
}

TWindowHandle WinMainWindow::NextWindow(TWindowHandle wnd) {
    return FromHwnd(GetWindow(ToHwnd(wnd), GW_HWNDNEXT));
}

std::string WinMainWindow::ClassName(TWindowHandle wnd) {
    // A class name has at most 256 characters, plus the closing zero. A failed call returns 0 and
    // gives an empty name.
    std::array<char, 257> name{};
    const int n = GetClassNameA(ToHwnd(wnd), name.data(), static_cast<int>(name.size()));
    return std::string(name.data(), static_cast<std::size_t>(n > 0 ? n : 0));
}

void WinMainWindow::SetForegroundWindow(TWindowHandle wnd) {
    ::SetForegroundWindow(ToHwnd(wnd));
}

} // namespace tempix
