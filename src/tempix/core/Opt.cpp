// The preferences dialog TForm2: its controls by name, the working copies and the handlers.
#include "tempix/core/Opt.h"

#include "platform/PortMap.h"
#include "platform/Registry.h"
#include "platform/SerialPort.h"
#include "platform/SystemClock.h"
#include "platform/TextFile.h"
#include "tempix/core/Help.h"
#include "tempix/log/StrFkt.h"
#include "tempix/view/Canvas.h"

namespace tempix {

namespace {

// Guards the PortNames[n - 1U] lookups, where a port number of 0 would wrap round to a huge index.
bool IsPortNumber(std::uint8_t comPort) {
    return comPort >= 1 && comPort <= PortNames.size();
}

int IndexOfItem(const std::vector<std::string>& items, const std::string& text) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == text) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Selects an item of a drop-down list by index; an index that is no item
// selects none and leaves the box empty.
void SelectItem(TComboBox& box, int index) {
    if (index >= 0 && index < static_cast<int>(box.Items.size())) {
        box.ItemIndex = index;
        box.Text = box.Items[static_cast<std::size_t>(index)];
    } else {
        box.ItemIndex = -1;
        box.Text.clear();
    }
}

// Fills a picture column by column, each column a line from top down to
// the row before bottom.
void FillColumns(TCanvas& canvas, int x0, int x1, int top, int bottom) {
    // Both end columns are painted. top may be the larger row: DrawExample passes h first, and its
    // bars are drawn upward.
    for (int x = x0; x <= x1; ++x) {
        canvas.MoveTo(x, top);
        canvas.LineTo(x, bottom);
    }
}

} // namespace

TForm2::TForm2(TForm2Services services)
    : sys_(services), ownImage1_(SwatchWidth, SwatchHeight), ownImage2_(ExampleWidth, ExampleHeight) {
    SetUpControls();
}

