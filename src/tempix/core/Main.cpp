// The main window model: start-up, the poll cycle, clock setting, shutdown.
#include "tempix/core/Main.h"

#include "platform/Dialogs.h"
#include "platform/EInOutError.h"
#include "platform/SerialPort.h"
#include "platform/SystemClock.h"
#include "platform/TickClock.h"
#include "tempix/core/MainPoll.h"
#include "tempix/core/ParamFkt.h"
#include "tempix/decode/TimeFkt.h"
#include "tempix/log/FileWrit.h"
#include "tempix/log/HdlWrit.h"
#include "tempix/settings/OptChange.h"
#include "tempix/settings/Reg.h"

namespace tempix {

TPrec1::TPrec1(TDriverServices services, std::vector<std::string> params)
    : sys_(services), params_(std::move(params)), ownImage1_(341, 111), ownImage2_(205, 45) {
    SetUpControls();
    SetUpMenus();
    // The application's title is there before its windows are.
    ApplicationTitle = MainTexts.ApplicationTitle;
    SecTimer.Interval = 3000;
    CloseTimer.Interval = 1000;
    Systimer.Interval = 100;
    Systimer.Enabled = true;
    MsgTimer.Interval = 60000;
    TipTimer.Interval = 10500;
    TipTimer.Enabled = true;
}

TPrec1::~TPrec1() {
    // The icon goes while the area it sits in is still there.
    TrayIcon1.reset();
}

void TPrec1::FormCreate() {
    // The tray icon comes with the window, before its start-up runs.
    TrayIcon1.emplace(NotifyArea != nullptr ? *NotifyArea : noNotifyArea_, ApplicationTitle, ApplicationIcon);
    TrayIcon1->PopupMenu = &PopupMenu1;
    TrayIcon1->OnClick = [this](TTrayIcon&) { TrayIcon1Click(); };
    Caption = MainTexts.Caption;
    TrayIcon1->AssignHint(MainTexts.TrayHint);
    Label12.Caption = MainTexts.Label12;
    Label10.Caption = MainTexts.Label10;
    Label19.Caption = MainTexts.Label19;
    ComRec.Version = Label19.Caption;
    SetDefaults(ComRec);
    InitColors(Colors, RecQualBackground);

    ComRec.Log.LogFile.Keep = &KeptFiles;
    TOptRec work = ComRec;
    UseRegistry = ParseCommandLine(work, params_);
    if (ReplayChosen) {
        work.Replay.Active = true;
    }
    NoteLogProblem(work);
    if (work.Replay.Active) {
        if (!Replay.OpenReplayFile(work, sys_.OpenDialog1, sys_.Ticks)) {
            Enabled = false;
            StopSelf();
        } else {
            // Chosen after the command line was scanned: from now on the
            // log can no longer be this file either.
            KeptFiles.push_back({"replay file", work.Replay.FileName});
        }
    }
    if (UseRegistry) {
        TOptRec loaded = work;
        bool readOk = false;
        bool checkOk = false;
        LoadSettings(sys_.Store, sys_.Files, loaded, Colors, HelpFile, readOk, checkOk);
        if (readOk && checkOk) {
            work = loaded;
        }
        StoredCheckMismatch = readOk && !checkOk;
    }
    try {
        StartSettings(ComRec, work, sys_.Port, sys_.Clock);
    } catch (const EInOutError& error) {
        LogError(error);
    }
    WatchPort(work.State == TPortState::Open);
    if (work.Log.Active) {
        NoteLogProblem(ComRec);
    }
    if (ComRec.AllowPopUp) {
        MsgTimer.SetEnabled(true);
        ComRec.PopUpCount = 0;
    } else {
        MsgTimer.SetEnabled(false);
    }
    LogCurrentSettings();
    InitPulseState(Decoder.Pulse);
    ResetHistory(History);
    ResetWindow();
    ShowSystemTime();
    ClearMinute(Decoder.Current);
    ClearMinute(Decoder.Previous);
    StartPolling(3000);
    created_ = true;
    Changed();
}

void TPrec1::StartPolling(std::uint32_t firstInterval) {
    // Replay takes its bytes from the file, so it polls without a port. A
    // program that is closing polls no more.
    if (CloseTimer.Enabled) {
        return;
    }
    if (ComRec.State == TPortState::Open || ComRec.Replay.Active) {
        SecTimer.SetInterval(firstInterval);
        SecTimer.SetEnabled(true);
    } else if (PortRetry.Awaited) {
        SecTimer.SetInterval(RetryWait(PortRetry, sys_.Ticks.GetTickCount()));
        SecTimer.SetEnabled(true);
    }
}

// Every whole second past nextTick is due: a replay that was held up
// catches up in one poll instead of staying behind by multiples of 256 s.
std::uint32_t TPrec1::DueSeconds(std::uint32_t now, std::uint32_t& nextTick) {
    const std::int32_t elapsed = TickDiff(now, nextTick);
    if (elapsed < ReplayValueMs) {
        return 0;
    }
    // One second is the rule; the division only for a replay held up.
    const auto c = elapsed < 2 * ReplayValueMs ? 1U : static_cast<std::uint32_t>(elapsed / ReplayValueMs);
    nextTick += c * static_cast<std::uint32_t>(ReplayValueMs);
    return c;
}

void TPrec1::StepLevel() {
    TPulseState& p = Decoder.Pulse;
    if (CheckTiming(p)) {
        if (p.Level < 30) {
            ++p.Level;
        }
    } else if (p.Level > 0) {
        --p.Level;
    }
}

void TPrec1::DropLevel() {
    if (Decoder.Pulse.Level > 0) {
        --Decoder.Pulse.Level;
    }
}

void TPrec1::Poll() {
    SecTimer.SetEnabled(false);
    const std::uint32_t now = sys_.Ticks.GetTickCount();
    std::uint32_t next = PollMs;
    if (PortRetry.Awaited) {
        // No port to read: the poll is the attempt to open it again.
        next = TryPortAgain(now);
    } else {
        PollWork(now);
        if (PortRetry.Awaited) {
            next = RetryWait(PortRetry, now); // lost in this poll
        }
    }
    // Once the program is closing (one-sync after a good setting) the poll
    // runs no more: no byte after the setting is read, decoded or logged.
    if (!CloseTimer.Enabled) {
        SecTimer.SetInterval(next);
        SecTimer.SetEnabled(true);
    }
}

void TPrec1::CheckSetClock() {
    ClockStep<true>();
}

void TPrec1::PollWork(std::uint32_t now) {
    if (ComRec.Replay.Active) {
        PollWorkOf<true, true>(now, EachByte());
    } else {
        PollWorkOf<false, true>(now, EachByte());
    }
}

void TPrec1::SetClockFrom(const SYSTEMTIME& received, TMinuteRec& prev) {
    Tips.SetFailed = false;
    Tips.DiffTooHigh = false;
    const SYSTEMTIME t = received;
    bool refused = false;
    if (ComRec.AllowDiff) {
        const SYSTEMTIME s = sys_.Clock.GetSystemTime();
        if (MinutesBetween(t, s) > ComRec.Diff) {
            prev.DiffTooHigh = true;
            Tips.DiffTooHigh = true;
            refused = true;
            outcome_ = TClockOutcome::Refused;
        }
    }
    if (!refused) {
        if (SetClock(t)) {
            Label6.FontColor = Colors.TextColor;
            Tips.Minutes = 0;
            outcome_ = TClockOutcome::Set;
        } else {
            Tips.SetFailed = true;
            outcome_ = TClockOutcome::Failed;
        }
        prev.DiffTooHigh = false;
        ComRec.PopUpCount = 0;
    }
    if (Enabled && ComRec.OneSync && !prev.DiffTooHigh && !Tips.SetFailed) {
        StopSelf();
    }
}

bool TPrec1::SetClock(const SYSTEMTIME& t) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The precise time is taken at the moment of each setting.
        LastSetTime = PreciseTime(PreciseSet, t, sys_.Port, ComRec.Baud);
        sys_.Clock.SetSystemTime(LastSetTime);
        if (SameMinute(LastSetTime, sys_.Clock.GetSystemTime())) {
            return true;
        }
    }
    return false;
}

