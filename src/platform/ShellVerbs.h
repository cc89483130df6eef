// Shell verbs: doing what a file's type says a verb means ("install" on an .inf file).
#pragma once

#include <string>
#include <vector>

#include "platform/Registry.h"

namespace tempix {

// The key whose unnamed value names the program that installs an .inf file.
inline constexpr const char* InfInstallCommandKey = "\\SOFTWARE\\Classes\\inffile\\shell\\install\\command";

class ShellVerbs {
  public:
    virtual ~ShellVerbs() = default;
    // Runs the verb on the file (a path as given) and waits for its
    // program. True when the program ran and ended with exit status 0;
    // false with error saying why not: the file's type has no such verb,
    // its program is not taken or did not start, or how it ended, with what
    // it wrote to standard error.
    virtual bool Execute(const std::string& verb, const std::string& file, std::string& error) = 0;
};

// The verbs of this system. "install" on an .inf file (class "inffile")
// runs installer, the one shipped beside the caller, when that is an
// executable file. Only without it is the program taken that the store
// registers: the unnamed text value of
// "\SOFTWARE\Classes\<class>\shell\<verb>\command", and only when it is an
// absolute path that resolves to a regular file which, like every folder
// above it, is owned by root or the calling user and writable by no one
// else (see UnsafeProgram); whoever could change it would run code as the
// next user. It is
// never looked up in PATH. The program gets the file as its one argument,
// through an argument vector, never a shell; what it writes to standard
// error is passed on and kept for the error text.
class StoreShellVerbs final : public ShellVerbs {
  public:
    StoreShellVerbs(Registry& store, std::string installer)
        : store_(store), installer_(std::move(installer)) {}
    bool Execute(const std::string& verb, const std::string& file, std::string& error) override;

    // The program that the verb runs for the file; empty with why when none
    // is taken.
    std::string Command(const std::string& verb, const std::string& file, std::string& why);

  private:
    Registry& store_;
    std::string installer_;
};

// Records the verbs asked for; each answers Succeeds, failing with Failure.
class RecordingShellVerbs final : public ShellVerbs {
  public:
    struct Call {
        std::string Verb;
        std::string File;
    };
    bool Execute(const std::string& verb, const std::string& file, std::string& error) override;
    std::vector<Call> Calls;
    bool Succeeds = true;
    std::string Failure = "the installer failed";
};

// Why a program at path may not be run on behalf of a user: empty when it
// resolves to a regular file that it and every folder above it are owned
// by root or by uid and writable by no one else (a sticky folder such as
// /tmp excepted, where others cannot replace what is not theirs).
std::string UnsafeProgram(const std::string& path, unsigned uid);

// The folder of the running program (from /proc/self/exe); empty when
// unknown.
std::string ProgramFolder();

} // namespace tempix