void TForm2::SetUpControls() {
    Caption = FormCaption;
    TabbedNotebook1.Pages = {"General", "Date-Time-Format", "Colours", "Log Settings"};
    BitBtn1 = {"OK", 0, true, true, "Accept the new preferences", true, false};
    BitBtn2 = {"Cancel", 0, true, true, "Back to the main window", false, true};
    BitBtn3 = {"&Help", 0, true, true, "", false, false};
    SaveDialog1 = {"*.mfs", "Tempix-Textfile(*.mfs)|*.mfs|Textfile(*.txt)|*.txt|all files(*.*)|*.*"};

    GroupBox1.Caption = "Serial COM-Port";
    GroupBox1.Hint =
        "Display the list of the free serial interfaces. Known troubles are displayed in the helpfile.";
    ComboBoxCOM.Editable = true;
    ComboBoxCOM.DropDownCount = 4;
    Label15.Caption = "Make sure that";
    Label16.Caption = "FIFO Buffer";
    Label16.FontColor = Maroon;
    Label17.Caption = "is deaktivated. Press Help.";
    // The FIFO warning stays hidden until ComboBoxCOMChange reveals it.
    for (TLabel* l : {&Label15, &Label16, &Label17}) {
        l->Visible = false;
    }
    GroupBox2.Caption = "Synchronization";
    CheckBoxOneSync.Caption = "Close program after first correct time received";
    CheckBoxOneSync.Hint = "With this option the driver will continue to run as long as a correct time is "
                           "received and updated.";
    CheckBoxVersatz.Caption = "  ";
    Label14.Caption = "Don't synchronize when System time and";
    Label3.Caption = "MFS time differ more then ";
    Label14.Hint = "Feature of security";
    Label3.Hint = "Feature of security";
    // ReadDiff uses the position in this list as the index into DiffItemValues, so the order must
    // match that table. The blank last entry is never preselected, since ShowDiff searches just
    // the six before it.
    ComboBoxVers.Items = {"10 Min", "30 Min", "1 h", "2 h", "6 h", "1 Day", "    "};
    ComboBoxVers.Hint = "Feature of security";
    GroupBox3.Caption = "Signal Check";
    GroupBox3.Hint = "The signal consists of normal fluctuations. If you select the option, \"Normal Check\" "
                     "(recommend), you will accept greater fluctuation of the signal.";
    RadioButton5.Caption = "High Level Check";
    RadioButton6.Caption = "Normal Check(recommend)";
    GroupBox4.Caption = "Messages";
    GroupBox4.Hint =
        "If you run the driver in the active task bar, the main window will appear after the chosen time.";
    Label1.Caption = "Popup a messages after bad receive of";
    RadioButton1.Caption = "2h";
    RadioButton2.Caption = "6h";
    RadioButton3.Caption = "1 day";
    RadioButton4.Caption = "never";

    GroupBox10.Caption = "Time";
    GroupBox10.Hint = "Here you can choose your favorite time format of the main window display ";
    Label9.Caption = "Example :";
    Label7.Caption = "Format :";
    // The position is stored as TimeFormat. The main window relies on odd positions having no
    // seconds when it shows the received time, so these four must keep their places.
    ComboBox1.Items = {"HH:MM:SS", "HH:MM", "HH:MM:SS xx", "HH:MM xx"};
    GroupBox11.Caption = "Date";
    GroupBox11.Hint = "Here you can choose your favorite date format of the main window display";
    Label10.Caption = "Example :";
    Label8.Caption = "Format :";
    // The position is stored as DateFormat. For received dates the main window uses positions 0 to
    // 4 as chosen and puts 1 in place of higher ones.
    ComboBox2.Items = {"DD/MM/JJ",   "DD/MM/JJJJ",    "DD.MM.JJ",      "DD.MM.JJJJ",
                       "JJJJ-MM-DD", "DD MMMMM JJJJ", "MMMMM DD, JJJJ"};
    Label13.Caption = "xx - Symbol for AM/PM use";
    Label13.Hint = "Explanation to the time format";

    GroupBox7.Caption = "Element";
    GroupBox7.Hint = "Here you can select your favourite colours for the main window.";
    // ItemColor and Button1Click map positions 0, 1 and 2 to StateColor, ErrColor and BackColor;
    // the three places must stay in step.
    ListBox1.Items = {"Status Text", "Important Text (Critical Information,Errors)", "Background of Bitmaps"};
    GroupBox8.Caption = "Colour";
    GroupBox8.Hint = "Here you can see the actual colour of the selected item.";
    Image1 = TImage{SwatchWidth, SwatchHeight, "", true, false, "", &ownImage1_};
    Button1.Caption = "Change...";
    GroupBox6.Caption = "Example";
    GroupBox6.Hint = "An example of the chosen colours within the superior box.";
    Label4.Caption = "Normal Text";
    Label5.Caption = "Example for \" Status Text \"";
    Label6.Caption = "Important Text like \" Signalquality : 30% \"";
    GroupBox9.Caption = "Graph";
    Image2 = TImage{ExampleWidth, ExampleHeight, "", true, false, "", &ownImage2_};

    GroupBox5.Hint = "The log mode is a help file to overcome any problems.";
    CheckBoxLog.Caption = "Log the received signals";
    CheckBoxLog.Hint = "Tick the box if you wish to use the logfiles.";
    ButtonFileName.Caption = "Select Filename";
    ButtonFileName.FontColor = Navy;
    DirectoryLab.Caption = "Directory of Logfile :";
    DirectoryLab.Hint = "Shows you the Directory of the Logfile";
    LabelLogName.Bold = true;
    LabelLogName.Hint = DirectoryLab.Hint;
}

// Changes the targets without repainting; the pictures reach the new surfaces with the next
// ShowAll or colour action.
void TForm2::UseCanvases(TCanvas& image1, TCanvas& image2) {
    Image1.Canvas = &image1;
    Image2.Canvas = &image2;
}

void TForm2::Changed() {
    if (View != nullptr) {
        View->Changed();
    }
}

// Runs one modal session on copies, so the caller's settings and colours change only after an OK.
// FormShow fills the controls from the copies, and the handlers and ReadAll write back into them.
// ShowModal has to block until the dialog is finished, because the result is examined right after
// it. With no view attached the session ends at once as cancelled.
void TForm2::EditSettings(TOptRec& settings, TColorSet& colors) {
    WorkOpt = settings;
    // An OK copies Accepted = true out to the caller, so the flag can come back in with the next
    // call and must not count as a new OK.
    WorkOpt.Accepted = false;
    WorkColors = colors;
    ModalResult = TModalResult::None;
    FormShow();
    Visible = true;
    if (View != nullptr) {
        View->ShowModal(*this);
    }
    Visible = false;
    if (ModalResult != TModalResult::Ok) {
        // A view that ended the loop any other way left the dialog unaccepted.
        ModalResult = TModalResult::Cancel;
    }
    if (WorkOpt.Accepted) {
        settings = WorkOpt;
        colors = WorkColors;
    }
}

