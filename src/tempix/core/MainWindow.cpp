// The main window as a window: its controls' fixed texts, menus, commands, help, tray click and timers.
#include "tempix/core/Main.h"

#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "tempix/core/Help.h"

namespace tempix {

namespace {

// The name ties an item to its handler: MenuItemClick looks it up, so a rename must be made in its
// table too.
TMenuItem Item(const char* name, const char* caption, const char* shortCut = "", bool isDefault = false) {
    TMenuItem item;
    item.Name = name;
    item.Caption = caption;
    item.ShortCut = shortCut;
    item.Default = isDefault;
    return item;
}

// Sets both fields, so leaving out the hint clears one set earlier.
void Fixed(TLabel& label, const char* caption, const char* hint = "") {
    label.Caption = caption;
    label.Hint = hint;
}

void Group(TGroupBox& box, const char* caption, const char* hint, bool enabled = true) {
    box.Caption = caption;
    box.Hint = hint;
    box.Enabled = enabled;
}

constexpr const char* TimingStateHint = "This state is a illustration of the signal timing.";
constexpr const char* ImpulseHint =
    "Every second the transmitter send's a impulse. This impulse is illustrated here.";
constexpr const char* AverageHint = "Average Value of the Signal Quality History ";
constexpr const char* ErrorsHint =
    "The errors are calculated based on validity of information taken from the Parity bits. ";
constexpr const char* ValuesHint = "Your Computer discern from SystemTime and Local Time. ";

} // namespace

// Must run before ResetGraphs, which reads the image sizes set here. Labels given an empty caption
// are filled later by the status display.
void TPrec1::SetUpControls() {
    // The groups of values show values that cannot be edited.
    Group(GroupBox2, "System Values",
          (std::string(ValuesHint) + "The SystemTime is the one, with which Your Computer works internal.")
              .c_str(),
          false);
    // The joined string is a temporary that dies at the end of this statement, so the hint has to
    // be copied, not kept as a pointer.
    Group(GroupBox4, "Local Values",
          (std::string(ValuesHint) + "The LocalTime depends on the TimeZone you had choosen.").c_str(),
          false);
    Group(GroupBox7, "Received Values",
          "This displays the last correct received time. If the field is free, you have not yet received a "
          "corrected time. (BST = British Summer Time; UTC = Standard Time).",
          false);
    Group(StateBox, "",
          "This displays the serial interface of which the Orvik Skyvane is connected to."
          "The application mode has 2 possibilities : + Permanently Active           + Close after first "
          "synchronisation");
    Group(GroupBox3, "Usefull Hints",
          "This box gives you the actual information received and any problems occurred.");
    Group(RecQual, "Signal Quality History", "Gives you a receive quality overview of the last hour.");
    Group(
        GroupBox5, "Signal Timing",
        "This represents the actual timing of the received Data. The Signal Timing is a precise measure"
        "of the signals strength. The Orvik Skyvane has to be placed, so that the Signal Timing scale is at "
        "maximum level.");
    Group(GroupBox1, "", "");

    Edit3.Text = "(UTC) Greenwich Mean Time (GMT)";
    Edit9.Hint = "Shows the Summer-Winter-Time. BST= British Summer Time  UTC= Standart Time";
    Edit9.ShowHint = false;

    Fixed(Label6, "Last received Time :",
          "Shows you the last correct time. If the field is free, you didn't received a correct time yet.");
    Label6.Bold = true;
    Fixed(Label7, "Serial Port :");
    Label11.Bold = true;
    Fixed(Label8, "Application Mode :");
    for (TLabel* line : {&ILab1, &ILab2, &ILab3}) {
        line->Bold = true;
    }
    Fixed(Label20, "Signal Timing State :", TimingStateHint);
    Fixed(Label21, "", TimingStateHint);
    Fixed(Label3, "Last Impulse :", ImpulseHint);
    Fixed(Label2, "", ImpulseHint);
    Fixed(Label1, "Last Impulse Length :", ImpulseHint);
    Fixed(Label4, "", ImpulseHint);
    Fixed(Label16, "Average Quality :", AverageHint);
    Fixed(Label17, "", AverageHint);
    Fixed(Label14, "Signal Errors during last minute :", ErrorsHint);
    Fixed(Label15, "", ErrorsHint);

    Fixed(Label5, MainTexts.Label5);
    for (TLabel* title : {&Label5, &Label12, &Label10, &Label19}) {
        title->Bold = true;
    }

    // The first two images draw on surfaces owned by this object until UseCanvases replaces them.
    // The pointers refer to members, so a memberwise copy of the window would still draw on the
    // surfaces of the first.
    Image1 = TImage{341, 111, "", true, true, "", &ownImage1_};
    Image2 = TImage{205, 45, "", true, true, "", &ownImage2_};
    Image3 = TImage{0, 0, "Orvik", true, false, "orvik", nullptr};
}

void TPrec1::SetUpMenus() {
    MainMenu1.Name = "MainMenu1";
    // Submenus are filled before the list below is built, because the braces copy them; an item
    // added to program or help afterwards would not appear.
    TMenuItem program = Item("Settings1", "&Program");
    program.Items.push_back(Item("CloseApplication1", "&Close Application", "", true));
    TMenuItem help = Item("Help1", "&Help", "Ctrl+H");
    help.Items.push_back(Item("Info2", "&HTML", "F1"));
    help.Items.push_back(Item("Info3", "&Info", "F2"));
    MainMenu1.Items = {program, Item("Settings2", "&Preferences", "Ctrl+P"), help};

    PopupMenu1.Name = "PopupMenu1";
    PopupMenu1.Items = {Item("Info1", "&Info"), Item("OpenWindow1", "Open &Window", "", true),
                        Item("CloseApplication2", "Close &Application")};
}

// Finds the handler by exact item name and returns false for a name without one, such as the
// submenu headings Settings1 and Help1.
bool TPrec1::MenuItemClick(const std::string& itemName) {
    struct Command {
        const char* Name;
        void (TPrec1::*Handler)();
    };
    static constexpr Command commands[] = {
        {"CloseApplication1", &TPrec1::CloseApplication1Click},
        {"Settings2", &TPrec1::Settings2Click},
        {"Info2", &TPrec1::Info2Click},
        {"Info3", &TPrec1::Info3Click},
        {"Info1", &TPrec1::Info1Click},
        {"OpenWindow1", &TPrec1::OpenWindow1Click},
        {"CloseApplication2", &TPrec1::CloseApplication2Click},
    };
    for (const Command& command : commands) {
        if (itemName == command.Name) {
            (this->*command.Handler)();
            return true;
        }
    }
    return false;
}

// Before creation the pointers are just exchanged. The canvases are not owned here and must
// outlive their use.
void TPrec1::UseCanvases(TCanvas& image1, TCanvas& image2) {
    Image1.Canvas = &image1;
    Image2.Canvas = &image2;
    if (created_) {
        // New surfaces hold nothing yet: everything shown so far again.
        ResetGraphs();
        // Set after ResetGraphs, which clears the bar and cell flags. ShownLevel, not Level,
        // repeats what the old surface showed.
        display_.HistoryBars = true;
        display_.TimingCells = true;
        display_.TimingLevel = Decoder.Pulse.ShownLevel;
        Changed();
    }
}

// Rendering comes first so that the view finds finished texts and pictures. Without a view the
// requests stay in display_ for a later call.
void TPrec1::Changed() {
    if (View != nullptr) {
        Render();
        View->Changed();
    }
}

// Lets callers use Restore without a null test: noApp_ takes the call when no application is
// attached.
TApplication& TPrec1::Application() {
    return App != nullptr ? *App : noApp_;
}

// Puts the check mismatch ahead of the log problems and leaves both sources as they are, so asking
// again gives the same list.
std::vector<std::string> TPrec1::StartNotices() const {
    std::vector<std::string> notices;
    if (StoredCheckMismatch) {
        notices.emplace_back(CheckMismatchNotice);
    }
    notices.insert(notices.end(), LogProblems.begin(), LogProblems.end());
    return notices;
}

// Keeps the handle of the first window with our class name for TrayIcon1Click. MainWnd stays 0
// when there is no window list or no match.
void TPrec1::FormShow() {
    MainWnd = 0;
    if (Windows == nullptr) {
        return;
    }
    for (TWindowHandle wnd = Windows->FirstWindow(); wnd != 0; wnd = Windows->NextWindow(wnd)) {
        if (Windows->ClassName(wnd) == WindowClassName) {
            MainWnd = wnd;
            break;
        }
    }
}

void TPrec1::SecTimerTimer() {
    Poll();
    Changed();
}

void TPrec1::CloseTimerTimer() {
    Close();
}

// Both close commands and the close timer end here; once closed_ is set, further calls do nothing.
void TPrec1::Close() {
    if (!closed_) {
        FormClose();
        Changed();
    }
}

void TPrec1::SystimerTimer() {
    // Ten times a second, but the texts change at most once a second.
    if (ShowSystemTime()) {
        Changed();
    }
}

void TPrec1::TipTimerTimer() {
    // The old level has to be saved before it is overwritten, or ShowHints would get two equal
    // levels.
    Tips.PrevLevel = Tips.Level;
    Tips.Level = Decoder.Pulse.Level;
    Tips.LastQuality = QualityAt(History, 1);
    ShowHints(Tips, HintMemory, ILab1, ILab2, ILab3, F1Lab, PressLab, Colors);
    Changed();
}

// Restores the window once the tick count has passed the limit. With MsgPopUp 120 and a count of
// 0, 121 ticks raise the count to 121; the 122nd restores the window and sets it back to 0. While
// AllowPopUp is off the count stands still.
void TPrec1::MsgTimerTimer() {
    if (!ComRec.AllowPopUp) {
        return;
    }
    if (ComRec.PopUpCount > ComRec.MsgPopUp) {
        Application().Restore();
        ComRec.PopUpCount = 0;
    } else {
        ++ComRec.PopUpCount;
    }
}

void TPrec1::CloseApplication1Click() {
    Close();
}

void TPrec1::CloseApplication2Click() {
    Close();
}

// EditPreferences may be unbound, and the command then just repaints. After a dialog the repaint
// brings in whatever the settings changed.
void TPrec1::Settings2Click() {
    if (EditPreferences) {
        EditPreferences();
    }
    Changed();
}

void TPrec1::Info2Click() {
    OpenHelpPage(sys_.Files, sys_.Messages, HelpFile);
}

void TPrec1::Info3Click() {
    InfoForm.Show();
    Changed();
}

void TPrec1::Info1Click() {
    Info3Click();
}

void TPrec1::OpenWindow1Click() {
    Application().Restore();
}

// Restores first, then asks for the foreground, which is skipped if FormShow found no window.
void TPrec1::TrayIcon1Click() {
    Application().Restore();
    if (MainWnd > 0 && Windows != nullptr) {
        Windows->SetForegroundWindow(MainWnd);
    }
}

} // namespace tempix
