// The preferences dialog TForm2: its controls by name, the working copies and the handlers.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tempix/settings/Typen.h"
#include "tempix/view/Controls.h"
#include "tempix/view/RasterCanvas.h"
#include "tempix/view/ShowImag.h"

namespace tempix {

class UserMessageBox;
class Registry;
class SerialPort;
class Shell;
class SystemClock;
class TForm2;

// How the save dialog is set up: its default extension and its filter, in
// the desktop's "text|pattern|text|pattern" form.
struct TSaveDialogRec {
    std::string DefaultExt;
    std::string Filter;
};

// A file save dialog: true with the chosen path, false when cancelled.
class TSaveDialog {
  public:
    virtual ~TSaveDialog() = default;
    virtual bool Execute(const TSaveDialogRec& setup, std::string& fileName) = 0;
};

// A colour choice dialog, preset with color; true with the chosen colour in
// color, false (color unchanged) when cancelled.
class TColorDialog {
  public:
    virtual ~TColorDialog() = default;
    virtual bool Execute(TColor& color) = 0;
};

// The front end of the dialog. ShowModal shows it and runs the user's
// events until the model's ModalResult is set (OK, Cancel, the close box),
// then hides it; the program's timers go on meanwhile. Changed is called
// once after each handler that changed a control or a picture.
class TForm2View {
  public:
    virtual ~TForm2View() = default;
    virtual void ShowModal(TForm2& form) = 0;
    virtual void Changed() {}
};

// The services the dialog uses.
struct TForm2Services {
    SerialPort& Port;   // test-opens for the port list
    Registry& Store;    // the port list key
    Shell& Files;       // the help page
    SystemClock& Clock; // local time of the format examples
    UserMessageBox& Messages;
    TSaveDialog& SaveDialog;
    TColorDialog& ColorDialog;
};

enum class TModalResult : std::uint8_t { None, Ok, Cancel };

// Which controls stand on which page of the notebook, by name.
struct TForm2Page {
    const char* Caption;
    std::array<const char*, 20> Controls; // unused slots are nullptr
};

inline constexpr std::array<TForm2Page, 4> Form2Pages = {{
    {"General", {"GroupBox1",    "ComboBoxCOM",     "Label15",         "Label16",      "Label17",
                 "GroupBox2",    "CheckBoxOneSync", "CheckBoxVersatz", "Label14",      "Label3",
                 "ComboBoxVers", "GroupBox3",       "RadioButton5",    "RadioButton6", "GroupBox4",
                 "Label1",       "RadioButton1",    "RadioButton2",    "RadioButton3", "RadioButton4"}},
    {"Date-Time-Format",
     {"GroupBox10", "Label9", "Label11", "Label7", "ComboBox1", "GroupBox11", "Label10", "Label12", "Label8",
      "ComboBox2", "Label13"}},
    {"Colours",
     {"GroupBox7", "ListBox1", "GroupBox8", "Image1", "Button1", "GroupBox6", "Label4", "Label5", "Label6",
      "GroupBox9", "Image2"}},
    {"Log Settings", {"GroupBox5", "CheckBoxLog", "ButtonFileName", "DirectoryLab", "LabelLogName"}},
}};

// Values of the items of ComboBoxVers, in minutes.
inline constexpr std::array<std::int32_t, 7> DiffItemValues = {10, 30, 60, 120, 360, 1440, 120};
// Diff stored for item 6 ("    ") and for no selection.
inline constexpr std::int32_t DiffDefaultItemValue = 120;

class TForm2 {
  public:
    static constexpr const char* FormCaption = "Skyvane Configuration";
    static constexpr const char* InvalidStateText = "ComRec.State false";
    static constexpr const char* NotChosenText = "Not choosen !!!";
    static constexpr const char* CouldNotOpenText = "Could not open !";
    static constexpr TColor Maroon = RGBColour(128, 0, 0);
    static constexpr TColor Navy = RGBColour(0, 0, 128);
    static constexpr int SwatchWidth = 63;
    static constexpr int SwatchHeight = 15;
    static constexpr int ExampleWidth = 77;
    static constexpr int ExampleHeight = 49;

    explicit TForm2(TForm2Services services);
    TForm2(const TForm2&) = delete;
    TForm2& operator=(const TForm2&) = delete;

    // Shows the dialog modally on copies of the two records; OK writes the
    // edited copies back, anything else leaves them untouched.
    void EditSettings(TOptRec& settings, TColorSet& colors);

