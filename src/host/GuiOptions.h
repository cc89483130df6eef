// The window programs' command line: the shared options, less what needs tempixd's console or virtual time.
#pragma once

#include <string>
#include <vector>

#include "host/Options.h"

namespace tempix {

extern const char* const GuiUsage;

// The shared options, with tempixd's own refused: virtual time, the
// console outputs and the time service. False with a message in error.
bool ParseGuiOptions(const std::vector<std::string>& args, THostOptions& options, std::string& error);

} // namespace tempix
