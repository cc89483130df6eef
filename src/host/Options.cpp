// The command-line options both programs take, and the reading that each program's own options share.
#include "host/Options.h"

#include <cstdlib>

#include "platform/UtcText.h"

namespace tempix {

namespace {

// Sorts command-line arguments into option fields and driver parameters, and rejects values and
// combinations that cannot be used. ParseHostOptions offers an argument to the program's own
// reader, then to ReadHostOption, and keeps what neither knows for the driver unless it looks like
// a long option. The readers share the index i by reference: TakeValue leaves it on a value taken
// from the next argument, and the loop's increment then steps past it. CheckHostOptions is a
// separate pass for after the parse, because options may come in any order.
constexpr double MinSpeed = 0.001;
constexpr double MaxSpeed = 1e6;

// The whole text is a number from low to high.
bool NumberIn(const std::string& value, double low, double high, double& number) {
    // strtod stops at the first character it cannot use, so "5ms" leaves end at the "m" and fails.
    // An empty text would leave end at the terminator and needs its own test; NaN fails both
    // comparisons. number is overwritten even when the result is false.
    char* end = nullptr;
    number = std::strtod(value.c_str(), &end);
    return !value.empty() && end != nullptr && *end == '\0' && number >= low && number <= high;
}

// A shared option at args[i].
TOptionRead ReadHostOption(const std::vector<std::string>& args, std::size_t& i, THostOptions& options,
                           std::string& error) {
    // Bound to the element before TakeValue can move i, so arg stays the option's name throughout.
    // The plain flags match exactly: "--robust=1" is NotThis and ends as an unknown option.
    const std::string& arg = args[i];
    std::string value;
    if (arg == "--help") {
        options.Help = true;
    } else if (arg == "--version") {
        options.Version = true;
    } else if (arg == "--dry-run") {
        options.DryRun = true;
    } else if (arg == "--robust") {
        options.Robust = true;
    } else if (arg == "--precise-set") {
        options.PreciseSet = true;
    } else if (arg == "--refuse-set") {
        options.RefuseSet = true;
    } else if (IsOption(arg, "--replay")) {
        if (!TakeValue(args, i, "--replay", value, error)) {
            return TOptionRead::Wrong;
        }
        // A flag of its own, since "--replay=" gives an empty file name and still selects replay.
        options.HaveReplay = true;
        options.ReplayFile = value;
    } else if (IsOption(arg, "--speed")) {
        if (!TakeValue(args, i, "--speed", value, error)) {
            return TOptionRead::Wrong;
        }
        if (value == "max") {
            options.SpeedMax = true;
        } else {
            // The range tests below are negated on purpose: "speed < MinSpeed" would be false for
            // NaN and let it through.
            char* end = nullptr;
            const double speed = std::strtod(value.c_str(), &end);
            // Below a thousandth a wait of a few seconds no longer fits
            // the loop's integer milliseconds; NaN and infinity fail too.
            if (value.empty() || end == nullptr || *end != '\0' || !(speed >= MinSpeed) ||
                !(speed <= MaxSpeed)) {
                error = "--speed wants max or a number from 0.001 to 1000000, not \"" + value + "\"";
                return TOptionRead::Wrong;
            }
            // The last --speed wins, so a number clears an earlier max.
            options.SpeedMax = false;
            options.Speed = speed;
        }
    } else if (IsOption(arg, "--start-time")) {
        if (!TakeValue(args, i, "--start-time", value, error)) {
            return TOptionRead::Wrong;
        }
        if (!ParseUtcText(value, options.StartTimeMs)) {
            error = "--start-time wants YYYY-MM-DDTHH:MM[:SS]Z, not \"" + value + "\"";
            return TOptionRead::Wrong;
        }
        // Zero is a valid start time (the epoch itself), so the flag tells whether one was given.
        options.HaveStartTime = true;
    } else if (IsOption(arg, "--registry")) {
        if (!TakeValue(args, i, "--registry", value, error)) {
            return TOptionRead::Wrong;
        }
        options.RegistryFile = value;
    } else if (IsOption(arg, "--receiver-delay")) {
        if (!TakeValue(args, i, "--receiver-delay", value, error)) {
            return TOptionRead::Wrong;
        }
        // Read into a local first, so a rejected value leaves ReceiverDelayMs as it was.
        double ms = 0;
        if (!NumberIn(value, -1000, 1000, ms)) {
            error = "--receiver-delay wants milliseconds from -1000 to 1000, not \"" + value + "\"";
            return TOptionRead::Wrong;
        }
        options.ReceiverDelayMs = ms;
    } else {
        return TOptionRead::NotThis;
    }
    return TOptionRead::Taken;
}

} // namespace

// Including the "=" in the comparison keeps longer names apart: "--speed=20" matches "--speed",
// "--speedy" does not.
bool IsOption(const std::string& arg, const std::string& name) {
    return arg == name || (arg.size() > name.size() && arg.compare(0, name.size() + 1, name + "=") == 0);
}

bool TakeValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name,
               std::string& value, std::string& error) {
    const std::string& arg = args[i];
    // Only the "=" right after the name separates, so "--replay=a=b" gives "a=b".
    if (arg.size() > name.size() && arg.compare(0, name.size() + 1, name + "=") == 0) {
        value = arg.substr(name.size() + 1);
        return true;
    }
    // Only a missing argument counts as no value. The next one is taken whatever it looks like,
    // which lets "--receiver-delay -5" work but also makes "--replay --dry-run" name a file
    // "--dry-run".
    if (i + 1 >= args.size()) {
        error = "option " + name + " needs a value";
        return false;
    }
    value = args[++i];
    return true;
}