void TForm2::FormShow() {
    TabbedNotebook1.PageIndex = 0;
    // No button is numbered 0, so this clears all four before ShowPopUp checks one.
    UncheckPopUp(0);
    ShowAll();
    Changed();
}

// Fills the controls from WorkOpt and WorkColors. It is not purely a display step: ShowPort sets
// State to EveryPortInUse when it finds no port. The swatch shows StateColor because list position
// 0 is selected just before.
void TForm2::ShowAll() {
    ShowPort();
    ShowPopUp();
    ShowLog();
    RadioButton6.Checked = WorkOpt.NormCheck;
    RadioButton5.Checked = !WorkOpt.NormCheck;
    CheckBoxOneSync.Checked = WorkOpt.OneSync;
    ShowDiff();
    ListBox1.ItemIndex = 0;
    DrawSwatch(WorkColors.StateColor);
    DrawExample();
    SelectItem(ComboBox1, WorkOpt.TimeFormat);
    ShowTimeExample(WorkOpt.TimeFormat);
    SelectItem(ComboBox2, WorkOpt.DateFormat);
    ShowDateExample(WorkOpt.DateFormat);
}

void TForm2::ShowPort() {
    // An Open State with a port number outside 1..20 cannot name a port.
    const bool open = WorkOpt.State == TPortState::Open && IsPortNumber(WorkOpt.ComPort);
    const std::uint8_t n = ListPorts(open ? WorkOpt.ComPort : 0);
    if (n == 0) {
        // This overrides an Open state as well, which is why the next test looks at State again
        // and not just at open.
        WorkOpt.State = TPortState::EveryPortInUse;
    }
    if (WorkOpt.State == TPortState::Open && open) {
        ComboBoxCOM.Text = PortNames[WorkOpt.ComPort - 1U];
    } else if (*PortStateText(WorkOpt.State) != '\0') {
        ComboBoxCOM.Text = PortStateText(WorkOpt.State);
    } else {
        ComboBoxCOM.Text = InvalidStateText;
    }
    ComboBoxCOM.ItemIndex = IndexOfItem(ComboBoxCOM.Items, ComboBoxCOM.Text);
}

// Lists the usable devices named in the registry; if there are none, COM1 to COM20 are tried one
// by one. Returns the number of entries. current is the port already held open, or 0 for none.
std::uint8_t TForm2::ListPorts(std::uint8_t current) {
    ComboBoxCOM.Items.clear();
    std::uint8_t count = 0;
    const auto found = [&](const std::string& name) {
        ComboBoxCOM.Items.push_back(name);
        // Stops at 255, since one more would wrap the byte to 0, which ShowPort takes to mean that
        // no port was found.
        if (count < 255) {
            ++count;
        }
    };
    Registry& reg = sys_.Store;
    if (reg.OpenKey(SerialCommKey, true)) {
        for (const std::string& value : reg.GetValueNames()) {
            std::string device;
            if (!reg.ReadString(value, device)) {
                continue;
            }
            // The port the driver holds open counts among the ports found
            // without a test-open, which would fail: a PC whose only port
            // the driver holds keeps it through an OK.
            if ((IsPortNumber(current) && device == PortNames[current - 1U]) ||
                sys_.Port.PortExists(device)) {
                found(device);
            }
        }
        reg.CloseKey();
    }
    if (count == 0) {
        for (int n = 1; n <= 20; ++n) {
            const std::string name = "COM" + std::to_string(n);
            if (sys_.Port.PortExists(name)) {
                found(name);
            }
        }
    }
    return count;
}

// Picks a button by range: 200 selects 2h, 400 selects 6h, 1440 selects 1 day, and 0 or 10000
// selects never. An OK then stores the button's own value, so 200 becomes 120.
void TForm2::ShowPopUp() {
    int k = 4;
    if (WorkOpt.AllowPopUp) {
        const std::int32_t m = WorkOpt.MsgPopUp;
        if (m >= 1 && m <= 359) {
            k = 1;
        } else if (m >= 360 && m <= 1439) {
            k = 2;
        } else if (m >= 1440 && m <= 9999) {
            k = 3;
        }
    }
    SetPopUp(k);
}

