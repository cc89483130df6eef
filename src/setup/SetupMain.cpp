// setup: the setup launcher, talking to the user in message boxes (or on the terminal without a display).
#include <cstdio>
#include <string>

#include "platform/DiskSpace.h"
#include "platform/DriveMap.h"
#include "platform/FileRegistry.h"
#include "platform/MessageDialog.h"
#include "platform/ShellVerbs.h"
#include "platform/SystemFolders.h"
#include "setup/Setup.h"

using namespace tempix;

int main(int argc, char** argv) {
    // Only these two are answered, before anything is read or written;
    // every other argument is ignored, as setup has always done.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "--version") {
            const std::string text =
                arg == "--help" ? SetupHelpText() : SetupVersionText(TEMPIX_SETUP_VERSION);
            std::fputs(text.c_str(), stdout);
            return SetupDone;
        }
    }
    // The store is where the driver finds it.
    const std::string storePath = RegistryPath("", RegistryPathEnv::Current());
    FileRegistry store(storePath);
    DriveMap drives;
    for (const std::string& problem : drives.Load(store)) {
        std::fprintf(stderr, "setup: %s: %s\n", storePath.c_str(), problem.c_str());
    }
    if (!store.LastError().empty()) {
        std::fprintf(stderr, "setup: %s\n", store.LastError().c_str());
    }
    SystemRegistry reg(store);
    DriveDiskSpace disks(drives);

    // Everything setup hands on comes from its own folder: the INF file
    // and the installer shipped with it, not what lies in the folder it was
    // started from.
    const std::string folder = ProgramFolder();
    if (folder.empty()) {
        std::fputs("setup: the folder of this program cannot be found out\n", stderr);
        return SetupFailed;
    }
    PluginMessageDialog windowBoxes;
    ConsoleMessageDialog terminalBoxes(stdin, stdout);
    MessageDialog& boxes = windowBoxes.Load(folder + "/libtempix-setup-qt.so")
                               ? static_cast<MessageDialog&>(windowBoxes)
                               : static_cast<MessageDialog&>(terminalBoxes);
    StoreShellVerbs verbs(store, folder + "/tempix-inf-install");

    TSetupSystem sys{reg, disks, boxes, verbs, folder + "/" + SetupInfFile};
    std::printf("setup: the installation file is %s\n", sys.Inf.c_str());
    std::fflush(stdout);
    return RunSetup(sys);
}
