// tempix.exe: the MSF time receiver driver with its Win32 windows and tray icon.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "host/Host.h"
#include "host/MainTimers.h"
#include "host/Options.h"
#include "host/ScaledTickClock.h"
#include "host/WindowOptions.h"
#include "platform/InstanceLock.h"
#include "platform/win32/Win32Platform.h"
#include "tempix/core/Main.h"
#include "tempix/core/MainPrefs.h"
#include "tempix/core/Opt.h"
#include "wingui/WinDialogs.h"
#include "wingui/WinMainWindow.h"
#include "wingui/WinPrefsDialog.h"
#include "wingui/WinTimers.h"

namespace tempix {

namespace {

// Builds the whole program on the stack, runs its message loop and returns the exit code. Options
// come first, then the instance lock, the host, the model, the main window and the preferences
// dialog; each later object takes references or handles of earlier ones, so the order of
// declaration matters. Timers and the close callback are bound before the model's FormCreate runs,
// and the window is shown only if that start did not already close it.
int RunTempix(HINSTANCE instance, int argc, char** argv) {
    THostOptions options;
    if (const auto done = TakeWindowOptions({argv + 1, argv + argc}, options)) {
        return *done;
    }
    Win32MessageBox messages;
    InstanceLock instanceLock("Tempix");
    // A dry replay takes no lock, so it can run beside another instance; otherwise a nonzero
    // result ends the program with that code.
    if (!IsDryReplay(options)) {
        if (const int taken = TakeInstance(instanceLock, messages); taken != 0) {
            return taken;
        }
    }
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_TAB_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    // The tray's and the title bar's size of the program's icon.
    auto* icon = static_cast<HICON>(LoadImageA(instance, "tempix", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), LR_SHARED));

    ScaledTickClock ticks(options.Speed);
    TDriverHost host(options, false, ticks, [](const std::string& problem) {
        std::fprintf(stderr, "tempix: %s\n", problem.c_str());
    });
    WinOpenDialog asked;
    FixedOpenDialog chosen(true, options.ReplayFile);
    // With a replay the model gets the dialog built from the replay file's name, else the one that
    // asks the user.
    OpenDialog& dialog = options.HaveReplay ? static_cast<OpenDialog&>(chosen) : asked;
    TPrec1 model({ticks, host.Clock(), host.DriverPort(), host.Store, host.Files, dialog, messages},
                 options.DriverParams);
    PrepareDriver(model, options, host);
    WinMainWindow window(instance, model, icon);
    // The owner can only be set here: the model needs the dialog, the window needs the model, and
    // the handle exists only once the window does.
    asked.Owner = window.Handle();
    // The preferences dialog, second of the three windows. Its port list
    // is the machine's (the system's SerialComm key), whichever store
    // holds the settings.
    WinSaveDialog saveDialog;
    WinColorDialog colorDialog;
    TForm2 form2(
        {host.DriverPort(), host.SystemStore, host.Files, host.Clock(), messages, saveDialog, colorDialog});
    WinPrefsDialog prefs(instance, form2, window.Handle(), icon);
    saveDialog.Owner = prefs.Handle();
    colorDialog.Owner = prefs.Handle();
    BindPreferences(model, form2);

    WinTimers timers(window.Handle(), options.Speed);
    BindMainTimers(timers, model, messages);
    window.OnTimer = [&](UINT_PTR id) { timers.Fire(id); };

    bool quit = false;
    window.OnClosed = [&] {
        quit = true;
        PostQuitMessage(0);
    };
    // Run only when the timers and OnClosed are in place, since starting may already close the
    // window; the next line checks both signs of that.
    timers.RunAsTick([&] { model.FormCreate(); });
    if (!quit && !model.Closed()) {
        window.Render();
        window.Centre();
        ShowWindow(window.Handle(), SW_SHOW);
        // What went wrong at start is said once, not passed over in silence.
        for (const std::string& notice : model.StartNotices()) {
            std::fprintf(stderr, "%s: %s\n", TPrec1::NoticeCaption, notice.c_str());
            messages.Show(notice, TPrec1::NoticeCaption, MessageIcon::Error);
        }
        MSG msg{};
        // The flag stops the loop even if WM_QUIT was taken elsewhere. GetMessageA gives 0 for
        // WM_QUIT and -1 for an error, and both end it.
        while (!quit && GetMessageA(&msg, nullptr, 0, 0) > 0) {
            if (!window.PreTranslate(msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
    }
    // Reached both after the loop and when the loop was skipped.
    model.Close();
    return 0;
}

} // namespace

} // namespace tempix

int main(int argc, char** argv) {
    return tempix::RunTempix(GetModuleHandleA(nullptr), argc, argv);
}
