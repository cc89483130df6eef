// Command line: -NoReg, -PSet and -ReFile applied to a work copy of the settings.
#pragma once

#include <string>
#include <vector>

#include "tempix/settings/Typen.h"

namespace tempix {

// params are the parameters after the program name. Returns UseRegistry.
bool ParseCommandLine(TOptRec& work, const std::vector<std::string>& params);
void ParsePSet(const std::string& param, TOptRec& work);

} // namespace tempix