void TForm2::ShowLog() {
    CheckBoxLog.Checked = WorkOpt.Log.Active;
    UpdateLogControls();
}

// An unlisted Diff appears as "2 h" and is replaced by that item's value when the dialog is left
// with OK.
void TForm2::ShowDiff() {
    CheckBoxVersatz.Checked = WorkOpt.AllowDiff;
    EnableDiffControls();
    int item = 3; // "2 h", also for every value not listed
    for (int i = 0; i < 6; ++i) {
        if (i != 3 && DiffItemValues[static_cast<std::size_t>(i)] == WorkOpt.Diff) {
            item = i;
        }
    }
    SelectItem(ComboBoxVers, item);
}

// Collects the controls whose state waits for OK. Formats, colours and the log file are absent
// because their handlers have already written them into WorkOpt and WorkColors.
void TForm2::ReadAll() {
    ReadPort();
    WorkOpt.NormCheck = RadioButton6.Checked;
    ReadPopUp();
    WorkOpt.OneSync = CheckBoxOneSync.Checked;
    ReadDiff();
}

// Works from the text of the box, not its index. NotOpened stands unless the text equals that of a
// closed state or a port name; the text of PortNames[2] gives Open with ComPort 3. Without a port
// name ComPort keeps its old number.
void TForm2::ReadPort() {
    WorkOpt.State = TPortState::NotOpened;
    for (const TPortState s : ClosedPortStates) {
        if (ComboBoxCOM.Text == PortStateText(s)) {
            WorkOpt.State = s;
        }
    }
    for (std::size_t n = 1; n <= PortNames.size(); ++n) {
        if (ComboBoxCOM.Text == PortNames[n - 1U]) {
            WorkOpt.ComPort = static_cast<std::uint8_t>(n);
            WorkOpt.State = TPortState::Open;
        }
    }
}

// 120, 360 and 1440 each lie in the range ShowPopUp gives to the same button, so a choice survives
// reopening. "never" changes just AllowPopUp and keeps the last time.
void TForm2::ReadPopUp() {
    constexpr std::int32_t minutes[] = {120, 360, 1440};
    const TRadioButton* buttons[] = {&RadioButton1, &RadioButton2, &RadioButton3};
    for (std::size_t i = 0; i < 3; ++i) {
        if (buttons[i]->Checked) {
            WorkOpt.AllowPopUp = true;
            WorkOpt.MsgPopUp = minutes[i];
        }
    }
    if (RadioButton4.Checked) {
        WorkOpt.AllowPopUp = false;
    }
}

void TForm2::ReadDiff() {
    WorkOpt.AllowDiff = CheckBoxVersatz.Checked;
    // An index of -1, meaning no item is selected, takes the default value, as does a position
    // beyond the table.
    const int item = ComboBoxVers.ItemIndex;
    WorkOpt.Diff = item >= 0 && item < static_cast<int>(DiffItemValues.size())
                       ? DiffItemValues[static_cast<std::size_t>(item)]
                       : DiffDefaultItemValue;
}

void TForm2::UncheckPopUp(int k) {
    TRadioButton* buttons[] = {&RadioButton1, &RadioButton2, &RadioButton3, &RadioButton4};
    for (int i = 0; i < 4; ++i) {
        if (i + 1 != k) {
            buttons[i]->Checked = false;
        }
    }
}

// k must be 1 to 4, as it becomes an array index without a test. The other three buttons are
// cleared here by hand.
void TForm2::SetPopUp(int k) {
    TRadioButton* buttons[] = {&RadioButton1, &RadioButton2, &RadioButton3, &RadioButton4};
    buttons[k - 1]->Checked = true;
    UncheckPopUp(k);
}

