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
    // Runs the verb on the file (a path as given, relative to the current
    // folder); false when the file's type has no such verb or its program
    // did not start.
    virtual bool Execute(const std::string& verb, const std::string& file) = 0;
};

// The verbs as the store registers them: the class of an ".inf" file is
// "inffile", and the unnamed text value of
// "\SOFTWARE\Classes\<class>\shell\<verb>\command" names the program (a path,
// or a name looked up in PATH). It gets the file as its one argument,
// through an argument vector, never a shell. With nothing registered,
// "install" on an .inf file runs defaultInfInstaller. Execute waits for the
// program, so that what it prints comes before the caller goes on.
class StoreShellVerbs final : public ShellVerbs {
  public:
    StoreShellVerbs(Registry& store, std::string defaultInfInstaller)
        : store_(store), defaultInfInstaller_(std::move(defaultInfInstaller)) {}
    bool Execute(const std::string& verb, const std::string& file) override;

    // The program that the verb runs for the file; empty when none.
    std::string Command(const std::string& verb, const std::string& file);

  private:
    Registry& store_;
    std::string defaultInfInstaller_;
};

// Records the verbs asked for.
class RecordingShellVerbs final : public ShellVerbs {
  public:
    struct Call {
        std::string Verb;
        std::string File;
    };
    bool Execute(const std::string& verb, const std::string& file) override;
    std::vector<Call> Calls;
};

// The folder of the running program (from /proc/self/exe); empty when
// unknown.
std::string ProgramFolder();

} // namespace tempix