void TPrec1::StopSelf() {
    SecTimer.SetEnabled(false);
    Systimer.SetEnabled(false);
    CloseTimer.SetEnabled(true);
}

void TPrec1::FormClose() {
    Logged([&] { LogClosed(ComRec.Log); });
    try {
        StopSettings(ComRec, sys_.Port);
    } catch (const EInOutError& error) {
        LogError(error);
    }
    // The window is gone with this, so no timer of it runs any more and the
    // message loop ends.
    SecTimer.SetEnabled(false);
    Systimer.SetEnabled(false);
    CloseTimer.SetEnabled(false);
    TipTimer.SetEnabled(false);
    MsgTimer.SetEnabled(false);
    closed_ = true;
}

void TPrec1::NoteLogProblem(const TOptRec& rec) {
    if (!rec.Log.Active) {
        std::string problem = LogCreateProblem(rec.Log.LogFile);
        if (!problem.empty()) {
            LogProblems.push_back(std::move(problem));
        }
    }
}

void TPrec1::LogCurrentSettings() {
    Logged([&] { LogSettings(ComRec); });
}

// A log that fails while writing (disk full, medium gone) is reported once
// and switched off; polling goes on and what the file holds stays intact.
void TPrec1::LogError(const EInOutError& error) {
    if (ComRec.Log.Active && error.FileName == ComRec.Log.FileName) {
        ComRec.Log.Active = false;
        try {
            TextClose(ComRec.Log.LogFile);
        } catch (const EInOutError&) {
            // Already reported: the file was failing.
        }
    }
    sys_.Messages.Show("The log file \"" + error.FileName + "\" could not be written: " + error.what() +
                           ". Logging is switched off.",
                       "Log file error", MessageIcon::Error);
}

} // namespace tempix
