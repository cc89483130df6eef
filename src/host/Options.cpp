// tempixd's own command-line options, beside the driver's parameters.
#include "host/Options.h"

#include <cstdlib>

#include "platform/UtcText.h"

namespace tempix {

const char* const DaemonUsage =
    "Usage: tempixd [OPTION]... [-NoReg] [-PSet<port>,<baud>,<popup>,<log>,<f5>,<f6>] [-ReFile]\n"
    "Runs the MSF time receiver driver without windows.\n"
    "\n"
    "Driver parameters (compared exactly, upper and lower case differing):\n"
    "  -NoReg               do not load the stored settings\n"
    "  -PSet...             preset port number, bit rate, pop-up delay, log file, one-sync\n"
    "  -ReFile              replay a recorded log instead of reading the port\n"
    "\n"
    "Options:\n"
    "  --replay FILE        replay FILE (what -ReFile asks for on the terminal)\n"
    "  --speed max|N        run on virtual time as fast as possible, or N times real time\n"
    "                       (N from 0.001 to 1000000)\n"
    "  --every-poll         on virtual time run every poll, also those that would\n"
    "                       change nothing (slower, with the same results)\n"
    "  --dry-run            set a simulated system clock instead of the real one\n"
    "  --start-time T       simulated clock start, YYYY-MM-DDTHH:MM[:SS]Z (default: now)\n"
    "  --refuse-set         the simulated clock refuses every setting\n"
    "  --json               one JSON object per line for every minute marker\n"
    "  --robust             also decode through heavy noise; its labels set the clock\n"
    "  --precise-set        set the clock by the arrival time of the byte it is set at,\n"
    "                       less 9.5 bit times and the receiver delay (live port only)\n"
    "  --registry FILE      settings file (default $TEMPIX_REGISTRY, then the usual place)\n"
    "  --verbose            at every minute marker, the signal timing level on stderr;\n"
    "                       with --json also a line per time sample\n"
    "  --chrony-sock PATH   send time samples to chronyd's SOCK reference clock at PATH\n"
    "  --ntp-shm UNIT       write time samples to NTP shared memory unit UNIT (0-255)\n"
    "  --receiver-delay MS  the receiver's own delay, taken off every pulse start (default 0)\n"
    "  --help               show this help and exit\n"
    "  --version            show the version and exit\n";

namespace {

constexpr double MinSpeed = 0.001;
constexpr double MaxSpeed = 1e6;

bool TakeValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name,
               std::string& value, std::string& error) {
    const std::string& arg = args[i];
    if (arg.size() > name.size() && arg.compare(0, name.size() + 1, name + "=") == 0) {
        value = arg.substr(name.size() + 1);
        return true;
    }
    if (i + 1 >= args.size()) {
        error = "option " + name + " needs a value";
        return false;
    }
    value = args[++i];
    return true;
}

// The whole text is a number from low to high.
bool NumberIn(const std::string& value, double low, double high, double& number) {
    char* end = nullptr;
    number = std::strtod(value.c_str(), &end);
    return !value.empty() && end != nullptr && *end == '\0' && number >= low && number <= high;
}

bool Is(const std::string& arg, const std::string& name) {
    return arg == name || (arg.size() > name.size() && arg.compare(0, name.size() + 1, name + "=") == 0);
}

} // namespace

bool ParseDaemonOptions(const std::vector<std::string>& args, TDaemonOptions& options, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string value;
        if (arg == "--help") {
            options.Help = true;
        } else if (arg == "--version") {
            options.Version = true;
        } else if (arg == "--json") {
            options.Json = true;
        } else if (arg == "--verbose") {
            options.Verbose = true;
        } else if (arg == "--every-poll") {
            options.EveryPoll = true;
        } else if (arg == "--dry-run") {
            options.DryRun = true;
        } else if (arg == "--robust") {
            options.Robust = true;
        } else if (arg == "--precise-set") {
            options.PreciseSet = true;
        } else if (arg == "--refuse-set") {
            options.RefuseSet = true;
        } else if (Is(arg, "--replay")) {
            if (!TakeValue(args, i, "--replay", value, error)) {
                return false;
            }
            options.HaveReplay = true;
            options.ReplayFile = value;
        } else if (Is(arg, "--speed")) {
            if (!TakeValue(args, i, "--speed", value, error)) {
                return false;
            }
            if (value == "max") {
                options.SpeedMax = true;
            } else {
                char* end = nullptr;
                const double speed = std::strtod(value.c_str(), &end);
                // Below a thousandth a wait of a few seconds no longer fits
                // the loop's integer milliseconds; NaN and infinity fail too.
                if (value.empty() || end == nullptr || *end != '\0' || !(speed >= MinSpeed) ||
                    !(speed <= MaxSpeed)) {
                    error = "--speed wants max or a number from 0.001 to 1000000, not \"" + value + "\"";
                    return false;
                }
                options.SpeedMax = false;
                options.Speed = speed;
            }
        } else if (Is(arg, "--start-time")) {
            if (!TakeValue(args, i, "--start-time", value, error)) {
                return false;
            }
            if (!ParseUtcText(value, options.StartTimeMs)) {
                error = "--start-time wants YYYY-MM-DDTHH:MM[:SS]Z, not \"" + value + "\"";
                return false;
            }
            options.HaveStartTime = true;
        } else if (Is(arg, "--registry")) {
            if (!TakeValue(args, i, "--registry", value, error)) {
                return false;
            }
            options.RegistryFile = value;
        } else if (Is(arg, "--chrony-sock")) {
            if (!TakeValue(args, i, "--chrony-sock", value, error)) {
                return false;
            }
            if (value.empty() || value.size() > 107) {
                error = "--chrony-sock wants a socket path of 1 to 107 characters, not \"" + value + "\"";
                return false;
            }
            options.ChronySock = value;
        } else if (Is(arg, "--ntp-shm")) {
            if (!TakeValue(args, i, "--ntp-shm", value, error)) {
                return false;
            }
            double unit = 0;
            if (!NumberIn(value, 0, 255, unit) || unit != static_cast<int>(unit)) {
                error = "--ntp-shm wants a unit number from 0 to 255, not \"" + value + "\"";
                return false;
            }
            options.NtpShmUnit = static_cast<int>(unit);
        } else if (Is(arg, "--receiver-delay")) {
            if (!TakeValue(args, i, "--receiver-delay", value, error)) {
                return false;
            }
            double ms = 0;
            if (!NumberIn(value, -1000, 1000, ms)) {
                error = "--receiver-delay wants milliseconds from -1000 to 1000, not \"" + value + "\"";
                return false;
            }
            options.ReceiverDelayMs = ms;
        } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            error = "unknown option " + arg;
            return false;
        } else {
            options.DriverParams.push_back(arg);
        }
    }
    if ((options.HaveStartTime || options.RefuseSet) && !options.DryRun) {
        error = "--start-time and --refuse-set need --dry-run";
        return false;
    }
    if (options.TimeService() && options.HaveReplay) {
        error = "--chrony-sock and --ntp-shm need the live port: a replay has no arrival times";
        return false;
    }
    if (options.PreciseSet && options.HaveReplay) {
        error = "--precise-set needs the live port: a replay has no arrival times";
        return false;
    }
    return true;
}

} // namespace tempix
