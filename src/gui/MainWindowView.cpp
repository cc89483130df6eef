// The main window TPrec1 and the Info window on Qt: passive views of the models.
#include "gui/MainWindowView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

#include "gui/Controls.h"
#include "gui/Hints.h"
#include "gui/Menus.h"
#include "gui/Pictures.h"
#include "gui/QtDialogs.h"
#include "gui/QtNotifyArea.h"
#include "gui/WidgetState.h"
#include "ui_InfoForm.h"
#include "ui_MainWindowView.h"

namespace tempix {

namespace {

// The font of the pictures' scale texts.
QFont PictureFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    return font;
}

// A text that a word-wrapping label breaks only at its spaces: a word
// joiner between any two other characters takes away the breaks that Qt
// would also make after "/" or "-" (an address would break after
// "licenses/").
std::string WrappedAtSpaces(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        const bool inWord = text[i] != ' ' && i + 1 < text.size() && text[i + 1] != ' ';
        // Only between whole UTF-8 characters: not before a continuation byte.
        if (inWord && (static_cast<unsigned char>(text[i + 1]) & 0xC0U) != 0x80U) {
            out += "\u2060";
        }
    }
    return out;
}

void Centre(QWidget& window) {
    if (const QScreen* screen = window.screen()) {
        const QRect area = screen->availableGeometry();
        const QSize size = window.frameGeometry().size();
        window.move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
}

} // namespace

InfoWindow::InfoWindow(TInfoForm& model, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      model_(model), ui_(std::make_unique<Ui::InfoForm>()) {
    ui_->setupUi(this);
    setObjectName("TInfoForm");
    setModal(false);
    setFixedSize(TInfoForm::ClientWidth, TInfoForm::ClientHeight);
    Render();
}

InfoWindow::~InfoWindow() = default;

void InfoWindow::Render() {
    setWindowTitle(ToQString(model_.Caption));
    ui_->Bevel1->setTitle(ToQString(model_.Bevel1.Caption));
    SetHint(*ui_->Bevel1, model_.Bevel1.Hint, true);
    for (auto [label, control] :
         {std::pair{ui_->Label1, &model_.Label1}, std::pair{ui_->Label2, &model_.Label2},
          std::pair{ui_->Label3, &model_.Label3}}) {
        SetText(*label, label == ui_->Label3 ? WrappedAtSpaces(control->Caption) : control->Caption);
        SetBold(*label, control->Bold);
        SetColor(*label, QPalette::WindowText, control->FontColor, control->Enabled);
        SetHint(*label, control->Hint, control->ShowHint);
    }
    if (ui_->Image1->pixmap().isNull()) {
        ui_->Image1->setPixmap(PicturePixmap(model_.Image1Name, ui_->Image1->size()));
    }
    SetHint(*ui_->Image1, model_.Image1Hint, true);
    if (model_.Visible) {
        if (!isVisible()) {
            if (!centred_) {
                adjustSize();
                Centre(*this);
                centred_ = true;
            }
            show();
        }
        // Only a request (F2, a menu) brings it to the front: a render at
        // every poll must leave the focus where the user put it.
        if (requestsSeen_ != model_.ShowRequests) {
            raise();
            activateWindow();
        }
    } else if (isVisible()) {
        hide();
    }
    requestsSeen_ = model_.ShowRequests;
}

void InfoWindow::closeEvent(QCloseEvent* event) {
    model_.FormClose();
    event->accept();
}

MainWindowView::MainWindowView(TPrec1& model, bool withTray)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint),
      model_(model), ui_(std::make_unique<Ui::MainWindowView>()),
      canvas1_(model.Image1.Width, model.Image1.Height, PictureFont()),
      canvas2_(model.Image2.Width, model.Image2.Height, PictureFont()) {
    ui_->setupUi(this);
    setObjectName(TPrec1::WindowClassName);
    SetUpFonts();
    // The area below the menu bar has the model's size and the window
    // cannot be resized.
    ui_->centralwidget->setFixedSize(TPrec1::ClientWidth, TPrec1::ClientHeight);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setWindowIcon(PictureIcon(model_.ApplicationIcon.Name));
    SetHint(*ui_->centralwidget, "", true);
    // A disabled group box looks disabled, with a caption that still reads.
    for (QGroupBox* box : ui_->centralwidget->findChildren<QGroupBox*>()) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(112, 112, 112));
        box->setPalette(palette);
    }

    // The pictures' default background is the colour the quality-history
    // group box shows, taken before the model's start-up uses it. It is
    // read from the box as the style draws it: a style may fill a group
    // box's inside with a shade of its own (Fusion: 236 grey on a 239
    // palette), which the palette does not tell.
    QImage recQual(ui_->RecQual->size(), QImage::Format_RGB32);
    recQual.fill(ui_->RecQual->palette().color(ui_->RecQual->backgroundRole()));
    ui_->RecQual->render(&recQual, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    const QColor inside = recQual.pixelColor(recQual.rect().center());
    model_.RecQualBackground =
        RGBColour(static_cast<std::uint8_t>(inside.red()), static_cast<std::uint8_t>(inside.green()),
                  static_cast<std::uint8_t>(inside.blue()));

    info_ = std::make_unique<InfoWindow>(model_.InfoForm);
    info_->setWindowIcon(windowIcon());
    if (withTray) {
        area_ = std::make_unique<QtNotifyArea>(*this, PictureIcon(model_.ApplicationIcon.Name),
                                               [this](const std::string& name) { Command(name); });
        area_->AfterMessage = [this] { Render(); };
        model_.NotifyArea = area_.get();
    }
    model_.View = this;
    model_.App = this;
    model_.Windows = this;
    model_.UseCanvases(canvas1_, canvas2_);
    BuildMenus();
    Render();
}

