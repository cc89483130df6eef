// Control states of the windows: what a view renders, decided by the models.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tempix/view/ShowImag.h"

namespace tempix {

class TCanvas;

// A static text.
struct TLabel {
    std::string Caption;
    TColor FontColor = 0;
    bool Bold = false;
    bool Visible = true;
    bool Enabled = true;
    std::string Hint;
    bool ShowHint = true;
};

// A one-line text field.
struct TEdit {
    std::string Text;
    TColor FontColor = 0;
    bool Enabled = true;
    bool Visible = true;
    std::string Hint;
    bool ShowHint = true;
};

// A group box; a disabled one disables what it holds.
struct TGroupBox {
    std::string Caption;
    std::string Hint;
    bool Enabled = true;
    bool Visible = true;
};

struct TCheckBox {
    std::string Caption;
    bool Checked = false;
    bool Enabled = true;
    bool Visible = true;
    std::string Hint;
};

struct TRadioButton {
    std::string Caption;
    bool Checked = false;
    bool Enabled = true;
    bool Visible = true;
    std::string Hint;
};

// A drop-down list with an edit field; ItemIndex -1 is no selection.
struct TComboBox {
    std::vector<std::string> Items;
    int ItemIndex = -1;
    std::string Text;
    bool Enabled = true;
    bool Visible = true;
    std::string Hint;
    bool Editable = false; // the user may type a text that is no item
    int DropDownCount = 8; // lines shown when dropped down
};

struct TListBox {
    std::vector<std::string> Items;
    int ItemIndex = -1;
    bool Enabled = true;
    bool Visible = true;
    std::string Hint;
};

// Keyboard shortcut of a menu item: a key name as the desktop writes it
// ("Ctrl+P", "F1"), empty for none.
struct TMenuItem {
    std::string Name;    // the control's name, e.g. "Settings2"
    std::string Caption; // with its '&' accelerator
    std::string ShortCut;
    bool Default = false; // shown bold, run on a double click of the parent
    bool Enabled = true;
    bool Visible = true;
    std::vector<TMenuItem> Items; // a submenu when not empty
};

struct TMenu {
    std::string Name;
    std::vector<TMenuItem> Items;
};

// A push button. The default one answers Enter, the cancel one Esc.
struct TButton {
    std::string Caption;
    TColor FontColor = 0;
    bool Enabled = true;
    bool Visible = true;
    std::string Hint;
    bool Default = false;
    bool Cancel = false;
};

// Pages of a tabbed notebook; PageIndex is the page in front.
struct TTabbedNotebook {
    std::vector<std::string> Pages;
    int PageIndex = 0;
    std::string Hint;
};

// A picture of the window: its size, its hint and the surface it is drawn on.
struct TImage {
    int Width = 0;
    int Height = 0;
    std::string Hint;
    bool ShowHint = true;
    bool Transparent = false; // cleared pixels show the group box behind
    std::string PictureName;  // a fixed picture the front end loads by name
    TCanvas* Canvas = nullptr;
};

} // namespace tempix
