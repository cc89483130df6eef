// Drive map: Windows-style paths ("C:\opt\Tempix\HTML\index.htm") to Linux paths.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "platform/Shell.h"

namespace tempix {

// Key whose string values "A:".."Z:" name the folder behind a drive, e.g.
// "D:"="/media/data". An empty text takes the drive away.
inline constexpr const char* DriveMapKey = "\\SOFTWARE\\Valdorn\\Tempix\\Drives";

// The path with every "\" turned into "/".
std::string Slashes(std::string s);

// As Wine does it: each drive letter stands for a folder; "C:" is "/" unless
// the store says otherwise, other letters are unmapped until the store maps
// them. "\" becomes "/". A path without a drive letter stays relative; one
// that starts with "\" lies on the current drive, taken to be C:.
class DriveMap {
  public:
    DriveMap();

    // Folder of a drive letter (either case); empty when unmapped.
    std::string Folder(char letter) const;
    // False (nothing changed) for a character that is no letter, or a folder
    // that is neither empty (unmap) nor absolute.
    bool SetFolder(char letter, const std::string& folder);

    // The Linux path; empty for a path on an unmapped drive.
    std::string ToLinux(const std::string& path) const;

    // Takes the folders stored under DriveMapKey; a missing key keeps the
    // map as it is. Returns one message per value that was not taken.
    // Uses the registry's open key, so call it while no other key is open.
    std::vector<std::string> Load(Registry& reg);

  private:
    std::array<std::string, 26> folders_;
};

// A shell that maps every path through a drive map before handing it on,
// so that the fixed Windows-style paths of the driver (the help page under
// the install path) reach the files they mean.
class DriveMapShell final : public Shell {
  public:
    DriveMapShell(Shell& inner, const DriveMap& map) : inner_(inner), map_(map) {}
    // False for a path on an unmapped drive.
    bool FileExists(const std::string& path) override;
    bool OpenDocument(const std::string& path) override;

  private:
    Shell& inner_;
    const DriveMap& map_;
};

} // namespace tempix