// Ticking the box does not switch logging on: Log.Active stays false and the label shows
// NotChosenText until ButtonFileNameClick accepts a file. Unticking clears Active at once, so
// ticking again needs a new choice, although FileName still holds the old name.
void TForm2::UpdateLogControls() {
    const bool on = CheckBoxLog.Checked;
    ButtonFileName.Enabled = on;
    LabelLogName.Enabled = on;
    DirectoryLab.Enabled = on;
    if (on) {
        if (WorkOpt.Log.Active) {
            LabelLogName.Caption = WorkOpt.Log.FileName;
            LabelLogName.FontColor = WorkColors.TextColor;
        } else {
            LabelLogName.Caption = NotChosenText;
            LabelLogName.FontColor = WorkColors.ErrColor;
        }
    } else {
        WorkOpt.Log.Active = false;
        LabelLogName.Caption.clear();
    }
}

void TForm2::DrawSwatch(TColor color) {
    TCanvas& c = *Image1.Canvas;
    c.SetPenColor(color);
    FillColumns(c, 0, c.Width() - 1, 0, c.Height() - 1);
}

// Shows the working colours in the sample labels and a small bar graph. The mask keeps the low
// byte of the last column and row: a width of 300 gives w = 299 & 255 = 43, which leaves room for
// just the first three bars.
void TForm2::DrawExample() {
    Label5.FontColor = WorkColors.StateColor;
    Label6.FontColor = WorkColors.ErrColor;
    TCanvas& c = *Image2.Canvas;
    // Both taken in 8 bits, as the picture's size is.
    const int w = (c.Width() - 1) & 0xFF;
    const int h = (c.Height() - 1) & 0xFF;
    c.SetPenColor(WorkColors.BackColor);
    FillColumns(c, 0, w, 0, h);
    struct Bar {
        int Left;
        int Top;
        TColor Color;
    };
    // Rows count from the top, so a smaller Top is a taller bar. The integer division comes first:
    // with h = 50, h / 3 is 16 and the fifth bar's Top is 50 - 32 = 18.
    const Bar bars[] = {
        {22, h - h / 3, RGBColour(180, 70, 0)},       {28, h - h / 5, RGBColour(210, 0, 0)},
        {34, h - h / 2, RGBColour(150, 150, 0)},      {40, 2, RGBColour(10, 200, 0)},
        {46, h - 2 * (h / 3), RGBColour(40, 180, 0)}, {52, h - h / 4, RGBColour(200, 10, 0)},
    };
    for (const Bar& bar : bars) {
        c.SetPenColor(bar.Color);
        // A bar needs the column after it inside the picture.
        if (w > bar.Left + 4) {
            // Starting at h makes the bar grow upward. Bars are four columns wide and start six
            // apart, which leaves two columns of background between them.
            FillColumns(c, bar.Left, bar.Left + 3, h, bar.Top);
        }
    }
}

void TForm2::ShowTimeExample(std::uint8_t format) {
    Label11.Caption = FormatTime(sys_.Clock.GetLocalTime(), format);
}

void TForm2::ShowDateExample(std::uint8_t format) {
    Label12.Caption = FormatDate(sys_.Clock.GetLocalTime(), format);
}

// ReadAll must finish before EditSettings copies WorkOpt out; that copy depends on Accepted, not
// on ModalResult.
void TForm2::BitBtn1Click() {
    ReadAll();
    WorkOpt.Accepted = true;
    ModalResult = TModalResult::Ok;
    Changed();
}

void TForm2::BitBtn2Click() {
    ModalResult = TModalResult::Cancel;
    Changed();
}

// A result already set by OK or Cancel is kept; closing the window any other way counts as Cancel.
void TForm2::FormClose() {
    if (ModalResult == TModalResult::None) {
        ModalResult = TModalResult::Cancel;
    }
    Changed();
}

void TForm2::BitBtn3Click() {
    OpenHelpPage(sys_.Files, sys_.Messages, HelpFile);
}

void TForm2::ComboBoxCOMChange() {
    for (TLabel* l : {&Label15, &Label16, &Label17}) {
        l->Visible = true;
    }
    // Typed text that equals no entry gets -1 and stays in the box, where ReadPort still finds it.
    ComboBoxCOM.ItemIndex = IndexOfItem(ComboBoxCOM.Items, ComboBoxCOM.Text);
    Changed();
}

void TForm2::RadioButton1Click() {
    SetPopUp(1);
    Changed();
}

void TForm2::RadioButton2Click() {
    SetPopUp(2);
    Changed();
}

