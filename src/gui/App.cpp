// The tempix program: command line, single instance, the windows and the message loop.
#include "gui/App.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "gui/Hints.h"
#include "gui/MainWindowView.h"
#include "gui/PrefsDialog.h"
#include "gui/QtChoiceDialogs.h"
#include "gui/QtDialogs.h"
#include "gui/TimerBinding.h"
#include "host/Host.h"
#include "host/MainTimers.h"
#include "host/Options.h"
#include "platform/DeviceMapRegistry.h"
#include "platform/Dialogs.h"
#include "platform/InstanceLock.h"
#include "platform/ProcessSignals.h"
#include "tempix/core/Main.h"
#include "tempix/core/MainPrefs.h"
#include "tempix/core/Opt.h"
#include "tempix/settings/OptChange.h"

namespace tempix {

namespace {

// A display to show windows on; without one, messages go to the console.
bool HaveDisplay() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

// A message box that shows on the screen and, for logs and services, on
// standard error too.
class BothMessageBox final : public UserMessageBox {
  public:
    explicit BothMessageBox(UserMessageBox& screen) : screen_(screen) {}
    void Show(const std::string& text, const std::string& caption, MessageIcon icon) override {
        console_.Show(text, caption, icon);
        screen_.Show(text, caption, icon);
    }

  private:
    UserMessageBox& screen_;
    ConsoleMessageBox console_;
};

// The second-instance message box, which must be read before the program ends.
class WaitingMessageBox final : public UserMessageBox {
  public:
    void Show(const std::string& text, const std::string& caption, MessageIcon icon) override {
        ShowMessageAndWait(text, caption, icon);
    }
};

} // namespace

int RunTempix(int argc, char** argv) {
    THostOptions options;
    if (const auto done = TakeWindowOptions({argv + 1, argv + argc}, options)) {
        return *done;
    }

    const bool display = HaveDisplay();
    const bool lockNeeded = !IsDryReplay(options);
    InstanceLock instance("Tempix");
    if (!display) {
        ConsoleMessageBox console;
        const int taken = lockNeeded ? TakeInstance(instance, console) : 0;
        if (taken != 0) {
            return taken;
        }
        std::fputs("tempix: no display (DISPLAY is not set)\n", stderr);
        return 1;
    }
    // SIGINT and SIGTERM are taken between two ticks, so that a stop from
    // the terminal or the session closes the normal way, with the log's
    // closing block. Blocked before Qt starts any thread.
    TerminationSignals stopSignals;
    QApplication app(argc, argv);
    // The driver ends through its own ways (Close Application, the main
    // window's close box, the session's end, a signal), never because the
    // last visible window closed: minimised to the tray, that is Info or a
    // message box.
    QApplication::setQuitOnLastWindowClosed(false);
    // The desktop shows the program as Skyvane through its desktop file
    // and window class; the display name would change the caption.
    QApplication::setApplicationName(QStringLiteral("tempix"));
    QApplication::setDesktopFileName(QStringLiteral("tempix"));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    QApplication::setFont(font);
    // A termination signal ends the program from wherever it is. A box
    // that waits for its answer (a second instance's message, the choice of
    // the replay file) is answered as cancelled, and so is any box that
    // opens after the signal, so the program leaves the way it then would;
    // once the main loop runs, the window closes the normal way.
    bool stopped = false;
    std::function<void()> closeMain;
    QTimer stopWatch;
    QObject::connect(&stopWatch, &QTimer::timeout, &app, [&] {
        stopped = stopped || stopSignals.Pending();
        if (!stopped) {
            return;
        }
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* box = qobject_cast<QDialog*>(modal)) {
                box->reject();
            } else {
                modal->close();
            }
        }
        if (closeMain) {
            closeMain();
        }
    });
    stopWatch.start(200);
    if (lockNeeded) {
        WaitingMessageBox waiting;
        BothMessageBox messages(waiting);
        const int taken = TakeInstance(instance, messages);
        if (taken != 0) {
            return taken;
        }
    }

    ScaledTickClock ticks(options.Speed);
    TDriverHost host(options, false, ticks, [](const std::string& problem) {
        std::fprintf(stderr, "tempix: %s\n", problem.c_str());
    });
    QtOpenDialog asked;
    FixedOpenDialog chosen(true, options.ReplayFile);
    OpenDialog& dialog = options.HaveReplay ? static_cast<OpenDialog&>(chosen) : asked;
    QtMessageBox screenMessages;
    BothMessageBox messages(screenMessages);

    TPrec1 model({ticks, host.Clock(), host.DriverPort(), host.Store, host.Files, dialog, messages},
                 options.DriverParams);
    PrepareDriver(model, options, host);
    const bool tray = QSystemTrayIcon::isSystemTrayAvailable();
    MainWindowView window(model, tray);
    // The preferences dialog, second of the three windows. Its port list key
    // is made from the machine's serial devices each time it is read.
    DeviceMapRegistry portList(host.Store, [&host] { return ListSerialComm(host.Port.Map()); });
    QtSaveDialog saveDialog;
    QtColorDialog colorDialog;
    TForm2 form2({host.DriverPort(), portList, host.Files, host.Clock(), messages, saveDialog, colorDialog});
    PrefsDialog prefs(form2, &window);
    saveDialog.SetParent(&prefs);
    colorDialog.SetParent(&prefs);
    BindPreferences(model, form2);
    HintFilter hints(
        TPrec1::HintHidePause,
        [&] {
            int width = 0;
            model.AppShowHint(width);
            return width;
        }(),
        &app);
    app.installEventFilter(&hints);

    TimerBinding timers(options.Speed);
    BindMainTimers(timers, model, messages);

    bool quit = false;
    window.OnClosed = [&] {
        quit = true;
        QApplication::quit();
    };
    timers.RunAsTick([&] { model.FormCreate(); });
    if (!quit && !model.Closed() && !stopped) {
        window.Render();
        window.adjustSize();
        if (const QScreen* screen = window.screen()) {
            window.move(screen->availableGeometry().center() - window.rect().center());
        }
        window.show();
        // Not before: closing the window inside FormCreate would close the
        // driver in the middle of its start.
        closeMain = [&] { window.close(); };
        // What went wrong at start is said once, not passed over in silence.
        for (const std::string& notice : model.StartNotices()) {
            messages.Show(notice, TPrec1::NoticeCaption, MessageIcon::Error);
        }
        // A signal while a notice waited has closed the window already.
        if (!quit && !stopped) {
            QApplication::exec();
        }
    }
    closeMain = nullptr;
    model.Close();
    return 0;
}

} // namespace tempix
