// setup.exe: the setup launcher on Windows, in message boxes, handing tempix.inf to the system's INF installer.
#include <cstdio>
#include <string>

#include "platform/win32/Win32Platform.h"
#include "setup/Setup.h"

using namespace tempix;

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "--version") {
            const std::string text =
                arg == "--help" ? SetupHelpText() : SetupVersionText(TEMPIX_SETUP_VERSION);
            std::fputs(text.c_str(), stdout);
            return SetupDone;
        }
    }
    // tempix.inf beside setup.exe, never one in the folder it was started from.
    const std::string folder = Win32ProgramFolder();
    if (folder.empty()) {
        return SetupFailed;
    }
    Win32Registry reg;
    Win32DiskSpace disks;
    Win32MessageDialog boxes;
    Win32ShellVerbs verbs;
    TSetupSystem sys{reg, disks, boxes, verbs, folder + "\\" + SetupInfFile};
    return RunSetup(sys);
}