MainWindowView::~MainWindowView() {
    // The tray icon lives in this window's notification area: it goes first.
    if (area_ && model_.NotifyArea == area_.get()) {
        model_.TrayIcon1.reset();
        model_.NotifyArea = nullptr;
    }
    if (model_.View == this) {
        model_.View = nullptr;
        model_.App = nullptr;
        model_.Windows = nullptr;
    }
}

QWidget& MainWindowView::Central() {
    return *ui_->centralwidget;
}

void MainWindowView::SetUpFonts() {
    // Label2 draws the pulse as a bit picture: every character one width.
    QFont fixed(QString::fromLatin1(TPrec1::Label2FontName));
    fixed.setFamilies({QString::fromLatin1(TPrec1::Label2FontName), QStringLiteral("DejaVu Sans Mono")});
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    fixed.setPixelSize(font().pixelSize() > 0 ? font().pixelSize() + 1 : 12);
    ui_->Label2->setFont(fixed);
    for (QLabel* title : {ui_->Label12, ui_->Label10}) {
        QFont big = title->font();
        big.setPixelSize(16);
        title->setFont(big);
    }
}

void MainWindowView::BuildMenus() {
    FillMenuBar(*menuBar(), model_.MainMenu1, [this](const std::string& name) { Command(name); });
}

void MainWindowView::Command(const std::string& itemName) {
    model_.MenuItemClick(itemName);
    Render();
}

