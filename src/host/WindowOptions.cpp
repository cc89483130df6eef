// What the window programs (tempix, tempix.exe) take from the command line, and their single instance.
#include "host/WindowOptions.h"

#include <cstdio>
#include <cstring>

#include "host/Options.h"
#include "platform/Dialogs.h"
#include "platform/EInOutError.h"
#include "platform/InstanceLock.h"
#include "tempix/core/About.h"

namespace tempix {

const char* const GuiUsage =
    "Usage: tempix [OPTION]... [-NoReg] [-PSet<port>,<baud>,<popup>,<log>,<f5>,<f6>] [-ReFile]\n"
    "Runs the MSF time receiver driver with its window and tray icon.\n"
    "\n"
    "Driver parameters (compared exactly, upper and lower case differing):\n"
    "  -NoReg               do not load the stored settings\n"
    "  -PSet...             preset port number, bit rate, pop-up delay, log file, one-sync\n"
    "  -ReFile              replay a recorded log instead of reading the port (asks for the file)\n"
    "\n"
    "Options:\n"
    "  --replay FILE        replay FILE (what -ReFile asks for)\n"
    "  --speed N            run N times faster than real time\n"
    "  --dry-run            set a simulated system clock instead of the real one\n"
    "  --start-time T       simulated clock start, YYYY-MM-DDTHH:MM[:SS]Z (default: now)\n"
    "  --refuse-set         the simulated clock refuses every setting\n"
    "  --robust             also decode through heavy noise; its labels set the clock\n"
    "  --precise-set        set the clock by the arrival time of the byte it is set at,\n"
    "                       less 9.5 bit times and the receiver delay (live port only)\n"
    "  --receiver-delay MS  the receiver's own delay, for --precise-set (default 0)\n"
    "  --registry FILE      settings file (default $TEMPIX_REGISTRY, then the usual place)\n"
    "  --help               show this help and exit\n"
    "  --version            show the version and exit\n";

namespace {

constexpr const char* AlreadyRunning = "Orvik Skyvane already running";
constexpr const char* ClockError = "Orvik Clock Error";

} // namespace

bool ParseGuiOptions(const std::vector<std::string>& args, TDaemonOptions& options, std::string& error) {
    if (!ParseDaemonOptions(args, options, error)) {
        return false;
    }
    if (options.SpeedMax) {
        error = "--speed max runs on virtual time, which only tempixd has; give a factor such as --speed 20";
        return false;
    }
    if (options.Json || options.Verbose) {
        error = "--json and --verbose write to the console: they are options of tempixd";
        return false;
    }
    if (options.TimeService() || (options.ReceiverDelayMs != 0.0 && !options.PreciseSet)) {
        error =
            "--chrony-sock, --ntp-shm and --receiver-delay feed a time service: they are options of tempixd "
            "(--receiver-delay also goes with --precise-set)";
        return false;
    }
    return true;
}

std::optional<int> TakeWindowOptions(const std::vector<std::string>& args, TDaemonOptions& options) {
    std::string error;
    if (!ParseGuiOptions(args, options, error)) {
        std::fprintf(stderr, "tempix: %s (see tempix --help)\n", error.c_str());
        return 2;
    }
    if (options.Help) {
        std::fputs(GuiUsage, stdout);
        return 0;
    }
    if (options.Version) {
        std::printf("tempix %s\n%s\n%s\n", ProductVersion, LicenseLine, WarrantyLines);
        return 0;
    }
    return std::nullopt;
}

std::string PollStoppedText(std::exception_ptr error) {
    std::string why;
    try {
        std::rethrow_exception(error);
    } catch (const EInOutError& e) {
        why = "\"" + e.FileName + "\": " + std::strerror(e.ErrorCode);
    } catch (const std::exception& e) {
        why = e.what();
    } catch (...) {
        why = "unknown error";
    }
    return "The poll stopped: " + why;
}

int TakeInstance(InstanceLock& lock, UserMessageBox& messages) {
    if (lock.Acquire()) {
        return 0;
    }
    if (!lock.Problem().empty()) {
        messages.Show(lock.Problem(), ClockError, MessageIcon::Error);
        return 1;
    }
    messages.Show(AlreadyRunning, ClockError, MessageIcon::None);
    return 255;
}

} // namespace tempix
