// The main window model: start-up, the poll cycle, clock setting, shutdown.
#include "tempix/core/Main.h"

#include "platform/Dialogs.h"
#include "platform/EInOutError.h"
#include "platform/SerialPort.h"
#include "platform/SystemClock.h"
#include "platform/TickClock.h"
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
        work.Replay.Active = 1;
    }
    NoteLogProblem(work);
    if (work.Replay.Active != 0) {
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
    WatchPort(work.State == 1);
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
    if (ComRec.State == 1 || ComRec.Replay.Active != 0) {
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

void TPrec1::PollWork(std::uint32_t now) {
    const bool eachByte = Events != nullptr && !Events->MarkersOnly;
    if (ComRec.Replay.Active != 0) {
        PollWorkOf<true, true>(now, eachByte);
    } else {
        PollWorkOf<false, true>(now, eachByte);
    }
}

std::int64_t TPrec1::RunReplayPolls(std::int64_t& clock, std::int64_t limit) {
    // Who is told of each byte stays the same through a run.
    const bool eachByte = Events != nullptr && !Events->MarkersOnly;
    if (Robust != nullptr) {
        // Its report lines come at any byte: one poll, as when run alone.
        PollWorkOf<true, true>(static_cast<std::uint32_t>(clock), eachByte);
        return NextPollDue(clock);
    }
    for (;;) {
        PollWorkOf<true, false>(static_cast<std::uint32_t>(clock), eachByte);
        // The run began steady, and a poll's work changes neither the view
        // nor the poll's interval: it may stop the poll's timer or start
        // the close (StopSelf, FormClose), which is all there is to ask.
        if (Decoder.Pulse.Marker || ReplayDone() || !SecTimer.Enabled || CloseTimer.Enabled ||
            Replay.Interrupted()) {
            return NextPollDue(clock);
        }
        // Still steady: the timer runs at PollMs. Mostly this poll took the
        // value of its second and lies less than a poll after it: the next
        // value then comes ReplayValueMs on, which the polls reach after
        // ShortStep or LongStep, and the silence stays far from NoDataMs.
        // That keeps the idle skip out of the chain from one poll's tick
        // to the next.
        const auto tick = static_cast<std::uint32_t>(clock);
        const std::int32_t late = TickDiff(tick, ComRec.Replay.NextTick);
        std::int64_t next = clock;
        if (Decoder.Pulse.Stamp0 == tick && late >= 0 && late < std::int32_t{PollMs}) {
            next += late < ReplayValueMs - ShortStep ? LongStep : ShortStep;
        } else {
            next += PollMs + IdleSkip(ReplayIdleSpan(tick + PollMs), PollMs);
        }
        if (next > limit) {
            return next;
        }
        clock = next;
    }
}

template <bool FromReplay, bool MayRobust> inline void TPrec1::PollWorkOf(std::uint32_t now, bool eachByte) {
    TPulseState& pulse = Decoder.Pulse;
    pulse.Tick = now;
    // All bytes due are taken: those of a backlog share this one tick, so
    // their minutes fail the timing window and none of them sets the clock.
    const std::uint32_t n =
        FromReplay ? DueSeconds(pulse.Tick, ComRec.Replay.NextTick) : sys_.Port.BytesWaiting(ComRec.PortHandle);
    if (MayRobust && Robust != nullptr && n > 0) {
        // The two year digits are taken in the hundred years around the
        // system clock's date.
        Robust->SetToday(sys_.Clock.GetSystemTime());
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        if constexpr (FromReplay) {
            const std::uint8_t value = Replay.NextReplayByte(ComRec.Replay);
            if (Replay.Interrupted()) [[unlikely]] {
                // The read gave way to a termination signal: the driver is
                // to close, and no byte the file did not give is decoded or
                // logged.
                break;
            }
            pulse.RxByte = value;
        } else {
            pulse.RxByte = sys_.Port.ReadPortByte(ComRec.PortHandle);
            if (sys_.Port.Vanished(ComRec.PortHandle)) [[unlikely]] {
                // The device went between the count and the read: the byte
                // read is none the receiver sent (a 0 would be a marker).
                PortLost(now);
                return;
            }
        }
        ReceiveStep(Decoder, ComRec.NormCheck);
        if (MayRobust && Robust != nullptr) {
            // A live port's arrival times put the bytes on the second grid;
            // a replay has none.
            Robust->Feed(pulse.RxByte, pulse.Tick, FromReplay ? std::nullopt : sys_.Port.LastArrival());
        }
        outcome_ = TClockOutcome::None;
        CheckSetClockOf<MayRobust>();
        if (ComRec.Log.Active) {
            Logged([&] { LogSample(Decoder, ComRec.Log); });
        }
        if (pulse.Marker ? Events != nullptr : eachByte) {
            Events->ByteDone(Decoder, outcome_);
        }
        RecordQuality();
        if (pulse.TimingReady) {
            StepLevel();
            UpdateDisplays();
        }
        Decoder.Previous.Follows = false;
        AskImpulse(true, pulse.RxByte);
        if (pulse.Marker) {
            ++Tips.Minutes;
        }
    }
    if (!FromReplay) {
        if (n != 0) {
            PortRetry.Heard = true;
        } else if (sys_.Port.Vanished(ComRec.PortHandle)) {
            PortLost(now);
            return;
        }
    }
    // A poll that took a byte stamped it with its own tick: no silence.
    if (n == 0 && TickDiff(pulse.Tick, pulse.Stamp0) > NoDataMs) {
        DropLevel();
        UpdateDisplays();
        AskImpulse(false, 0);
    }
}

void TPrec1::CheckSetClock() {
    CheckSetClockOf<true>();
}

template <bool MayRobust> inline void TPrec1::CheckSetClockOf() {
    TMinuteRec& prev = Decoder.Previous;
    if (MayRobust && Robust != nullptr) {
        // The strict rule still decodes and logs, but the robust labels set
        // the clock: a label one minute after the label at the marker
        // before, at a moment whose place in the minute is sure. From the
        // bytes alone (a replay) no moment is that sure (the byte that would
        // tell a zero standing in for the marker comes after it): there the
        // strict rule's perfect pair sets it, as without the robust decoder.
        const TRobustSetting& setting = Robust->Setting();
        if (setting.Due) {
            SetClockFrom(setting.Utc, prev);
        } else if (!Robust->Timed() && prev.Follows) {
            SetClockFrom(prev.UtcTime, prev);
        }
        return;
    }
    if (prev.Follows) {
        SetClockFrom(prev.UtcTime, prev);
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

template <typename F> void TPrec1::Logged(F&& record) {
    try {
        record();
    } catch (const EInOutError& error) {
        if (error.FileName != ComRec.Log.FileName) {
            throw;
        }
        LogError(error);
    }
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
