// The preferences dialog TForm2 on Qt: a modal, passive view of the model.
#include "gui/PrefsDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include <array>
#include <utility>

#include "gui/Hints.h"
#include "gui/QtDialogs.h"
#include "gui/WidgetState.h"
#include "ui_Form2.h"

namespace tempix {

namespace {

// Ties a control of the form to its record in the model. Render() walks one table for each control
// type: model_.*ref.Member reads the record and findChild() looks the widget up by Name, so Name
// must equal the objectName in the form; a name without a widget is passed over silently.
template <typename T> struct TForm2Ref {
    const char* Name; // the widget's objectName
    T TForm2::*Member;
};

// The declared size has to match the entries, here and in the tables below: too small does not
// compile, too large leaves entries with a null Member that Render() would dereference.
constexpr std::array<TForm2Ref<TGroupBox>, 11> Form2GroupBoxes = {{
    {"GroupBox1", &TForm2::GroupBox1},
    {"GroupBox2", &TForm2::GroupBox2},
    {"GroupBox3", &TForm2::GroupBox3},
    {"GroupBox4", &TForm2::GroupBox4},
    {"GroupBox5", &TForm2::GroupBox5},
    {"GroupBox6", &TForm2::GroupBox6},
    {"GroupBox7", &TForm2::GroupBox7},
    {"GroupBox8", &TForm2::GroupBox8},
    {"GroupBox9", &TForm2::GroupBox9},
    {"GroupBox10", &TForm2::GroupBox10},
    {"GroupBox11", &TForm2::GroupBox11},
}};

constexpr std::array<TForm2Ref<TLabel>, 18> Form2Labels = {{
    {"Label1", &TForm2::Label1},
    {"Label3", &TForm2::Label3},
    {"Label4", &TForm2::Label4},
    {"Label5", &TForm2::Label5},
    {"Label6", &TForm2::Label6},
    {"Label7", &TForm2::Label7},
    {"Label8", &TForm2::Label8},
    {"Label9", &TForm2::Label9},
    {"Label10", &TForm2::Label10},
    {"Label11", &TForm2::Label11},
    {"Label12", &TForm2::Label12},
    {"Label13", &TForm2::Label13},
    {"Label14", &TForm2::Label14},
    {"Label15", &TForm2::Label15},
    {"Label16", &TForm2::Label16},
    {"Label17", &TForm2::Label17},
    {"DirectoryLab", &TForm2::DirectoryLab},
    {"LabelLogName", &TForm2::LabelLogName},
}};

constexpr std::array<TForm2Ref<TButton>, 5> Form2Buttons = {{
    {"BitBtn1", &TForm2::BitBtn1},
    {"BitBtn2", &TForm2::BitBtn2},
    {"BitBtn3", &TForm2::BitBtn3},
    {"Button1", &TForm2::Button1},
    {"ButtonFileName", &TForm2::ButtonFileName},
}};

// An entry here covers the way from model to widget. The way back, from a click to the model, is
// written by hand in Connect(), so a new box needs both.
constexpr std::array<TForm2Ref<TCheckBox>, 3> Form2CheckBoxes = {{
    {"CheckBoxOneSync", &TForm2::CheckBoxOneSync},
    {"CheckBoxVersatz", &TForm2::CheckBoxVersatz},
    {"CheckBoxLog", &TForm2::CheckBoxLog},
}};

constexpr std::array<TForm2Ref<TRadioButton>, 6> Form2RadioButtons = {{
    {"RadioButton1", &TForm2::RadioButton1},
    {"RadioButton2", &TForm2::RadioButton2},
    {"RadioButton3", &TForm2::RadioButton3},
    {"RadioButton4", &TForm2::RadioButton4},
    {"RadioButton5", &TForm2::RadioButton5},
    {"RadioButton6", &TForm2::RadioButton6},
}};

constexpr std::array<TForm2Ref<TComboBox>, 4> Form2ComboBoxes = {{
    {"ComboBoxCOM", &TForm2::ComboBoxCOM},
    {"ComboBoxVers", &TForm2::ComboBoxVers},
    {"ComboBox1", &TForm2::ComboBox1},
    {"ComboBox2", &TForm2::ComboBox2},
}};

QStringList ToQStrings(const std::vector<std::string>& items) {
    QStringList list;
    for (const std::string& item : items) {
        list.push_back(ToQString(item));
    }
    return list;
}

// The hint is passed with showHint true, so a control with an empty hint falls back to that of the
// nearest group around it instead of showing none.
void ShowState(QWidget& widget, bool enabled, bool visible, const std::string& hint) {
    widget.setEnabled(enabled);
    widget.setVisible(visible);
    SetHint(widget, hint, true);
}

// Brings a combo box in line with the model: first the list, then the selection, then any free
// text, since each step can overwrite what the later ones set.
void RenderComboBox(QComboBox& box, const TComboBox& model) {
    const QStringList items = ToQStrings(model.Items);
    QStringList shown;
    for (int i = 0; i < box.count(); ++i) {
        shown.push_back(box.itemText(i));
    }
    // Refilled only when the texts differ, because clear() also drops the current selection and
    // this runs at every Render().
    if (shown != items) {
        box.clear();
        box.addItems(items);
    }
    box.setMaxVisibleItems(model.DropDownCount);
    if (model.Editable) {
        // Selecting an index replaces the edit text with that item's text, so the model's Text is
        // compared and written afterwards. With ItemIndex -1 and Text "COM7" the selection empties
        // the field and setEditText() then puts "COM7" in it.
        box.setCurrentIndex(model.ItemIndex);
        if (box.currentText() != ToQString(model.Text)) {
            box.setEditText(ToQString(model.Text));
        }
    } else {
        box.setCurrentIndex(model.ItemIndex);
    }
    ShowState(box, model.Enabled, model.Visible, model.Hint);
}

// shown is the caller's record of the canvas version last put on the label; the image is converted
// to a pixmap again only after the canvas has moved on from it.
void RenderPicture(QLabel& label, const QtCanvas& canvas, unsigned& shown) {
    if (shown != canvas.Version()) {
        shown = canvas.Version();
        label.setPixmap(QPixmap::fromImage(canvas.Image()));
    }
}

} // namespace

// Builds the form, then attaches itself to the model as its view and hands over the two canvases,
// then connects the signals and renders. setupUi() has to come first, as it creates the widgets
// everything else reaches through ui_.
PrefsDialog::PrefsDialog(TForm2& model, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      model_(model), ui_(std::make_unique<Ui::Form2>()),
      swatch_(TForm2::SwatchWidth, TForm2::SwatchHeight, font()),
      example_(TForm2::ExampleWidth, TForm2::ExampleHeight, font()) {
    ui_->setupUi(this);
    // The main window's window list reports a top-level window's objectName as its class name, so
    // this text is what a search by class name finds.
    setObjectName("TForm2");
    setModal(true);
    setFixedSize(size());
    // Runs to the smaller of the two counts: with four tabs and three page names the fourth tab
    // keeps the title from the form.
    for (int i = 0;
         i < ui_->TabbedNotebook1->count() && i < static_cast<int>(model_.TabbedNotebook1.Pages.size());
         ++i) {
        ui_->TabbedNotebook1->setTabText(
            i, ToQString(model_.TabbedNotebook1.Pages[static_cast<std::size_t>(i)]));
    }
    ui_->BitBtn1->setDefault(model_.BitBtn1.Default);
    ui_->BitBtn1->setAutoDefault(true);
    // Push buttons in a QDialog are auto-default unless told otherwise, and a focused one would
    // then take the Enter key. Switched off here, Enter does not move from BitBtn1 to one of
    // these.
    for (QPushButton* other : {ui_->BitBtn2, ui_->BitBtn3, ui_->Button1, ui_->ButtonFileName}) {
        other->setAutoDefault(false);
    }
    model_.View = this;
    model_.UseCanvases(swatch_, example_);
    Connect();
    Render();
}

PrefsDialog::~PrefsDialog() {
    // Another view may have attached itself to the model since; its pointer must stay.
    if (model_.View == this) {
        model_.View = nullptr;
    }
}

// The path of every connected signal: the handler changes the model, then Render() shows the
// outcome, including changes the model made to other controls. The guard stops echoes: when a
// render clears a filled ComboBoxCOM, currentTextChanged arrives with an empty text, which would
// otherwise be stored as the user's choice.
template <typename F> void PrefsDialog::Handle(F&& handler) {
    if (rendering_) {
        return; // a widget changed by the rendering itself
    }
    handler();
    Render();
}

// Connects each widget to the model. clicked and activated come from the user alone, while
// currentChanged, currentTextChanged and currentRowChanged also fire when Render() sets the widget
// and rely on the guard in Handle(). Where a value goes with the event, it is stored in the model
// before the model's method runs, so that the method sees the new state.
void PrefsDialog::Connect() {
    TForm2& m = model_;
    connect(ui_->BitBtn1, &QPushButton::clicked, this, [this, &m] { Handle([&] { m.BitBtn1Click(); }); });
    connect(ui_->BitBtn2, &QPushButton::clicked, this, [this, &m] { Handle([&] { m.BitBtn2Click(); }); });
    connect(ui_->BitBtn3, &QPushButton::clicked, this, [this, &m] { Handle([&] { m.BitBtn3Click(); }); });
    connect(ui_->TabbedNotebook1, &QTabWidget::currentChanged, this,
            [this, &m](int index) { Handle([&] { m.TabbedNotebook1.PageIndex = index; }); });
    connect(ui_->ComboBoxCOM, &QComboBox::currentTextChanged, this, [this, &m](const QString& text) {
        Handle([&] {
            m.ComboBoxCOM.Text = text.toStdString();
            m.ComboBoxCOMChange();
        });
    });
    connect(ui_->CheckBoxOneSync, &QCheckBox::clicked, this,
            [this, &m](bool checked) { Handle([&] { m.CheckBoxOneSync.Checked = checked; }); });
    connect(ui_->CheckBoxVersatz, &QCheckBox::clicked, this, [this, &m](bool checked) {
        Handle([&] {
            m.CheckBoxVersatz.Checked = checked;
            m.CheckBoxVersatzClick();
        });
    });
    connect(ui_->ComboBoxVers, &QComboBox::activated, this,
            [this, &m](int index) { Handle([&] { m.ComboBoxVers.ItemIndex = index; }); });
    // The radio buttons' checked state is not copied into the model. The model's click method
    // decides it, and the Render() that follows shows the model's Checked values.
    const std::array<std::pair<QRadioButton*, void (TForm2::*)()>, 6> radios = {{
        {ui_->RadioButton1, &TForm2::RadioButton1Click},
        {ui_->RadioButton2, &TForm2::RadioButton2Click},
        {ui_->RadioButton3, &TForm2::RadioButton3Click},
        {ui_->RadioButton4, &TForm2::RadioButton4Click},
        {ui_->RadioButton5, &TForm2::RadioButton5Click},
        {ui_->RadioButton6, &TForm2::RadioButton6Click},
    }};
    for (const auto& [button, click] : radios) {
        // click = click copies the member pointer into the lambda, which outlives the local array;
        // a structured binding cannot be captured by its plain name before C++20.
        connect(button, &QRadioButton::clicked, this,
                [this, &m, click = click] { Handle([&] { (m.*click)(); }); });
    }
    connect(ui_->ComboBox1, &QComboBox::activated, this, [this, &m](int index) {
        Handle([&] {
            m.ComboBox1.ItemIndex = index;
            m.ComboBox1Change();
        });
    });
    connect(ui_->ComboBox2, &QComboBox::activated, this, [this, &m](int index) {
        Handle([&] {
            m.ComboBox2.ItemIndex = index;
            m.ComboBox2Change();
        });
    });
    connect(ui_->ListBox1, &QListWidget::currentRowChanged, this, [this, &m](int row) {
        Handle([&] {
            m.ListBox1.ItemIndex = row;
            m.ListBox1Click();
        });
    });
    connect(ui_->Button1, &QPushButton::clicked, this, [this, &m] { Handle([&] { m.Button1Click(); }); });
    connect(ui_->CheckBoxLog, &QCheckBox::clicked, this, [this, &m](bool checked) {
        Handle([&] {
            m.CheckBoxLog.Checked = checked;
            m.CheckBoxLogClick();
        });
    });
    connect(ui_->ButtonFileName, &QPushButton::clicked, this,
            [this, &m] { Handle([&] { m.ButtonFileNameClick(); }); });
}

// Blocks in exec() until done() or a close ends the dialog's own event loop. The return value of
// exec() is dropped, because the outcome is held in the model's ModalResult.
void PrefsDialog::ShowModal(TForm2& form) {
    (void)form; // the dialog shows the model it was made for
    Render();
    // Centred on the main window each time: a position kept from the last
    // use would be the client area's, and the window manager's frame would
    // push it down by its title bar at every other opening.
    if (const QWidget* owner = parentWidget()) {
        // Both rectangles leave out the window frame, so they match. A 400 by 300 dialog over an
        // owner centred at (500, 400) gets its top left corner at (301, 251).
        QRect place(QPoint(), size());
        place.moveCenter(owner->geometry().center());
        setGeometry(place);
    }
    exec();
    // A loop ended from outside (the program quitting) leaves the model's
    // result unset, which the model takes as Cancel.
}

// Writes the whole model state into the widgets and then acts on the model's result. rendering_
// stays set while widgets are written, so an early return added in between would leave Handle()
// ignoring the user from then on.
void PrefsDialog::Render() {
    rendering_ = true;
    setWindowTitle(ToQString(model_.Caption));
    if (ui_->TabbedNotebook1->currentIndex() != model_.TabbedNotebook1.PageIndex) {
        ui_->TabbedNotebook1->setCurrentIndex(model_.TabbedNotebook1.PageIndex);
    }
    for (const auto& ref : Form2GroupBoxes) {
        const TGroupBox& box = model_.*ref.Member;
        if (auto* widget = findChild<QGroupBox*>(ref.Name)) {
            if (widget->title() != ToQString(box.Caption)) {
                widget->setTitle(ToQString(box.Caption));
            }
            ShowState(*widget, box.Enabled, box.Visible, box.Hint);
        }
    }
    for (const auto& ref : Form2Labels) {
        const TLabel& label = model_.*ref.Member;
        if (auto* widget = findChild<QLabel*>(ref.Name)) {
            ShowLabel(*widget, label);
        }
    }
    for (const auto& ref : Form2Buttons) {
        const TButton& button = model_.*ref.Member;
        if (auto* widget = findChild<QPushButton*>(ref.Name)) {
            if (widget->text() != ToQString(button.Caption)) {
                widget->setText(ToQString(button.Caption));
            }
            SetColor(*widget, QPalette::ButtonText, button.FontColor, button.Enabled);
            ShowState(*widget, button.Enabled, button.Visible, button.Hint);
        }
    }
    for (const auto& ref : Form2CheckBoxes) {
        const TCheckBox& box = model_.*ref.Member;
        if (auto* widget = findChild<QCheckBox*>(ref.Name)) {
            widget->setText(ToQString(box.Caption));
            widget->setChecked(box.Checked);
            ShowState(*widget, box.Enabled, box.Visible, box.Hint);
        }
    }
    for (const auto& ref : Form2RadioButtons) {
        const TRadioButton& button = model_.*ref.Member;
        if (auto* widget = findChild<QRadioButton*>(ref.Name)) {
            widget->setText(ToQString(button.Caption));
            // Qt ignores setChecked(false) on the checked button of an exclusive group. When the
            // model moves from RadioButton1 to RadioButton2 and both share a parent, the first
            // call changes nothing and checking RadioButton2 then clears RadioButton1.
            widget->setChecked(button.Checked);
            ShowState(*widget, button.Enabled, button.Visible, button.Hint);
        }
    }
    for (const auto& ref : Form2ComboBoxes) {
        if (auto* widget = findChild<QComboBox*>(ref.Name)) {
            RenderComboBox(*widget, model_.*ref.Member);
        }
    }
    const QStringList items = ToQStrings(model_.ListBox1.Items);
    if (ui_->ListBox1->count() != items.size()) {
        ui_->ListBox1->clear();
        ui_->ListBox1->addItems(items);
    }
    // Comes after the refill, since clear() loses the current row.
    ui_->ListBox1->setCurrentRow(model_.ListBox1.ItemIndex);
    ShowState(*ui_->ListBox1, model_.ListBox1.Enabled, model_.ListBox1.Visible, model_.ListBox1.Hint);
    RenderPicture(*ui_->Image1, swatch_, shownSwatch_);
    RenderPicture(*ui_->Image2, example_, shownExample_);
    // The pictures pass on their own ShowHint: when it is false, not even the group's hint
    // appears.
    SetHint(*ui_->Image1, model_.Image1.Hint, model_.Image1.ShowHint);
    SetHint(*ui_->Image2, model_.Image2.Hint, model_.Image2.ShowHint);
    rendering_ = false;
    // Looked at last, so the widgets already show the final state when done() ends the loop of
    // exec(). While the result stays set, each further Render() calls done() again.
    switch (model_.ModalResult) {
    case TModalResult::Ok:
        done(QDialog::Accepted);
        break;
    case TModalResult::Cancel:
        done(QDialog::Rejected);
        break;
    case TModalResult::None:
        break;
    }
}

// The title bar's close box. FormClose() lets the model settle its result and Render() acts on it;
// a result that is already set is kept. QDialog's own closeEvent is not called, as it would go
// through reject() and so through BitBtn2Click().
void PrefsDialog::closeEvent(QCloseEvent* event) {
    if (model_.ModalResult == TModalResult::None) {
        model_.FormClose();
        Render();
    }
    event->accept();
}

void PrefsDialog::reject() {
    if (model_.ModalResult == TModalResult::None) {
        model_.BitBtn2Click(); // Esc is the Cancel button
    }
    // Ends the dialog through done() if the model has set a result; the base call after it closes
    // the dialog even if the result is still None.
    Render();
    QDialog::reject();
}

} // namespace tempix