void MainWindowView::Render() {
    if (!model_.Caption.empty() && windowTitle() != ToQString(model_.Caption)) {
        setWindowTitle(ToQString(model_.Caption));
    }
    for (const auto& ref : GroupBoxes) {
        const TGroupBox& box = model_.*ref.Member;
        auto* widget = findChild<QGroupBox*>(ref.Name);
        if (widget == nullptr) {
            continue;
        }
        if (widget->title() != ToQString(box.Caption)) {
            widget->setTitle(ToQString(box.Caption));
        }
        widget->setEnabled(box.Enabled);
        widget->setVisible(box.Visible);
        SetHint(*widget, box.Hint, true);
    }
    for (const auto& ref : Edits) {
        const TEdit& edit = model_.*ref.Member;
        auto* widget = findChild<QLineEdit*>(ref.Name);
        if (widget == nullptr) {
            continue;
        }
        if (widget->text() != ToQString(edit.Text)) {
            widget->setText(ToQString(edit.Text));
            widget->setCursorPosition(0);
        }
        SetColor(*widget, QPalette::Text, edit.FontColor, edit.Enabled);
        widget->setEnabled(edit.Enabled);
        widget->setVisible(edit.Visible);
        SetHint(*widget, edit.Hint, edit.ShowHint);
    }
    for (const auto& ref : Labels) {
        const TLabel& label = model_.*ref.Member;
        auto* widget = findChild<QLabel*>(ref.Name);
        if (widget == nullptr) {
            continue;
        }
        ShowLabel(*widget, label);
    }
    for (const auto& ref : Images) {
        const TImage& image = model_.*ref.Member;
        auto* widget = findChild<QLabel*>(ref.Name);
        if (widget == nullptr) {
            continue;
        }
        SetHint(*widget, image.Hint, image.ShowHint);
        if (image.Canvas == &canvas1_ || image.Canvas == &canvas2_) {
            auto& canvas = static_cast<QtCanvas&>(*image.Canvas);
            unsigned& shown = image.Canvas == &canvas1_ ? shown1_ : shown2_;
            if (shown != canvas.Version()) {
                shown = canvas.Version();
                widget->setPixmap(QPixmap::fromImage(canvas.Image()));
            }
        } else if (!image.PictureName.empty() && widget->pixmap().isNull()) {
            widget->setPixmap(PicturePixmap(image.PictureName, widget->size()));
        }
    }
    // A window that ends itself (a cancelled replay choice) takes no input.
    ui_->centralwidget->setEnabled(model_.Enabled);
    menuBar()->setEnabled(model_.Enabled);
    info_->Render();
    if (model_.Closed() && !closedReported_) {
        closedReported_ = true;
        info_->hide();
        // Leave the event that closed the model first.
        QTimer::singleShot(0, this, [this] {
            hide();
            if (OnClosed) {
                OnClosed();
            }
        });
    }
}

void MainWindowView::Restore() {
    const bool wasAway = isMinimized() || !isVisible();
    showNormal();
    raise();
    activateWindow();
    if (wasAway && area_) {
        area_->ApplicationRestored();
    }
}

void MainWindowView::Minimize() {
    showMinimized();
}

TWindowHandle MainWindowView::FirstWindow() {
    return QApplication::topLevelWidgets().isEmpty() ? 0 : 1;
}

TWindowHandle MainWindowView::NextWindow(TWindowHandle wnd) {
    return wnd < static_cast<TWindowHandle>(QApplication::topLevelWidgets().size()) ? wnd + 1 : 0;
}

std::string MainWindowView::ClassName(TWindowHandle wnd) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    if (wnd == 0 || wnd > static_cast<TWindowHandle>(windows.size())) {
        return {};
    }
    return windows.at(static_cast<qsizetype>(wnd - 1))->objectName().left(256).toStdString();
}

void MainWindowView::SetForegroundWindow(TWindowHandle wnd) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    if (wnd >= 1 && wnd <= static_cast<TWindowHandle>(windows.size())) {
        QWidget* w = windows.at(static_cast<qsizetype>(wnd - 1));
        w->raise();
        w->activateWindow();
    }
}

void MainWindowView::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && area_) {
        // Only the tray icon stays; hiding inside the state change would
        // fight the window manager, so it comes right after.
        QTimer::singleShot(0, this, [this] {
            if (isMinimized()) {
                area_->ApplicationMinimized();
                Render();
            }
        });
    }
}

void MainWindowView::closeEvent(QCloseEvent* event) {
    model_.Close();
    Render();
    event->accept();
}

void MainWindowView::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    model_.FormShow();
}

} // namespace tempix
