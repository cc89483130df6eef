// setup: the setup launcher, talking to the user in message boxes (or on the terminal without a display).
#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/DiskSpace.h"
#include "platform/DriveMap.h"
#include "platform/FileRegistry.h"
#include "platform/MessageDialog.h"
#include "platform/ShellVerbs.h"
#include "platform/SystemFolders.h"
#include "setup/Setup.h"

using namespace tempix;

namespace {

// A helper shipped beside setup, else one found on PATH.
std::string Beside(const std::string& folder, const std::string& name) {
    const std::string path = folder + "/" + name;
    return !folder.empty() && ::access(path.c_str(), X_OK) == 0 ? path : name;
}

} // namespace

int main() {
    // No arguments are taken: the store is where the driver finds it.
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

    const std::string folder = ProgramFolder();
    PluginMessageDialog windowBoxes;
    ConsoleMessageDialog terminalBoxes(stdin, stdout);
    MessageDialog& boxes = windowBoxes.Load(folder + "/libtempix-setup-qt.so")
                               ? static_cast<MessageDialog&>(windowBoxes)
                               : static_cast<MessageDialog&>(terminalBoxes);
    StoreShellVerbs verbs(store, Beside(folder, "tempix-inf-install"));

    TSetupSystem sys{reg, disks, boxes, verbs};
    return RunSetup(sys);
}
