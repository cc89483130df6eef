// Shell verbs: doing what a file's type says a verb means ("install" on an .inf file).
#include "platform/ShellVerbs.h"

#include <cerrno>
#include <climits>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tempix {

namespace {

// The file classes this system knows by extension.
std::string FileClass(const std::string& file) {
    const std::size_t dot = file.find_last_of('.');
    const std::size_t slash = file.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return {};
    }
    return SameRegName(file.substr(dot), ".inf") ? "inffile" : std::string();
}

} // namespace

std::string StoreShellVerbs::Command(const std::string& verb, const std::string& file) {
    const std::string fileClass = FileClass(file);
    if (fileClass.empty()) {
        return {};
    }
    std::string command;
    if (store_.OpenKey("\\SOFTWARE\\Classes\\" + fileClass + "\\shell\\" + verb + "\\command", false)) {
        if (!store_.ReadString("", command)) {
            command.clear();
        }
        store_.CloseKey();
    }
    if (command.empty() && fileClass == "inffile" && SameRegName(verb, "install")) {
        command = defaultInfInstaller_;
    }
    return command;
}

bool StoreShellVerbs::Execute(const std::string& verb, const std::string& file) {
    std::string program = Command(verb, file);
    if (program.empty()) {
        return false;
    }
    std::string argument = file;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

bool RecordingShellVerbs::Execute(const std::string& verb, const std::string& file) {
    Calls.push_back({verb, file});
    return true;
}

std::string ProgramFolder() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) {
        return {};
    }
    std::string path(buffer, static_cast<std::size_t>(n));
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

} // namespace tempix
