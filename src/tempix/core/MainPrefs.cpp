// The preferences command of the main window: the dialog, then the changed settings applied, logged and
// saved.
#include "tempix/core/MainPrefs.h"

#include <vector>

#include "platform/EInOutError.h"
#include "tempix/core/Main.h"
#include "tempix/core/Opt.h"
#include "tempix/log/HdlWrit.h"
#include "tempix/settings/OptChange.h"
#include "tempix/settings/Reg.h"

namespace tempix {

namespace {

// The settings as the user chose them: an awaited port (gone, or missing
// at start) shows as one that could not be opened, yet it is still the
// port asked for.
TOptRec AskedPort(const TOptRec& rec, bool awaited) {
    TOptRec asked = rec;
    if (awaited && asked.State == TPortState::NotOpened) {
        asked.State = TPortState::Open;
    }
    return asked;
}

} // namespace

void EditPreferences(TPrec1& main, TForm2& form) {
    if (form.Visible) {
        return; // the dialog is open already
    }
    main.Enabled = false;
    main.Changed();
    const TOptRec shown = main.ComRec;
    const bool awaitedShown = main.PortRetry.Awaited;
    const TColorSet shownColors = main.Colors;
    TOptRec edited = shown;
    TColorSet colors = shownColors;
    form.HelpFile = main.HelpFile;
    form.EditSettings(edited, colors);
    if (main.Closed()) {
        // The program ended while the dialog was open (the tray menu's
        // close): nothing is opened again.
        return;
    }
    // A record that fails to write is reported as the poll reports it, and
    // logging goes off; the change is still applied and saved.
    const auto logged = [&main](auto&& record) {
        try {
            record();
        } catch (const EInOutError& error) {
            main.LogError(error);
        }
    };
    TOptRec& live = main.ComRec;
    // A port the user left as it was shown is reopened when it goes away
    // or does not open; one chosen just now that does not open stays
    // closed, "Could not be opened", as the dialog shows it. An awaited port
    // left as it was is still the port asked for, also when the poll opened
    // it meanwhile.
    const bool portKept = edited.State == shown.State && edited.ComPort == shown.ComPort;
    if (awaitedShown && portKept) {
        edited.State = TPortState::Open;
    }
    // Only what the user changed: the poll may have changed the live
    // record meanwhile (a log that failed is off, a port went or came
    // back), and the copy's old state must not undo that - the failed log
    // would be emptied and started again.
    const std::uint8_t flags =
        CompareSettings(AskedPort(live, main.PortRetry.Awaited), edited, main.Colors, colors) &
        CompareSettings(AskedPort(shown, awaitedShown), edited, shownColors, colors);
    if (flags != 0) {
        if ((flags & ChangePopUp) != 0) {
            ApplyPopUp(live, edited);
        }
        if ((flags & ChangeDisplay) != 0) {
            ApplyDisplay(live, edited);
            main.ShowAppMode();
        }
        if ((flags & ChangeLog) != 0) {
            std::vector<EInOutError> failures;
            ApplyLog(live, edited, main.sys_.Clock, failures);
            for (const EInOutError& failure : failures) {
                main.LogError(failure);
            }
        }
        if ((flags & ChangePort) != 0) {
            main.SecTimer.SetEnabled(false);
            ApplyPort(live, edited, main.sys_.Port);
            main.WatchPort(portKept && edited.State == TPortState::Open);
            logged([&] { LogSettings(live); });
            main.Colors = colors;
            DrawTimingFrame(*main.Image2.Canvas, main.TimingLayout, main.Colors);
            main.RestartReception();
            main.StartPolling(3000);
        }
        logged([&] { LogOptionChanged(live, main.sys_.Clock); });
        SaveSettings(main.sys_.Store, AskedPort(live, main.PortRetry.Awaited), main.Colors);
    }
    main.Enabled = true;
    main.Changed();
}

void BindPreferences(TPrec1& main, TForm2& form) {
    main.EditPreferences = [&main, &form] { EditPreferences(main, form); };
}

} // namespace tempix