// The outputs are written only once a value has passed its check; on NotThis, i and both outputs
// are untouched.
TOptionRead ReadTimeServiceOption(const std::vector<std::string>& args, std::size_t& i,
                                  std::string& chronySock, int& ntpShmUnit, std::string& error) {
    const std::string& arg = args[i];
    std::string value;
    if (IsOption(arg, "--chrony-sock")) {
        if (!TakeValue(args, i, "--chrony-sock", value, error)) {
            return TOptionRead::Wrong;
        }
        if (value.empty() || value.size() > 107) {
            error = "--chrony-sock wants a socket path of 1 to 107 characters, not \"" + value + "\"";
            return TOptionRead::Wrong;
        }
        chronySock = value;
        return TOptionRead::Taken;
    }
    if (IsOption(arg, "--ntp-shm")) {
        if (!TakeValue(args, i, "--ntp-shm", value, error)) {
            return TOptionRead::Wrong;
        }
        double unit = 0;
        // The range is tested first, so the cast to int cannot overflow. "2.5" is cast to 2,
        // differs and is refused; "2.0" passes as 2.
        if (!NumberIn(value, 0, 255, unit) || unit != static_cast<int>(unit)) {
            error = "--ntp-shm wants a unit number from 0 to 255, not \"" + value + "\"";
            return TOptionRead::Wrong;
        }
        ntpShmUnit = static_cast<int>(unit);
        return TOptionRead::Taken;
    }
    return TOptionRead::NotThis;
}

bool ParseHostOptions(const std::vector<std::string>& args, THostOptions& options,
                      const TOwnOptionReader& own, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        // own must hold a callable, as calling an empty std::function throws. Going first, it
        // would win over a shared option of the same name.
        TOptionRead read = own(args, i, error);
        if (read == TOptionRead::NotThis) {
            read = ReadHostOption(args, i, options, error);
        }
        if (read == TOptionRead::Wrong) {
            return false;
        }
        if (read == TOptionRead::Taken) {
            continue;
        }
        // NotThis left i where it was, so this is still the unread argument. "--foo" is refused,
        // while "-NoReg" and a bare "--" go to the driver in their order.
        const std::string& arg = args[i];
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            error = "unknown option " + arg;
            return false;
        }
        options.DriverParams.push_back(arg);
    }
    return true;
}

bool CheckHostOptions(const THostOptions& options, bool timeService, std::string& error) {
    if ((options.HaveStartTime || options.RefuseSet) && !options.DryRun) {
        error = "--start-time and --refuse-set need --dry-run";
        return false;
    }
    if (timeService && options.HaveReplay) {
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
