// tempixd's own command-line options, beside the driver's parameters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tempix {

struct TDaemonOptions {
    bool Help = false;
    bool Version = false;
    bool Json = false;
    bool Verbose = false;
    bool DryRun = false;
    bool RefuseSet = false;
    bool Robust = false; // the second decoder runs and its labels set the clock
    bool HaveReplay = false;
    std::string ReplayFile;
    bool SpeedMax = false;
    double Speed = 1.0;
    bool EveryPoll = false; // virtual time runs every poll, skipping none
    bool HaveStartTime = false;
    std::int64_t StartTimeMs = 0; // UTC, ms since the epoch
    std::string RegistryFile;     // empty: the usual place
    // Time-service outputs: samples of the second pulses with a known true
    // time, and the receiver's own delay taken off their pulse starts.
    std::string ChronySock; // empty: none
    int NtpShmUnit = -1;    // -1: none
    double ReceiverDelayMs = 0;
    // The clock is set from the setting byte's arrival time (less the
    // character and the receiver delay), not to the second plus 150 ms.
    bool PreciseSet = false;
    bool TimeService() const { return !ChronySock.empty() || NtpShmUnit >= 0; }
    // What is left for the driver's own scan (-NoReg, -PSet..., -ReFile,
    // and anything else, which it ignores). --replay is not among them: it
    // selects replay whatever their number (TPrec1::ReplayChosen).
    std::vector<std::string> DriverParams;
};

// Parses argv after the program name. False with a message in error when
// an option is wrong.
bool ParseDaemonOptions(const std::vector<std::string>& args, TDaemonOptions& options, std::string& error);

extern const char* const DaemonUsage;

} // namespace tempix
