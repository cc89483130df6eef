// tempix's command line: the shared options, with what needs tempixd's console or virtual time refused.
#include "host/GuiOptions.h"

namespace tempix {

// Turns a window program's command line into THostOptions and holds the help text for it.
// ParseGuiOptions works in two stages: ParseHostOptions walks the arguments with a local reader
// that merely notes tempixd's options in TRefused, and then the noted options and unfit
// combinations are turned down one after another. The first test that fails supplies the message,
// so the order of the tests decides what the user is told.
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
    "  --robust             also decode through heavy noise; on a port its labels set\n"
    "                       the clock\n"
    "  --precise-set        set the clock by the arrival time of the byte it is set at,\n"
    "                       less 9.5 bit times and the receiver delay (live port only)\n"
    "  --receiver-delay MS  the receiver's own delay, for --precise-set (default 0)\n"
    "  --registry FILE      settings file (default $TEMPIX_REGISTRY, then the usual place)\n"
    "  --help               show this help and exit\n"
    "  --version            show the version and exit\n";

namespace {

// tempixd's own options that were given, refused once the whole command
// line is read, so that a wrong value or an unknown option is said first.
struct TRefused {
    bool EveryPoll = false;   // --every-poll
    bool Console = false;     // --json, --verbose
    bool TimeService = false; // --chrony-sock, --ntp-shm
};

} // namespace

// On false, options may already be partly filled. Help and Version get no early way out: "--help
// --json" is still refused.
bool ParseGuiOptions(const std::vector<std::string>& args, THostOptions& options, std::string& error) {
    TRefused refused;
    // Tried before the shared reader. It holds a reference to refused, so it must not outlive this
    // call.
    auto own = [&refused](const std::vector<std::string>& all, std::size_t& i, std::string& wrong) {
        const std::string& arg = all[i];
        if (arg == "--json" || arg == "--verbose") {
            refused.Console = true;
        } else if (arg == "--every-poll") {
            refused.EveryPoll = true;
        } else {
            // The values read go no further: path and unit are there so that the shared reader can
            // check them.
            std::string path;
            int unit = 0;
            const TOptionRead read = ReadTimeServiceOption(all, i, path, unit, wrong);
            // The "or" keeps an earlier hit: in "--ntp-shm 0 --robust" the call for --robust
            // returns NotThis and would otherwise clear the flag.
            refused.TimeService = refused.TimeService || read == TOptionRead::Taken;
            return read;
        }
        return TOptionRead::Taken;
    };
    // The parse fills in TimeService, so the check has to come second.
    if (!ParseHostOptions(args, options, own, error) ||
        !CheckHostOptions(options, refused.TimeService, error)) {
        return false;
    }
    // A later factor undoes max: "--speed max --speed 20" passes.
    if (options.SpeedMax) {
        error = "--speed max runs on virtual time, which only tempixd has; give a factor such as --speed 20";
        return false;
    }
    if (refused.EveryPoll) {
        error = "--every-poll works on virtual time, which only tempixd has";
        return false;
    }
    if (refused.Console) {
        error = "--json and --verbose write to the console: they are options of tempixd";
        return false;
    }
    // A delay of 0 equals the default and passes; "--receiver-delay 5" is refused unless
    // --precise-set is given too.
    if (refused.TimeService || (options.ReceiverDelayMs != 0.0 && !options.PreciseSet)) {
        error =
            "--chrony-sock, --ntp-shm and --receiver-delay feed a time service: they are options of tempixd "
            "(--receiver-delay also goes with --precise-set)";
        return false;
    }
    return true;
}

} // namespace tempix
