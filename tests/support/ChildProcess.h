// A program started by a test, with its standard output and error going to
// files and chosen environment variables replaced.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "support/Files.h"

extern char** environ;

namespace tempix::test {

struct ChildResult {
    int Status = -1; // the exit code, 128 + the signal, or -1 if it never ran
    std::string Out;
    std::string Err;
};

class ChildProcess {
  public:
    // argv[0] is the program's path. Each "NAME=value" of env replaces NAME
    // in this process's environment, or adds it; a "NAME" alone removes it.
    // Standard input is the file inPath (empty by default); folder, when
    // given, is the program's current folder.
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 std::string outPath, std::string errPath, const std::string& inPath = "/dev/null",
                 const std::string& folder = {})
        : outPath_(std::move(outPath)), errPath_(std::move(errPath)) {
        std::vector<std::string> entries;
        for (char** e = environ; *e != nullptr; ++e) {
            if (!Replaced(*e, env)) {
                entries.emplace_back(*e);
            }
        }
        for (const std::string& e : env) {
            if (e.find('=') != std::string::npos) {
                entries.push_back(e);
            }
        }
        std::vector<char*> cargv;
        for (const std::string& a : argv) {
            cargv.push_back(const_cast<char*>(a.c_str()));
        }
        cargv.push_back(nullptr);
        std::vector<char*> cenv;
        for (const std::string& e : entries) {
            cenv.push_back(const_cast<char*>(e.c_str()));
        }
        cenv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!folder.empty()) {
            posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        }
        posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, cargv[0], &actions, nullptr, cargv.data(), cenv.data()) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    // A program still running when the test ends is killed and reaped.
    ~ChildProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits for the end; the result carries everything the program wrote.
    ChildResult Wait() {
        int status = 0;
        if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_) {
            status_ = Decode(status);
        }
        pid_ = -1;
        return {status_, Out(), Err()};
    }
    // The exit status, or -1 while the program still runs.
    int Poll() {
        int status = 0;
        if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            status_ = Decode(status);
        }
        return pid_ > 0 ? -1 : status_;
    }
    pid_t Pid() const { return pid_; }
    void Signal(int sig) const {
        if (pid_ > 0) {
            ::kill(pid_, sig);
        }
    }

    // What the program has written so far.
    std::string Out() const { return ReadFile(outPath_); }
    std::string Err() const { return ReadFile(errPath_); }

  private:
    static bool Replaced(const std::string& entry, const std::vector<std::string>& env) {
        for (const std::string& e : env) {
            const std::string name = e.substr(0, e.find('=')) + "=";
            if (entry.compare(0, name.size(), name) == 0) {
                return true;
            }
        }
        return false;
    }
    static int Decode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

    std::string outPath_;
    std::string errPath_;
    pid_t pid_ = -1;
    int status_ = -1;
};

} // namespace tempix::test
