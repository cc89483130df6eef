// Command line of tempix-sim.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/SimSignal.h"

namespace tempix {

struct TSimCommand {
    TSimOptions Options;
    bool Help = false;
    bool Version = false;
    bool Pty = false;      // live on a pseudo-terminal, else a log file
    bool StartNow = false; // --start now: resolved from the real clock by main
    std::string OutPath;
    std::string TruthPath; // --pty: where the true pulse starts go
};

// Fills command from the arguments (argv[0] is the program). False with a
// message that names the bad argument.
bool ParseSimCommand(const std::vector<std::string>& args, TSimCommand& command, std::string& error);

std::string SimUsage();

// "YYYY-MM-DDTHH:MM[:SS]Z" to epoch seconds; false when malformed or no such time.
bool ParseUtcStart(const std::string& text, std::int64_t& epochSeconds);
// Epoch seconds as "YYYY-MM-DDTHH:MM:SSZ".
std::string FormatUtc(std::int64_t epochSeconds);

// The text lines that open a simulated log: what it is and how it was made.
std::vector<std::string> SimLogHeader(const TSimCommand& command);

} // namespace tempix
