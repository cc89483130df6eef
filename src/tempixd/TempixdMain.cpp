// tempixd: the driver without windows, for servers, scripts and log analysis.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/DriveMap.h"
#include "platform/FileRegistry.h"
#include "platform/LinuxSerialPort.h"
#include "platform/PortMap.h"
#include "platform/EInOutError.h"
#include "platform/InstanceLock.h"
#include "platform/ProcessSignals.h"
#include "platform/Registry.h"
#include "platform/SerialPort.h"
#include "platform/Shell.h"
#include "platform/SystemClock.h"
#include "tempix/core/Main.h"
#include "tempixd/Loop.h"
#include "tempixd/Options.h"
#include "tempixd/Report.h"

using namespace tempix;

namespace {

int Fail(const std::string& message, int status) {
    std::fprintf(stderr, "tempixd: %s\n", message.c_str());
    return status;
}

std::string Reason(int err) { return std::strerror(err); }

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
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
        // Live output is read as it comes: a line at a time.
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
    }

    // A dry-run replay touches neither the serial port nor the real clock,
    // so it takes no instance lock: a recording can be analysed while the
    // driver runs.
    const bool dryReplay = options.HaveReplay && options.DryRun;
    InstanceLock instance("Tempix");
    if (!dryReplay && !instance.Acquire()) {
        if (!instance.Problem().empty()) {
            return Fail(instance.Problem(), 1);
        }
        std::fprintf(stderr, "Orvik Skyvane already running\n");
        return 255;
    }

    TerminationSignals signals;
    TDaemonLoop loop(options.SpeedMax ? 0.0 : options.Speed, signals);

    LinuxSystemClock realClock;
    std::unique_ptr<SimulatedSystemClock> simClock;
    SystemClock* clock = &realClock;
    if (options.DryRun) {
        const std::int64_t start = options.HaveStartTime ? options.StartTimeMs : UtcToEpochMs(realClock.GetSystemTime());
        simClock = std::make_unique<SimulatedSystemClock>(loop, start);
        simClock->SetRefuse(options.RefuseSet);
        clock = simClock.get();
    }

    const std::string registryPath = RegistryPath(options.RegistryFile, RegistryPathEnv::Current());
    FileRegistry store(registryPath);
    // The port and drive maps are how this machine's devices and folders are
    // found, so they are read also with -NoReg, which skips only the settings.
    PortMap portMap;
    DriveMap driveMap;
    for (const std::string& problem : portMap.Load(store)) {
        std::fprintf(stderr, "tempixd: %s: %s\n", registryPath.c_str(), problem.c_str());
    }
    for (const std::string& problem : driveMap.Load(store)) {
        std::fprintf(stderr, "tempixd: %s: %s\n", registryPath.c_str(), problem.c_str());
    }
    if (!store.LastError().empty()) {
        std::fprintf(stderr, "tempixd: %s\n", store.LastError().c_str());
    }
    LinuxSerialPort port(portMap);
    NoSerialPort noPort;
    SerialPort& modelPort = dryReplay ? static_cast<SerialPort&>(noPort) : port;
    LinuxShell linuxShell;
    DriveMapShell shell(linuxShell, driveMap);
    FixedOpenDialog chosen(true, options.ReplayFile);
    ConsoleOpenDialog asked;
    OpenDialog& dialog = options.HaveReplay ? static_cast<OpenDialog&>(chosen) : asked;
    ConsoleMessageBox messages;

    TPrec1 model({loop, *clock, modelPort, store, shell, dialog, messages}, options.DriverParams);
    model.ReplayChosen = options.HaveReplay;
    // Allocated once: the robust decoder's windows are of fixed size.
    std::unique_ptr<TRobustDecoder> robust;
    if (options.Robust) {
        robust = std::make_unique<TRobustDecoder>();
        model.Robust = robust.get();
    }
    TDaemonReport report(stdout, options.Json, options.Verbose ? stderr : nullptr, robust.get());
    model.Events = &report;
    loop.Bind(model);

    int status = 0;
    try {
        model.FormCreate();
        if (options.SpeedMax && model.ComRec.Replay.Active == 0) {
            model.Close();
            return Fail("--speed max runs on virtual time and needs a replay file (--replay FILE)", 2);
        }
        if (model.ComRec.State == 4 && !port.LastError().empty()) {
            std::fprintf(stderr, "tempixd: %s\n", port.LastError().c_str());
        }
        TReplaySource& replay = model.Replay;
        if (model.ComRec.Replay.Active != 0 && !model.Closed() && !replay.ReplayFile().IsOpen() &&
            !model.CloseTimer.Enabled) {
            throw EInOutError(replay.ReplayFile().OpenError(), model.ComRec.Replay.FileName,
                              "cannot open replay file");
        }
        std::uint32_t polls = 0;
        bool vanishedShown = false;
        // Now and then, not at every poll: a receiver that went away (an
        // adapter pulled out) is said once, and the driver goes on with its
        // timing level showing the silence; the simulated clock follows the
        // 32-bit tick count, and reading it keeps it right across tick wraps.
        auto housekeeping = [&] {
            if (!vanishedShown && port.Vanished()) {
                vanishedShown = true;
                std::fprintf(stderr, "tempixd: %s\n", port.LastError().c_str());
            }
            if (simClock) {
                simClock->NowMs();
            }
        };
        loop.Run(model, [&] {
            // A replay that has used up its file ends the normal way.
            if (model.ReplayDone() && !model.CloseTimer.Enabled) {
                model.StopSelf();
            }
            if ((++polls & 7) == 0) {
                housekeeping();
            }
        });
    } catch (const EInOutError& e) {
        std::fflush(stdout);
        Fail("replay file \"" + e.FileName + "\": " + Reason(e.ErrorCode), 1);
        status = 1;
        try {
            model.Close();
        } catch (const EInOutError&) {
        }
    }
    std::fflush(stdout);
    return status;
}
