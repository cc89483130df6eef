// tempixd's command line: the shared options and its own, the console outputs and the time service.
#include "tempixd/DaemonOptions.h"

namespace tempix {

// Holds the help text and reads the command line into one TDaemonOptions. The shared parser fills
// the inherited part and is handed a function for the daemon's own options, which writes to the
// same object. Once all arguments are read, a second step checks the options against each other.
// The help text is a plain string that the parsing never consults, so a new option has to be
// entered in both places.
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
    "  --robust             also decode through heavy noise; on a port its labels set\n"
    "                       the clock and give the time samples\n"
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

bool ParseDaemonOptions(const std::vector<std::string>& args, TDaemonOptions& options, std::string& error) {
    // The captured reference means options are stored as they are met, so after a failed parse the
    // object may be partly filled. The index is a reference too, which lets an option that has a
    // value step past it.
    auto own = [&options](const std::vector<std::string>& all, std::size_t& i, std::string& wrong) {
        const std::string& arg = all[i];
        if (arg == "--json") {
            options.Json = true;
        } else if (arg == "--verbose") {
            options.Verbose = true;
        } else if (arg == "--every-poll") {
            options.EveryPoll = true;
        } else {
            // Both returns must have the same type, TOptionRead, because the lambda's return type
            // is deduced from them.
            return ReadTimeServiceOption(all, i, options.ChronySock, options.NtpShmUnit, wrong);
        }
        return TOptionRead::Taken;
    };
    // The order matters: && runs the check only after a successful parse, and TimeService() is
    // evaluated only then, when ChronySock and NtpShmUnit have their final values.
    return ParseHostOptions(args, options, own, error) &&
           CheckHostOptions(options, options.TimeService(), error);
}

} // namespace tempix
