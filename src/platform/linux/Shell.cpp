// The Linux shell: stat for existing files, xdg-open for documents.
#include "platform/Shell.h"

#include <algorithm>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

namespace tempix {

bool LinuxShell::FileExists(const std::string& path) {
    // Like the runtime's FileExists: anything but a folder counts.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool LinuxShell::OpenDocument(const std::string& path) {
    // Reap viewers started earlier so none lingers as a zombie.
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [](int pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; }),
                    children_.end());

    // An argument vector, never a shell: a path with spaces, quotes or "$"
    // reaches xdg-open as exactly one argument.
    std::string program = "xdg-open";
    std::string argument = path;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    children_.push_back(pid);
    return true;
}

} // namespace tempix
