// INF installation: copying what an INF file's plan lists, and the desktop files among it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "infinstall/InfFile.h"

namespace tempix {

// Checks that every source is there and every target folder can be
// reached (made when missing) before any file is written, then
// installs the whole plan or nothing: each file is copied in blocks, with
// its source's permission bits, to a temporary name in its folder (made
// when missing; no folder below the directory id's folder is reached
// through a symbolic link), and only once every copy was written are they
// all renamed into place. A source is read only inside the INF's folder. A
// copied .desktop file is also placed in dataDir/applications, its
// programs pointing at the copies, with the icon it names (a copied
// "<Icon>.png" or ".svg") in the icon theme below dataDir; an empty
// dataDir leaves that out. Says what it did on out. On failure error names
// the line of the file concerned (0 when the failure is not one file's),
// the temporary files are removed, and the files that were there before
// stay as they were.
bool InstallPlan(const std::vector<InfCopy>& plan, const std::string& dataDir, std::FILE* out,
                 InfError& error);

} // namespace tempix
