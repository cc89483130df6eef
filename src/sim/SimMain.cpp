// tempix-sim: a simulated MSF receiver, to a log file or live on a pseudo-terminal.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "platform/LondonTime.h"
#include "platform/PaceClock.h"
#include "platform/linux/Pty.h"
#include "sim/SimLive.h"
#include "sim/SimLog.h"
#include "sim/SimOptions.h"
#include "tempix/core/About.h"

int main(int argc, char** argv) {
    using namespace tempix;
    const std::vector<std::string> args(argv, argv + argc);
    TSimCommand command;
    std::string error;
    if (!ParseSimCommand(args, command, error)) {
        std::cerr << "tempix-sim: " << error << "\nTry 'tempix-sim --help'.\n";
        return 2;
    }
    if (command.Help) {
        std::cout << SimUsage();
        return 0;
    }
    if (command.Version) {
        std::cout << "tempix-sim " << ProductVersion << '\n' << LicenseLine << '\n' << WarrantyLines << '\n';
        return 0;
    }
    if (!UseLondonZone(error)) {
        std::cerr << "tempix-sim: " << error << '\n';
        return 1;
    }
    LinuxPaceClock clock;

    if (!command.Pty) {
        if (command.StartNow) {
            command.Options.StartUtc = NextFullSecond(clock).Utc;
        }
        TSimLogStats stats;
        if (!WriteSimLog(command.Options, SimLogHeader(command), command.OutPath, stats, error)) {
            std::cerr << "tempix-sim: " << error << '\n';
            return 1;
        }
        return 0;
    }

    TPty pty;
    if (!OpenPty(pty, error)) {
        std::cerr << "tempix-sim: cannot open a pseudo-terminal: " << error << '\n';
        return 1;
    }
    std::cout << "PTY " << pty.SlavePath << std::endl;
    const TLiveStart start = NextFullSecond(clock);
    if (command.StartNow) {
        command.Options.StartUtc = start.Utc;
    }
    std::FILE* truth = nullptr;
    if (!command.TruthPath.empty()) {
        truth = std::fopen(command.TruthPath.c_str(), "w");
        if (truth == nullptr) {
            std::cerr << "tempix-sim: cannot write " << command.TruthPath << '\n';
            ClosePty(pty);
            return 1;
        }
    }
    TSimLiveStats stats;
    const bool ok =
        RunLive(command.Options, pty, clock, start.MonotonicNs, stats, error, truth, start.Utc * 1000000000);
    if (truth != nullptr) {
        std::fclose(truth);
    }
    ClosePty(pty);
    if (stats.Dropped > 0) {
        std::cerr << "tempix-sim: " << stats.Dropped
                  << " characters dropped: nobody read the pseudo-terminal and its queue was full\n";
    }
    if (!ok) {
        std::cerr << "tempix-sim: " << error << '\n';
        return 1;
    }
    return 0;
}
