// Running setup and the installer as programs: in a folder, with an answer on standard input.
#pragma once

#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace tempix::test {

using ProgramRun = ChildResult;

// Runs argv in folder with input as its standard input, to its end; env as
// for ChildProcess ("NAME=value" replaces, "NAME" alone removes). The
// streams go through files in scratch.
inline ProgramRun RunIn(const TempDir& scratch, const std::string& folder,
                        const std::vector<std::string>& argv, const std::string& input,
                        const std::vector<std::string>& env) {
    WriteFile(scratch / "stdin", input);
    ChildProcess child(argv, env, scratch / "stdout", scratch / "stderr", scratch / "stdin", folder);
    return child.Wait();
}

} // namespace tempix::test
