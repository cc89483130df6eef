// Installing files: reading a whole file, replacing one atomically with its mode, making folders.
#pragma once

#include <map>
#include <string>

namespace tempix {

// The bytes and permission bits of a regular file. False with error naming
// the file and the system's reason (or that it is no regular file).
bool ReadWholeFile(const std::string& path, std::string& content, unsigned& mode, std::string& error);

// Writes content to a temporary name in the target's folder, syncs it,
// gives it mode and renames it over target, so that target is either the
// old file or the whole new one. On failure the temporary file is removed
// and error names target and the system's reason.
bool ReplaceFile(const std::string& target, const std::string& content, unsigned mode, std::string& error);

// Makes the folder and the folders above it that are missing (0755). False
// with error when one cannot be made or a part is no folder.
bool MakeFolders(const std::string& path, std::string& error);

// Where desktop files and icons go so that the desktop finds them
// (applications/ and icons/ below it): for root the first folder of
// $XDG_DATA_DIRS (/usr/local/share by default), for everyone else
// $XDG_DATA_HOME (~/.local/share by default). Relative entries are ignored,
// as the base directory rules say. Empty when no home is known.
struct DataDirEnv {
    std::map<std::string, std::string> Vars; // XDG_DATA_DIRS, XDG_DATA_HOME, HOME when set
    bool Root = false;
    static DataDirEnv Current();
};
std::string DesktopDataDir(const DataDirEnv& env);

} // namespace tempix
