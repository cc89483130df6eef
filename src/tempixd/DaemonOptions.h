// tempixd's command line: the shared options and its own, the console outputs and the time service.
#pragma once

#include <string>
#include <vector>

#include "host/Options.h"

namespace tempix {

struct TDaemonOptions : THostOptions {
    bool Json = false;
    bool Verbose = false;
    bool EveryPoll = false; // virtual time runs every poll, skipping none
    // Time-service outputs: samples of the second pulses with a known true
    // time, with the receiver's delay (ReceiverDelayMs) taken off their
    // pulse starts.
    std::string ChronySock; // empty: none
    int NtpShmUnit = -1;    // -1: none
    bool TimeService() const { return !ChronySock.empty() || NtpShmUnit >= 0; }
};

// Parses argv after the program name. False with a message in error when
// an option is wrong.
bool ParseDaemonOptions(const std::vector<std::string>& args, TDaemonOptions& options, std::string& error);

extern const char* const DaemonUsage;

} // namespace tempix
