// The main window TPrec1 and the Info window on Qt: passive views of the models.
#pragma once

#include <QDialog>
#include <QMainWindow>

#include <memory>

#include "gui/QtCanvas.h"
#include "tempix/core/Main.h"

namespace Ui {
class InfoForm;
class MainWindowView;
} // namespace Ui

namespace tempix {

class QtNotifyArea;
class TimerBinding;

// TInfoForm: shown and hidden, never modal; its close box hides it.
class InfoWindow final : public QDialog {
  public:
    InfoWindow(TInfoForm& model, QWidget* parent = nullptr);
    ~InfoWindow() override;
    void Render();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    TInfoForm& model_;
    std::unique_ptr<Ui::InfoForm> ui_;
    bool centred_ = false;
    unsigned requestsSeen_ = 0;
};

// The main window. It renders every control of the model after each event
// that changed something, forwards the user's commands and the tray
// icon's messages to the model, and stands in for the application and the
// desktop's window list.
class MainWindowView final : public QMainWindow, public TMainView, public TApplication, public TWindowList {
  public:
    // withTray: a notification area exists; the tray icon goes there and
    // minimising hides the window. Without it the window minimises as usual.
    MainWindowView(TPrec1& model, bool withTray);
    ~MainWindowView() override;

    // TMainView
    void Changed() override { Render(); }
    // TApplication
    void Restore() override;
    void Minimize() override;
    // TWindowList: the program's own top-level windows; a window's class
    // name is its objectName ("TPrec1", "TInfoForm").
    TWindowHandle FirstWindow() override;
    TWindowHandle NextWindow(TWindowHandle wnd) override;
    std::string ClassName(TWindowHandle wnd) override;
    void SetForegroundWindow(TWindowHandle wnd) override;

    void Render();
    // Runs a command of the user: a menu item by its name.
    void Command(const std::string& itemName);

    QtNotifyArea* NotifyArea() { return area_.get(); }
    InfoWindow& Info() { return *info_; }
    QWidget& Central();
    // Called once the model closed: the application's loop then ends.
    std::function<void()> OnClosed;

  protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void BuildMenus();
    void SetUpFonts();

    TPrec1& model_;
    std::unique_ptr<Ui::MainWindowView> ui_;
    QtCanvas canvas1_;
    QtCanvas canvas2_;
    unsigned shown1_ = ~0U;
    unsigned shown2_ = ~0U;
    std::unique_ptr<QtNotifyArea> area_;
    std::unique_ptr<InfoWindow> info_;
    bool closedReported_ = false;
};

} // namespace tempix
