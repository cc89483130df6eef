// Desktop files: a .desktop entry and its icon, placed where the desktop looks for them.
#pragma once

#include <map>
#include <string>

namespace tempix {

// The entry with the program of its Exec= and TryExec= lines given as the
// installed path, when it is a bare name found in programs (name -> path).
std::string InstalledDesktopEntry(const std::string& entry,
                                  const std::map<std::string, std::string>& programs);

// The Icon= value of the [Desktop Entry] group; empty when there is none.
std::string DesktopIconName(const std::string& entry);

// Where an icon file goes below the data folder: icons/hicolor/<W>x<H>/apps
// for a PNG (its size read from its header), icons/hicolor/scalable/apps for
// an SVG. Empty for anything else.
std::string IconFolder(const std::string& fileName, const std::string& content);

} // namespace tempix
