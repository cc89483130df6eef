// One run of the windowless driver, the same on every system: options, model, report, loop, closing.
#include "tempixd/DaemonRun.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/Dialogs.h"
#include "platform/EInOutError.h"
#include "platform/InstanceLock.h"
#include "platform/ProcessSignals.h"
#include "platform/SerialPort.h"
#include "tempix/core/Main.h"

namespace tempix {

namespace {

int Fail(const std::string& message, int status) {
    std::fprintf(stderr, "tempixd: %s\n", message.c_str());
    return status;
}

std::string Reason(int err) {
    return std::strerror(err);
}

// Standard output failed (a full disk, a closed pipe): said once.
struct TOutputCheck {
    bool Failed = false;
    void Fail(int err, int& status) {
        if (!Failed) {
            Failed = true;
            std::fprintf(stderr, "tempixd: cannot write to standard output: %s\n", Reason(err).c_str());
        }
        status = 1;
    }
};

// Lines of the replay file that are no log format: how many, and the first.
void ReportBadLines(TPrec1& model) {
    const TReplaySource& replay = model.Replay;
    if (replay.BadLines() == 0) {
        return;
    }
    std::fprintf(stderr, "tempixd: replay file \"%s\": %s\n", model.ComRec.Replay.FileName.c_str(),
                 BadLinesText(replay).c_str());
}

} // namespace

int RunDaemon(const std::vector<std::string>& args, TDaemonSystem& system) {
    TDaemonOptions options;
    std::string error;
    if (!ParseDaemonOptions(args, options, error)) {
        return Fail(error + " (see tempixd --help)", 2);
    }
    if (options.Help) {
        std::fputs(DaemonUsage, stdout);
        return 0;
    }
    if (options.Version) {
        std::printf("tempixd %s\n%s\n%s\n", TPrec1::VersionText, LicenseLine, WarrantyLines);
        return 0;
    }

    if (!options.SpeedMax) {
        // Live output is read as it comes.
        std::setvbuf(stdout, nullptr, system.LiveBuffering(), 0);
    }

    const bool dryReplay = IsDryReplay(options);
    InstanceLock instance("Tempix");
    if (!dryReplay && !instance.Acquire()) {
        if (!instance.Problem().empty()) {
            return Fail(instance.Problem(), 1);
        }
        std::fprintf(stderr, "Orvik Skyvane already running\n");
        return 255;
    }

    TerminationSignals signals;
    TDaemonLoop loop(options.SpeedMax ? 0.0 : options.Speed, signals, options.EveryPoll);

    TDriverHost host(options, options.TimeService(), loop, [](const std::string& problem) {
        std::fprintf(stderr, "tempixd: %s\n", problem.c_str());
    });
    const std::string refused = system.Refused(options);
    if (!refused.empty()) {
        return Fail(refused, 2);
    }
    SimulatedSystemClock* simClock = host.SimClock();
    FixedOpenDialog chosen(true, options.ReplayFile);
    ConsoleOpenDialog asked;
    OpenDialog& dialog = options.HaveReplay ? static_cast<OpenDialog&>(chosen) : asked;
    ConsoleMessageBox messages;

    TPrec1 model({loop, host.Clock(), host.DriverPort(), host.Store, host.Files, dialog, messages},
                 options.DriverParams);
    PrepareDriver(model, options, host);
    TDaemonReport report(stdout, options.Json, options.Verbose ? stderr : nullptr, host.Robust());
    model.Events = &report;
    if (options.PreciseSet) {
        report.ShowSetTimeFrom(&model.LastSetTime);
    }
    TDaemonRun run{options, host, signals, loop, model, report};
    if (!system.Attach(run, error)) {
        return Fail(error, 1);
    }
    loop.Bind(model);
    const bool hookEveryPoll = system.HookEveryPoll();
    loop.SetHookEveryPoll(hookEveryPoll);
    // A receiver that is awaited, gone or back is said once each time, and
    // the service manager's status line follows it once the driver runs.
    bool ready = false;
    model.PortNotices = [&](TPortNotice, const std::string& text) {
        std::fprintf(stderr, "tempixd: %s\n", text.c_str());
        if (ready) {
            system.Status(model.ReceiverStatus());
        }
    };

    int status = 0;
    TOutputCheck output;
    try {
        model.FormCreate();
        if (model.StoredCheckMismatch) {
            std::fprintf(stderr, "tempixd: stored settings ignored: their check value does not match\n");
        }
        for (const std::string& problem : model.LogProblems) {
            std::fprintf(stderr, "tempixd: %s\n", problem.c_str());
        }
        if (options.SpeedMax && !model.ComRec.Replay.Active) {
            model.Close();
            return Fail("--speed max runs on virtual time and needs a replay file (--replay FILE)", 2);
        }
        const std::string& portError = host.Port.LastError();
        if (model.ComRec.State == TPortState::NotOpened && !model.PortRetry.Awaited && !portError.empty()) {
            std::fprintf(stderr, "tempixd: %s\n", portError.c_str());
            system.Status(portError);
        }
        system.Started(run);
        // The driver runs: it reads the port, replays, or awaits its port.
        if (model.ComRec.State == TPortState::Open || model.ComRec.Replay.Active || model.PortRetry.Awaited) {
            system.Ready(model.ReceiverStatus());
            ready = true;
        }
        TReplaySource& replay = model.Replay;
        if (model.ComRec.Replay.Active && !model.Closed() && !replay.ReplayFile().IsOpen() &&
            !model.CloseTimer.Enabled) {
            throw EInOutError(replay.ReplayFile().OpenError(), model.ComRec.Replay.FileName,
                              "cannot open replay file");
        }
        std::uint32_t polls = 0;
        // Now and then, not at every poll: the simulated clock follows the
        // 32-bit tick count, and reading it keeps it right across tick wraps.
        auto housekeeping = [&] {
            if (simClock) {
                simClock->NowMs();
            }
        };
        // Runs after every poll, or run of polls on virtual time.
        loop.Run(model, [&] {
            // A replay that has used up its file ends the normal way.
            if (model.ReplayDone() && !model.CloseTimer.Enabled) {
                model.StopSelf();
            }
            if ((++polls & 7) == 0) {
                housekeeping();
            }
            if (hookEveryPoll) {
                system.AfterPoll();
            }
            // Output that nobody gets is no run: closed the normal way.
            if (report.WriteError() != 0 && !model.Closed()) {
                output.Fail(report.WriteError(), status);
                model.Close();
            }
        });
        system.Stopping();
    } catch (const EInOutError& e) {
        std::fflush(stdout);
        Fail("replay file \"" + e.FileName + "\": " + Reason(e.ErrorCode), 1);
        status = 1;
        try {
            model.Close();
        } catch (const EInOutError&) {
        }
    }
    report.Flush();
    ReportBadLines(model);
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        output.Fail(errno != 0 ? errno : EIO, status);
    }
    return status;
}

} // namespace tempix
