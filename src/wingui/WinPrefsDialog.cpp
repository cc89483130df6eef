// The preferences dialog TForm2 on Win32: a modal, passive view of the model.
#include "wingui/WinPrefsDialog.h"

#include <commctrl.h>

#include <string>
#include <utility>
#include <vector>

#include "wingui/Ids.h"
#include "wingui/WinMainWindow.h"

namespace tempix {

namespace {

// Shows the preferences model as a dialog with one page dialog for each notebook tab. What the
// user does arrives in Message or Command and goes through Handle, which runs the model's handler
// and then renders the model into the controls again. While Render runs, rendering_ makes Handle
// drop the notifications that the render itself causes. The dialog and its pages share one Proc
// and one object, and Item finds a control on whichever of them holds it. ShowModal runs its own
// message loop until the model has a ModalResult, then hides the window.
template <typename T> struct TIdRef {
    int Id;
    T TForm2::*Member;
};

// As in the other tables here, the count must match the rows: a missing row would be filled with a
// null Member that Render dereferences.
constexpr std::array<TIdRef<TGroupBox>, 11> GroupBoxes = {{
    {ID_Prefs_GroupBox1, &TForm2::GroupBox1},
    {ID_Prefs_GroupBox2, &TForm2::GroupBox2},
    {ID_Prefs_GroupBox3, &TForm2::GroupBox3},
    {ID_Prefs_GroupBox4, &TForm2::GroupBox4},
    {ID_Prefs_GroupBox5, &TForm2::GroupBox5},
    {ID_Prefs_GroupBox6, &TForm2::GroupBox6},
    {ID_Prefs_GroupBox7, &TForm2::GroupBox7},
    {ID_Prefs_GroupBox8, &TForm2::GroupBox8},
    {ID_Prefs_GroupBox9, &TForm2::GroupBox9},
    {ID_Prefs_GroupBox10, &TForm2::GroupBox10},
    {ID_Prefs_GroupBox11, &TForm2::GroupBox11},
}};

constexpr std::array<TIdRef<TLabel>, 18> Labels = {{
    {ID_Prefs_Label1, &TForm2::Label1},
    {ID_Prefs_Label3, &TForm2::Label3},
    {ID_Prefs_Label4, &TForm2::Label4},
    {ID_Prefs_Label5, &TForm2::Label5},
    {ID_Prefs_Label6, &TForm2::Label6},
    {ID_Prefs_Label7, &TForm2::Label7},
    {ID_Prefs_Label8, &TForm2::Label8},
    {ID_Prefs_Label9, &TForm2::Label9},
    {ID_Prefs_Label10, &TForm2::Label10},
    {ID_Prefs_Label11, &TForm2::Label11},
    {ID_Prefs_Label12, &TForm2::Label12},
    {ID_Prefs_Label13, &TForm2::Label13},
    {ID_Prefs_Label14, &TForm2::Label14},
    {ID_Prefs_Label15, &TForm2::Label15},
    {ID_Prefs_Label16, &TForm2::Label16},
    {ID_Prefs_Label17, &TForm2::Label17},
    {ID_Prefs_DirectoryLab, &TForm2::DirectoryLab},
    {ID_Prefs_LabelLogName, &TForm2::LabelLogName},
}};

constexpr std::array<TIdRef<TButton>, 5> Buttons = {{
    {ID_Prefs_BitBtn1, &TForm2::BitBtn1},
    {ID_Prefs_BitBtn2, &TForm2::BitBtn2},
    {ID_Prefs_BitBtn3, &TForm2::BitBtn3},
    {ID_Prefs_Button1, &TForm2::Button1},
    {ID_Prefs_ButtonFileName, &TForm2::ButtonFileName},
}};

// Check boxes and radio buttons look alike to the view: a caption and a check.
struct TCheckRef {
    int Id;
    // Tells which of the two pointers below is set; the other one is null and must not be used.
    bool Radio;
    TCheckBox TForm2::*Box;
    TRadioButton TForm2::*Button;
};

constexpr std::array<TCheckRef, 9> Checks = {{
    {ID_Prefs_CheckBoxOneSync, false, &TForm2::CheckBoxOneSync, nullptr},
    {ID_Prefs_CheckBoxVersatz, false, &TForm2::CheckBoxVersatz, nullptr},
    {ID_Prefs_CheckBoxLog, false, &TForm2::CheckBoxLog, nullptr},
    {ID_Prefs_RadioButton1, true, nullptr, &TForm2::RadioButton1},
    {ID_Prefs_RadioButton2, true, nullptr, &TForm2::RadioButton2},
    {ID_Prefs_RadioButton3, true, nullptr, &TForm2::RadioButton3},
    {ID_Prefs_RadioButton4, true, nullptr, &TForm2::RadioButton4},
    {ID_Prefs_RadioButton5, true, nullptr, &TForm2::RadioButton5},
    {ID_Prefs_RadioButton6, true, nullptr, &TForm2::RadioButton6},
}};

constexpr std::array<TIdRef<TComboBox>, 4> ComboBoxes = {{
    {ID_Prefs_ComboBoxCOM, &TForm2::ComboBoxCOM},
    {ID_Prefs_ComboBoxVers, &TForm2::ComboBoxVers},
    {ID_Prefs_ComboBox1, &TForm2::ComboBox1},
    {ID_Prefs_ComboBox2, &TForm2::ComboBox2},
}};

// The order is that of the notebook's tabs: entry i becomes pages_[i], which ShowPage shows when
// PageIndex is i.
constexpr std::array<int, 4> PageTemplates = {ID_Page_General, ID_Page_DateTimeFormat, ID_Page_Colours,
                                              ID_Page_LogSettings};

// Reads back the entries of a combo or list box. The two kinds differ only in their message
// numbers, so the caller passes these in.
std::vector<std::string> ItemsOf(HWND control, UINT countMessage, UINT lengthMessage, UINT textMessage) {
    std::vector<std::string> items;
    const auto count = SendMessageA(control, countMessage, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        // One more byte than the reported length, for the closing zero. The resize afterwards cuts
        // the text to the length really copied, as the reported length may be larger.
        std::string text(static_cast<std::size_t>(SendMessageA(control, lengthMessage, i, 0)) + 1, '\0');
        text.resize(static_cast<std::size_t>(
            SendMessageA(control, textMessage, i, reinterpret_cast<LPARAM>(text.data()))));
        items.push_back(text);
    }
    return items;
}

// Fills a combo or list box when its items differ from the model's.
void ShowItems(HWND control, const std::vector<std::string>& items, bool combo) {
    const UINT count = combo ? CB_GETCOUNT : LB_GETCOUNT;
    // Refilling drops the selection and would disturb a list the user has open, and Render runs
    // after every event, so equal lists are left alone.
    if (ItemsOf(control, count, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, combo ? CB_GETLBTEXT : LB_GETTEXT) ==
        items) {
        return;
    }
    SendMessageA(control, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
    for (const std::string& item : items) {
        SendMessageA(control, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
}

std::string TextOf(HWND control) {
    // Room for the closing zero again; GetWindowTextA returns the length without it, so an empty
    // field gives an empty string.
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(control)) + 1, '\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextA(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

} // namespace

WinPrefsDialog::WinPrefsDialog(HINSTANCE instance, TForm2& model, HWND owner, HICON icon)
    : model_(model), owner_(owner) {
    RegisterDialogClass(instance, "TForm2", icon);
    wnd_ = CreateDialogParamA(instance, "TFORM2", owner, Proc, reinterpret_cast<LPARAM>(this));
    controls_ = std::make_unique<WinControls>(wnd_);
    UsePixels(wnd_, 0, 0);
    HWND tab = GetDlgItem(wnd_, ID_Prefs_TabbedNotebook1);
    // Bounded by both counts, so a tab is never made without a page behind it.
    for (std::size_t i = 0; i < model_.TabbedNotebook1.Pages.size() && i < pages_.size(); ++i) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        // The structure serves reading and writing and so wants a non-const pointer; on insertion
        // the control only reads the text.
        item.pszText = const_cast<char*>(model_.TabbedNotebook1.Pages[i].c_str());
        SendMessageA(tab, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
    }
    RECT area{};
    GetWindowRect(tab, &area);
    // The rectangle comes in screen coordinates, but the pages are placed in those of the dialog.
    MapWindowPoints(nullptr, wnd_, reinterpret_cast<POINT*>(&area), 2);
    // Shrinks the tab control's rectangle to the area below its tabs. The tabs are inserted before
    // this because their row takes part of the space.
    SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        // Each page gets the same object as its parameter, so its messages arrive in the same
        // Message as the dialog's own.
        pages_[i] = CreateDialogParamA(instance, MAKEINTRESOURCEA(PageTemplates[i]), wnd_, Proc,
                                       reinterpret_cast<LPARAM>(this));
        UsePixels(pages_[i], area.right - area.left, area.bottom - area.top);
        // The pages lie beside the tab control, not inside it, so they go on top or it would cover
        // them.
        SetWindowPos(pages_[i], HWND_TOP, area.left, area.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // The drop-down lists show the model's number of lines.
    for (const auto& ref : ComboBoxes) {
        // Item can find the combo boxes on the pages only now that all pages are made.
        HWND combo = Item(ref.Id);
        RECT r{};
        GetWindowRect(combo, &r);
        MapWindowPoints(nullptr, GetParent(combo), reinterpret_cast<POINT*>(&r), 2);
        const auto line = static_cast<int>(SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0));
        // Index -1 asks for the height of the selection field instead of a list line.
        const auto field =
            static_cast<int>(SendMessageA(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
        // The height set for a combo box includes its dropped list. With a field of 15, lines of
        // 13 and a DropDownCount of 8 it becomes 15 + 8 + 104 = 127 pixels.
        SetWindowPos(combo, nullptr, 0, 0, r.right - r.left,
                     field + 8 + line * (model_.*ref.Member).DropDownCount,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    swatch_ =
        std::make_unique<GdiCanvas>(TForm2::SwatchWidth, TForm2::SwatchHeight, controls_->Font(0, false));
    example_ =
        std::make_unique<GdiCanvas>(TForm2::ExampleWidth, TForm2::ExampleHeight, controls_->Font(0, false));
    model_.View = this;
    model_.UseCanvases(*swatch_, *example_);
    Render();
}

WinPrefsDialog::~WinPrefsDialog() {
    // The canvases are members of this object, and the model must not call a view that is going
    // away.
    if (model_.View == this) {
        model_.View = nullptr;
    }
    controls_.reset();
    // Windows destroys the pages along with the dialog they were created under.
    DestroyWindow(wnd_);
}

// GetDlgItem sees only direct children, so the dialog is searched first and then each page. An id
// used twice would give the first one found; an unknown id gives null.
HWND WinPrefsDialog::Item(int id) const {
    if (HWND item = GetDlgItem(wnd_, id)) {
        return item;
    }
    for (HWND page : pages_) {
        // An entry is still null while the constructor is making the pages.
        if (HWND item = page != nullptr ? GetDlgItem(page, id) : nullptr) {
            return item;
        }
    }
    return nullptr;
}

INT_PTR CALLBACK WinPrefsDialog::Proc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(wnd, DWLP_USER, lParam);
        return TRUE;
    }
    // The dialog and its pages share one view.
    auto* self = reinterpret_cast<WinPrefsDialog*>(GetWindowLongPtrA(wnd, DWLP_USER));
    // Messages that arrive before controls_ is made or after it is released get the default
    // handling.
    return self != nullptr && self->controls_ ? self->Message(message, wParam, lParam) : FALSE;
}

// Every change by the user goes through here: the handler changes the model, then the render
// brings all controls in line, including others that the handler affected. During a render the
// handler is not run at all, so the model keeps its values.
template <typename F> void WinPrefsDialog::Handle(F&& handler) {
    if (rendering_) {
        return; // a control changed by the rendering itself
    }
    handler();
    Render();
}

INT_PTR WinPrefsDialog::Message(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        Command(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return TRUE;
    case WM_NOTIFY: {
        const auto* note = reinterpret_cast<const NMHDR*>(lParam);
        if (note->idFrom == ID_Prefs_TabbedNotebook1 && note->code == static_cast<UINT>(TCN_SELCHANGE)) {
            // By the time of TCN_SELCHANGE the control already has the new tab selected, so its
            // index can be taken over.
            const auto index = static_cast<int>(SendMessageA(note->hwndFrom, TCM_GETCURSEL, 0, 0));
            Handle([&] { model_.TabbedNotebook1.PageIndex = index; });
        }
        return TRUE;
    }
    case WM_CLOSE:
        // Once there is a result the dialog is already ending, and a second close must not run
        // FormClose again.
        if (model_.ModalResult == TModalResult::None) {
            Handle([&] { model_.FormClose(); });
        }
        return TRUE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // Owner-drawn buttons and the two pictures share this message; the control type tells them
        // apart.
        if (item->CtlType == ODT_BUTTON) {
            controls_->DrawButton(*item);
        } else {
            (item->CtlID == ID_Prefs_Image1 ? swatch_ : example_)->Paint(item->hDC, 0, 0);
        }
        return TRUE;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
        return reinterpret_cast<INT_PTR>(
            controls_->CtlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    default:
        return FALSE;
    }
}

void WinPrefsDialog::Command(int id, int code, HWND control) {
    TForm2& m = model_;
    const auto clicked = [&](void (TForm2::*handler)()) {
        // Buttons can send other notifications too, such as focus changes. BN_CLICKED is 0, which
        // is also what Enter and Esc carry, so the keyboard passes this test.
        if (code == BN_CLICKED) {
            Handle([&] { (m.*handler)(); });
        }
    };
    const auto picked = [&](TComboBox& box, void (TForm2::*handler)()) {
        if (code == CBN_SELCHANGE) {
            // The index is stored before the handler runs, so the handler already works with the
            // new choice. A null handler means that storing it is enough.
            Handle([&] {
                box.ItemIndex = static_cast<int>(SendMessageA(control, CB_GETCURSEL, 0, 0));
                if (handler != nullptr) {
                    (m.*handler)();
                }
            });
        }
    };
    switch (id) {
    case ID_Prefs_BitBtn1: // also Enter
        clicked(&TForm2::BitBtn1Click);
        break;
    case ID_Prefs_BitBtn2: // also Esc
        clicked(&TForm2::BitBtn2Click);
        break;
    case ID_Prefs_BitBtn3:
        clicked(&TForm2::BitBtn3Click);
        break;
    case ID_Prefs_Button1:
        clicked(&TForm2::Button1Click);
        break;
    case ID_Prefs_ButtonFileName:
        clicked(&TForm2::ButtonFileNameClick);
        break;
    case ID_Prefs_ComboBoxCOM:
        // This field can be typed into as well as picked from, and both ways end in the same text
        // and the same handler.
        if (code == CBN_EDITCHANGE || code == CBN_SELCHANGE) {
            std::string text = TextOf(control);
            if (code == CBN_SELCHANGE) { // the field shows the new item only afterwards
                const auto index = SendMessageA(control, CB_GETCURSEL, 0, 0);
                const auto items = ItemsOf(control, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT);
                // Without a selection the index is -1, and the text read from the field stays in
                // use.
                if (index >= 0 && static_cast<std::size_t>(index) < items.size()) {
                    text = items[static_cast<std::size_t>(index)];
                }
            }
            Handle([&] {
                m.ComboBoxCOM.Text = text;
                m.ComboBoxCOMChange();
            });
        }
        break;
    case ID_Prefs_CheckBoxOneSync:
        if (code == BN_CLICKED) {
            // The model's value is flipped rather than the control's state read; Render then sets
            // the check mark from the model, so the two cannot drift apart.
            Handle([&] { m.CheckBoxOneSync.Checked = !m.CheckBoxOneSync.Checked; });
        }
        break;
    case ID_Prefs_CheckBoxVersatz:
        if (code == BN_CLICKED) {
            Handle([&] {
                // Flipped first, since the click handler is to see the new state, as with the log
                // box below.
                m.CheckBoxVersatz.Checked = !m.CheckBoxVersatz.Checked;
                m.CheckBoxVersatzClick();
            });
        }
        break;
    case ID_Prefs_CheckBoxLog:
        if (code == BN_CLICKED) {
            Handle([&] {
                m.CheckBoxLog.Checked = !m.CheckBoxLog.Checked;
                m.CheckBoxLogClick();
            });
        }
        break;
    case ID_Prefs_RadioButton1:
        // No state is handed over for the radio buttons: Render reads from the model afterwards
        // which of them are checked.
        clicked(&TForm2::RadioButton1Click);
        break;
    case ID_Prefs_RadioButton2:
        clicked(&TForm2::RadioButton2Click);
        break;
    case ID_Prefs_RadioButton3:
        clicked(&TForm2::RadioButton3Click);
        break;
    case ID_Prefs_RadioButton4:
        clicked(&TForm2::RadioButton4Click);
        break;
    case ID_Prefs_RadioButton5:
        clicked(&TForm2::RadioButton5Click);
        break;
    case ID_Prefs_RadioButton6:
        clicked(&TForm2::RadioButton6Click);
        break;
    case ID_Prefs_ComboBoxVers:
        picked(m.ComboBoxVers, nullptr);
        break;
    case ID_Prefs_ComboBox1:
        picked(m.ComboBox1, &TForm2::ComboBox1Change);
        break;
    case ID_Prefs_ComboBox2:
        picked(m.ComboBox2, &TForm2::ComboBox2Change);
        break;
    case ID_Prefs_ListBox1:
        if (code == LBN_SELCHANGE) {
            Handle([&] {
                // Stored before the click handler, which can then rely on the new index.
                m.ListBox1.ItemIndex = static_cast<int>(SendMessageA(control, LB_GETCURSEL, 0, 0));
                m.ListBox1Click();
            });
        }
        break;
    default:
        break;
    }
}

void WinPrefsDialog::ShowPage(int index) {
    HWND tab = GetDlgItem(wnd_, ID_Prefs_TabbedNotebook1);
    // Setting the selection by message sends no TCN_SELCHANGE, so this does not come back as a
    // choice of the user.
    if (SendMessageA(tab, TCM_GETCURSEL, 0, 0) != index) {
        SendMessageA(tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        const bool front = static_cast<int>(i) == index;
        // A page counts as visible only if the dialog is visible too. While the dialog is hidden,
        // the front page is therefore shown again at each render, which changes nothing.
        if ((IsWindowVisible(pages_[i]) != FALSE) != front) {
            // SW_SHOWNA shows the page without activating it, so the focus stays where it is.
            ShowWindow(pages_[i], front ? SW_SHOWNA : SW_HIDE);
        }
    }
}

void WinPrefsDialog::ShowModal(TForm2& /*form*/) {
    // Brings the controls up to date before the window appears.
    Render();
    // Centred on the main window each time.
    RECT owner{};
    RECT self{};
    GetWindowRect(owner_, &owner);
    GetWindowRect(wnd_, &self);
    // Puts both middles on one point. With an owner from 100 to 900 and a dialog 400 wide, left is
    // (100 + 900 - 400) / 2 = 300, and both centres lie at 500.
    SetWindowPos(wnd_, nullptr, (owner.left + owner.right - (self.right - self.left)) / 2,
                 (owner.top + owner.bottom - (self.bottom - self.top)) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(wnd_, SW_SHOW);
    ::SetForegroundWindow(wnd_);
    // The dialog's own loop: every message of the program goes on (the
    // main window's timers too) until the model has its result.
    MSG msg{};
    while (model_.ModalResult == TModalResult::None) {
        // GetMessageA gives 0 for WM_QUIT and takes it off the queue, so it is posted again. The
        // loop then ends with ModalResult still None.
        if (GetMessageA(&msg, nullptr, 0, 0) <= 0) {
            PostQuitMessage(static_cast<int>(msg.wParam)); // for the program's own loop
            break;
        }
        const bool ownKey = msg.hwnd != nullptr && GetAncestor(msg.hwnd, GA_ROOT) == wnd_;
        // Checked before IsDialogMessageA, which would take the Tab key for moving the focus.
        if (ownKey && msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && GetKeyState(VK_CONTROL) < 0) {
            const int count = static_cast<int>(pages_.size());
            // Going back is a step of count - 1, which keeps the sum from turning negative. With 4
            // pages, back from page 0 gives (0 + 3) % 4 = 3, and forward from 3 gives 0.
            const int step = GetKeyState(VK_SHIFT) < 0 ? count - 1 : 1;
            Handle([&] {
                model_.TabbedNotebook1.PageIndex = (model_.TabbedNotebook1.PageIndex + step) % count;
            });
            continue;
        }
        // A message it takes is already dispatched, so only the others are translated and
        // dispatched here.
        if (IsDialogMessageA(wnd_, &msg) == FALSE) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // Hidden, not destroyed: the window lasts as long as this object.
    ShowWindow(wnd_, SW_HIDE);
}

void WinPrefsDialog::Render() {
    // Stays set up to the last line of this method. An early return in between would leave it set,
    // and Handle would then ignore all further input.
    rendering_ = true;
    controls_->Text(wnd_, model_.Caption);
    ShowPage(model_.TabbedNotebook1.PageIndex);
    for (const auto& ref : GroupBoxes) {
        controls_->Group(Item(ref.Id), model_.*ref.Member);
    }
    for (const auto& ref : Labels) {
        controls_->Label(Item(ref.Id), model_.*ref.Member);
    }
    for (const auto& ref : Buttons) {
        const TButton& button = model_.*ref.Member;
        HWND control = Item(ref.Id);
        controls_->Text(control, button.Caption);
        controls_->Color(control, button.FontColor);
        controls_->State(control, button.Enabled, button.Visible);
        controls_->Hint(control, button.Hint);
    }
    for (const auto& ref : Checks) {
        HWND control = Item(ref.Id);
        // A generic lambda, since check boxes and radio buttons are separate types that share
        // these field names.
        const auto show = [&](const auto& c) {
            controls_->Text(control, c.Caption);
            SendMessageA(control, BM_SETCHECK, c.Checked ? BST_CHECKED : BST_UNCHECKED, 0);
            controls_->State(control, c.Enabled, c.Visible);
            controls_->Hint(control, c.Hint);
        };
        if (ref.Radio) {
            show(model_.*ref.Button);
        } else {
            show(model_.*ref.Box);
        }
    }
    for (const auto& ref : ComboBoxes) {
        const TComboBox& box = model_.*ref.Member;
        HWND control = Item(ref.Id);
        // The items come before the selection, because refilling the box clears it.
        ShowItems(control, box.Items, true);
        // An empty selection reads as -1, and setting -1 clears it.
        if (SendMessageA(control, CB_GETCURSEL, 0, 0) != box.ItemIndex) {
            SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(box.ItemIndex), 0);
        }
        if (box.Editable) {
            // After the selection, because CB_SETCURSEL puts the chosen item's text into the
            // field; the model's own text has the last word.
            controls_->Text(control, box.Text);
        }
        controls_->State(control, box.Enabled, box.Visible);
        controls_->Hint(control, box.Hint);
    }
    HWND list = Item(ID_Prefs_ListBox1);
    ShowItems(list, model_.ListBox1.Items, false);
    if (SendMessageA(list, LB_GETCURSEL, 0, 0) != model_.ListBox1.ItemIndex) {
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(model_.ListBox1.ItemIndex), 0);
    }
    controls_->State(list, model_.ListBox1.Enabled, model_.ListBox1.Visible);
    controls_->Hint(list, model_.ListBox1.Hint);
    for (auto [id, canvas, shown, image] :
         {std::tuple{ID_Prefs_Image1, swatch_.get(), &shownSwatch_, &model_.Image1},
          std::tuple{ID_Prefs_Image2, example_.get(), &shownExample_, &model_.Image2}}) {
        controls_->Hint(Item(id), image->Hint, image->ShowHint);
        // The picture is drawn anew only when its canvas has a version not yet shown.
        if (*shown != canvas->Version()) {
            *shown = canvas->Version();
            InvalidateRect(Item(id), nullptr, FALSE);
        }
    }
    // From here on notifications count as the user's again.
    rendering_ = false;
}

} // namespace tempix
