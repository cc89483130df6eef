// INF installation: copying what an INF file's plan lists, and the desktop files among it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "infinstall/InfFile.h"

namespace tempix {

// Checks that every source is there before anything is copied, then
// copies each file into its folder (made when missing), each written under
// a temporary name and renamed, with the source's mode. A copied .desktop
// file is also placed in dataDir/applications, its programs pointing at the
// copies, with the icon it names (a copied "<Icon>.png" or ".svg") in the
// icon theme below dataDir; an empty dataDir leaves that out. Says what it
// did on out. On failure error names the line of the file concerned; the
// files copied before stay whole, and the failing one is not left behind.
bool InstallPlan(const std::vector<InfCopy>& plan, const std::string& dataDir, std::FILE* out,
                 InfError& error);

} // namespace tempix