void TForm2::RadioButton3Click() {
    SetPopUp(3);
    Changed();
}

void TForm2::RadioButton4Click() {
    SetPopUp(4);
    Changed();
}

// The two signal check buttons are switched as a pair by hand. ReadAll reads just RadioButton6, so
// they must stay opposite.
void TForm2::RadioButton5Click() {
    RadioButton5.Checked = true;
    RadioButton6.Checked = false;
    Changed();
}

void TForm2::RadioButton6Click() {
    RadioButton6.Checked = true;
    RadioButton5.Checked = false;
    Changed();
}

void TForm2::CheckBoxVersatzClick() {
    EnableDiffControls();
    Changed();
}

// Affects the controls alone; WorkOpt takes the state of the box in ReadDiff, on OK.
void TForm2::EnableDiffControls() {
    const bool on = CheckBoxVersatz.Checked;
    ComboBoxVers.Enabled = on;
    Label14.Enabled = on;
    Label3.Enabled = on;
}

void TForm2::ComboBox1Change() {
    // Text that matches no item has index -1 and leaves the previous format in force. Without this
    // test the cast would turn -1 into format 255.
    if (ComboBox1.ItemIndex < 0) {
        return;
    }
    const auto format = static_cast<std::uint8_t>(ComboBox1.ItemIndex);
    SelectItem(ComboBox1, format);
    ShowTimeExample(format);
    WorkOpt.TimeFormat = format;
    Changed();
}

// Like the time format, the choice goes into WorkOpt at once, and Cancel discards it with the rest
// of the copy.
void TForm2::ComboBox2Change() {
    if (ComboBox2.ItemIndex < 0) {
        return;
    }
    const auto format = static_cast<std::uint8_t>(ComboBox2.ItemIndex);
    SelectItem(ComboBox2, format);
    ShowDateExample(format);
    WorkOpt.DateFormat = format;
    Changed();
}

// Index 0 and any index outside the list give StateColor, so there is a colour to draw even with
// nothing selected.
TColor TForm2::ItemColor(int index) const {
    switch (index) {
    case 1:
        return WorkColors.ErrColor;
    case 2:
        return WorkColors.BackColor;
    default:
        return WorkColors.StateColor;
    }
}

// A click that leaves nothing selected falls back to position 0, so the swatch and Button1Click
// mean the same colour.
void TForm2::ListBox1Click() {
    if (ListBox1.ItemIndex < 0 || ListBox1.ItemIndex > 2) {
        ListBox1.ItemIndex = 0;
    }
    DrawSwatch(ItemColor(ListBox1.ItemIndex));
    DrawExample();
    Changed();
}

// The colour dialog is handed the item's present colour, and a false result changes nothing. The
// new colour is stored before the redraw because DrawExample paints from WorkColors.
void TForm2::Button1Click() {
    TColor color = ItemColor(ListBox1.ItemIndex);
    if (!sys_.ColorDialog.Execute(color)) {
        return;
    }
    switch (ListBox1.ItemIndex) {
    case 0:
        WorkColors.StateColor = color;
        break;
    case 1:
        WorkColors.ErrColor = color;
        break;
    case 2:
        WorkColors.BackColor = color;
        break;
    default:
        break;
    }
    DrawSwatch(color);
    DrawExample();
    Changed();
}

void TForm2::CheckBoxLogClick() {
    UpdateLogControls();
    Changed();
}

void TForm2::ButtonFileNameClick() {
    std::string name;
    // Leaving the file dialog without a choice keeps the earlier log settings.
    if (!sys_.SaveDialog.Execute(SaveDialog1, name)) {
        return;
    }
    // The test leaves an existing file as it is: its content is replaced
    // only once the dialog is left with OK and the new log starts.
    if (TextCanCreate(name)) {
        WorkOpt.Log.Active = true;
        WorkOpt.Log.FileName = name;
        LabelLogName.Caption = name;
        LabelLogName.FontColor = WorkColors.TextColor;
    } else {
        // The box stays ticked after a failed test, but with Active false an OK leaves logging off
        // until another name is accepted.
        WorkOpt.Log.Active = false;
        LabelLogName.Caption = CouldNotOpenText;
        LabelLogName.FontColor = WorkColors.ErrColor;
    }
    Changed();
}

} // namespace tempix
