// Shell verbs: doing what a file's type says a verb means ("install" on an .inf file).
#include "platform/ShellVerbs.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/linux/WriteAll.h"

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

// What a child writes to standard error, passed on to ours; the last
// KeptErrorBytes are kept.
constexpr std::size_t KeptErrorBytes = 4096;

bool Executable(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::string UnsafeProgram(const std::string& path, unsigned uid) {
    if (path.empty() || path[0] != '/') {
        return "\"" + path + "\" is no absolute path";
    }
    char real[PATH_MAX];
    if (::realpath(path.c_str(), real) == nullptr) {
        return path + ": " + std::strerror(errno);
    }
    std::string at = real;
    struct stat info {};
    if (::stat(real, &info) != 0 || !S_ISREG(info.st_mode)) {
        return at + ": not a regular file";
    }
    for (;;) {
        if (::stat(at.c_str(), &info) != 0) {
            return at + ": " + std::strerror(errno);
        }
        if (info.st_uid != 0 && info.st_uid != uid) {
            return at + " belongs to another user";
        }
        // In a sticky folder (/tmp) others may add names but not take
        // away or replace one of ours.
        const bool sticky = S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0;
        if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !sticky) {
            return at + " may be changed by other users";
        }
        if (at == "/") {
            return {};
        }
        const std::size_t slash = at.find_last_of('/');
        at = slash == 0 ? std::string("/") : at.substr(0, slash);
    }
}

std::string StoreShellVerbs::Command(const std::string& verb, const std::string& file, std::string& why) {
    const std::string fileClass = FileClass(file);
    if (fileClass.empty()) {
        why = "no program is registered for \"" + file + "\"";
        return {};
    }
    const bool infInstall = fileClass == "inffile" && SameRegName(verb, "install");
    if (infInstall && !installer_.empty() && Executable(installer_)) {
        return installer_;
    }
    std::string command;
    if (store_.OpenKey("\\SOFTWARE\\Classes\\" + fileClass + "\\shell\\" + verb + "\\command", false)) {
        if (!store_.ReadString("", command)) {
            command.clear();
        }
        store_.CloseKey();
    }
    if (command.empty()) {
        why = infInstall ? "no installer: " + installer_ + " is missing and the store names none"
                         : "no program is registered for \"" + verb + "\" on \"" + file + "\"";
        return {};
    }
    if (const std::string unsafe = UnsafeProgram(command, ::geteuid()); !unsafe.empty()) {
        why = "the installer \"" + command + "\" in the store is not taken: " + unsafe;
        return {};
    }
    char real[PATH_MAX];
    return ::realpath(command.c_str(), real) != nullptr ? std::string(real) : command;
}

bool StoreShellVerbs::Execute(const std::string& verb, const std::string& file, std::string& error) {
    std::string program = Command(verb, file, error);
    if (program.empty()) {
        return false;
    }
    int errors[2];
    if (::pipe2(errors, O_CLOEXEC) != 0) {
        error = std::string("no pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    std::string argument = file;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // What this program wrote comes before what the child writes.
    std::fflush(nullptr);
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(errors[1]);
    if (spawned != 0) {
        ::close(errors[0]);
        error = program + ": " + std::strerror(spawned);
        return false;
    }
    std::string said;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(errors[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        WriteAll(STDERR_FILENO, std::string_view(buffer, static_cast<std::size_t>(n)));
        said.append(buffer, static_cast<std::size_t>(n));
        if (said.size() > KeptErrorBytes) {
            said.erase(0, said.size() - KeptErrorBytes);
        }
    }
    ::close(errors[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return true;
    }
    error = program + (WIFEXITED(status) ? " ended with exit status " + std::to_string(WEXITSTATUS(status))
                                         : " was ended by signal " + std::to_string(WTERMSIG(status)));
    while (!said.empty() && said.back() == '\n') {
        said.pop_back();
    }
    if (!said.empty()) {
        error += ":\n" + said;
    }
    return false;
}

bool RecordingShellVerbs::Execute(const std::string& verb, const std::string& file, std::string& error) {
    Calls.push_back({verb, file});
    if (!Succeeds) {
        error = Failure;
    }
    return Succeeds;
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
