// Registry store: the settings and three colours under \SOFTWARE\Valdorn\Tempix.
#pragma once

#include <cstdint>
#include <string>

#include "tempix/settings/Typen.h"
#include "tempix/view/ShowImag.h"

namespace tempix {

class Registry;
class Shell;

bool SaveSettings(Registry& reg, const TOptRec& rec, const TColorSet& colors);
// helpFile is the help path, given the install path in front when the page
// exists there.
void LoadSettings(Registry& reg, Shell& shell, TOptRec& rec, TColorSet& colors, std::string& helpFile,
                  bool& readOk, bool& checkOk);
std::int32_t SettingsCheck(const TOptRec& rec, const TColorSet& colors);

} // namespace tempix
