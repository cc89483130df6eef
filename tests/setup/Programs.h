// Running setup and the installer as programs: in a folder, with an answer on standard input.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/Files.h"
#include "support/TempDir.h"

extern char** environ;

namespace tempix::test {

struct ProgramRun {
    int Status = -1; // exit code, 128 + signal, or -1 when it did not start
    std::string Out;
    std::string Err;
};

// Runs argv in folder with input as its standard input. Each "NAME=value"
// of env replaces NAME, each "NAME" alone removes it; the rest of this
// process's environment stays.
inline ProgramRun RunIn(const TempDir& scratch, const std::string& folder, const std::vector<std::string>& argv,
                        const std::string& input, const std::vector<std::string>& env) {
    const std::string in = scratch / "stdin";
    const std::string out = scratch / "stdout";
    const std::string err = scratch / "stderr";
    WriteFile(in, input);
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& v : env) {
            const std::string name = v.substr(0, v.find('='));
            replaced = replaced || entry.compare(0, name.size() + 1, name + "=") == 0;
        }
        if (!replaced) {
            entries.push_back(entry);
        }
    }
    for (const std::string& v : env) {
        if (v.find('=') != std::string::npos) {
            entries.push_back(v);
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
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ProgramRun run;
    pid_t pid = -1;
    if (posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data()) == 0) {
        int status = 0;
        if (::waitpid(pid, &status, 0) == pid) {
            run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    run.Out = ReadFile(out);
    run.Err = ReadFile(err);
    return run;
}

} // namespace tempix::test
