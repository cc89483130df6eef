// The tempix program: command line, single instance, the windows and the message loop.
#pragma once

#include "host/WindowOptions.h"

namespace tempix {

// The program; returns its exit code.
int RunTempix(int argc, char** argv);

} // namespace tempix