    // The pictures on the front end's own surfaces instead of the model's
    // raster canvases; both must outlive the model or be replaced first.
    void UseCanvases(TCanvas& image1, TCanvas& image2);

    // Event handlers.
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    // The window's close box: leaves the dialog like Cancel.
    void FormClose();
    void BitBtn3Click();
    void ComboBoxCOMChange();
    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton3Click();
    void RadioButton4Click();
    void RadioButton5Click();
    void RadioButton6Click();
    void CheckBoxVersatzClick();
    void ComboBox1Change();
    void ComboBox2Change();
    void ListBox1Click();
    void Button1Click();
    void CheckBoxLogClick();
    void ButtonFileNameClick();

    // Inner operations.
    void ShowAll();
    void ShowPort();
    // Fills the port box's list; current is the driver's own port 1..20, or
    // 0 for none. Returns the number of ports found.
    std::uint8_t ListPorts(std::uint8_t current);
    void ShowPopUp();
    void ShowLog();
    void ShowDiff();
    void ReadAll();
    void ReadPort();
    void ReadPopUp();
    void ReadDiff();
    // Clears every pop-up button but the k-th (1..4); 0 clears all four.
    void UncheckPopUp(int k);
    void UpdateLogControls();
    void DrawSwatch(TColor color);
    void DrawExample();
    void ShowTimeExample(std::uint8_t format);
    void ShowDateExample(std::uint8_t format);

    // The working copies.
    TOptRec WorkOpt;
    TColorSet WorkColors;
    // The help page, as the main window knows it.
    std::string HelpFile = DefaultHelpFile;

    std::string Caption;
    bool Visible = false;
    TModalResult ModalResult = TModalResult::None;

    TTabbedNotebook TabbedNotebook1;
    TButton BitBtn1; // OK
    TButton BitBtn2; // Cancel
    TButton BitBtn3; // Help
    TSaveDialogRec SaveDialog1;

    // Page "General".
    TGroupBox GroupBox1; // "Serial COM-Port"
    TComboBox ComboBoxCOM;
    TLabel Label15; // the FIFO warning, hidden until the port box changes
    TLabel Label16;
    TLabel Label17;
    TGroupBox GroupBox2; // "Synchronization"
    TCheckBox CheckBoxOneSync;
    TCheckBox CheckBoxVersatz;
    TLabel Label14;
    TLabel Label3;
    TComboBox ComboBoxVers;
    TGroupBox GroupBox3;       // "Signal Check"
    TRadioButton RadioButton5; // "High Level Check"
    TRadioButton RadioButton6; // "Normal Check(recommend)"
    TGroupBox GroupBox4;       // "Messages"
    TLabel Label1;
    TRadioButton RadioButton1; // "2h"
    TRadioButton RadioButton2; // "6h"
    TRadioButton RadioButton3; // "1 day"
    TRadioButton RadioButton4; // "never"

    // Page "Date-Time-Format".
    TGroupBox GroupBox10; // "Time"
    TLabel Label9;
    TLabel Label11; // the example time
    TLabel Label7;
    TComboBox ComboBox1;
    TGroupBox GroupBox11; // "Date"
    TLabel Label10;
    TLabel Label12; // the example date
    TLabel Label8;
    TComboBox ComboBox2;
    TLabel Label13;

    // Page "Colours".
    TGroupBox GroupBox7; // "Element"
    TListBox ListBox1;
    TGroupBox GroupBox8; // "Colour"
    TImage Image1;       // the swatch, 63 x 15, in a sunken panel
    TButton Button1;     // "Change..."
    TGroupBox GroupBox6; // "Example"
    TLabel Label4;
    TLabel Label5;
    TLabel Label6;
    TGroupBox GroupBox9; // "Graph"
    TImage Image2;       // the example graph, 77 x 49

    // Page "Log Settings".
    TGroupBox GroupBox5;
    TCheckBox CheckBoxLog;
    TButton ButtonFileName;
    TLabel DirectoryLab;
    TLabel LabelLogName;

    TForm2View* View = nullptr;

  private:
    void SetUpControls();
    void Changed();
    void SetPopUp(int k);
    void EnableDiffControls();
    // The colour of a list item; StateColor for no item.
    TColor ItemColor(int index) const;

    TForm2Services sys_;
    TRasterCanvas ownImage1_;
    TRasterCanvas ownImage2_;
};

} // namespace tempix
