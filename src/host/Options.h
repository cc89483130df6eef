// The command-line options both programs take, and the reading that each program's own options share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tempix {

// What tempix and tempixd both take beside the driver's parameters.
struct THostOptions {
    bool Help = false;
    bool Version = false;
    bool DryRun = false;
    bool RefuseSet = false;
    bool Robust = false; // the second decoder runs; on a port its labels set the clock
    bool HaveReplay = false;
    std::string ReplayFile;
    bool SpeedMax = false; // virtual time: tempixd runs it, tempix refuses it
    double Speed = 1.0;
    bool HaveStartTime = false;
    std::int64_t StartTimeMs = 0; // UTC, ms since the epoch
    std::string RegistryFile;     // empty: the usual place
    // The receiver's own delay, taken off the pulse starts of the time
    // samples and, with --precise-set, off the setting.
    double ReceiverDelayMs = 0;
    // The clock is set from the setting byte's arrival time (less the
    // character and the receiver delay), not to the second plus 150 ms.
    bool PreciseSet = false;
    // What is left for the driver's own scan (-NoReg, -PSet..., -ReFile,
    // and anything else, which it ignores). --replay is not among them: it
    // selects replay whatever their number (TPrec1::ReplayChosen).
    std::vector<std::string> DriverParams;
};

// How a reader of options found the argument at its place.
enum class TOptionRead { NotThis, Taken, Wrong };

// The argument is the option name, alone or as name=value.
bool IsOption(const std::string& arg, const std::string& name);
// The value of the option at args[i], from name=value or the next argument
// (then i moves on to it). False with the message when there is none.
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name,
               std::string& value, std::string& error);

// tempixd's time-service options at args[i] (--chrony-sock PATH into
// chronySock, --ntp-shm UNIT into ntpShmUnit; i moves past the value).
// tempix refuses these options, but reads their values first, so that
// both programs say the same of a wrong value.
TOptionRead ReadTimeServiceOption(const std::vector<std::string>& args, std::size_t& i,
                                  std::string& chronySock, int& ntpShmUnit, std::string& error);

// A program's own options: reads the one at args[i] (moving i past its
// value), or says it is none of them.
using TOwnOptionReader =
    std::function<TOptionRead(const std::vector<std::string>& args, std::size_t& i, std::string& error)>;

// Reads argv after the program name: the program's own options, the
// shared ones, and the rest for the driver's scan. False with a message in
// error at the first option that is unknown or has a wrong value.
bool ParseHostOptions(const std::vector<std::string>& args, THostOptions& options,
                      const TOwnOptionReader& own, std::string& error);

// The combinations that cannot run: --start-time and --refuse-set without
// --dry-run, and the options that need arrival times from the live port
// with a replay: the time-service outputs (timeService, asked for through
// a program's own options) and --precise-set. False with a message.
bool CheckHostOptions(const THostOptions& options, bool timeService, std::string& error);

} // namespace tempix
