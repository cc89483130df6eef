// INF files: the setup-information subset that tempix.inf is written in, read into a copy plan.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/DriveMap.h"

namespace tempix {

// The directory id of the program-files folder.
inline constexpr int ProgramFilesDirId = 16422;

// The largest INF file read; tempix.inf is a few hundred bytes.
inline constexpr std::size_t MaxInfBytes = 1024 * 1024;

// What went wrong, and on which line (0 for the file as a whole).
struct InfError {
    int Line = 0;
    std::string Text;
};

// One line of a section: "key = field, field" or just "field, field".
struct InfEntry {
    int Line = 0;
    bool HasKey = false;
    std::string Key;
    std::vector<std::string> Fields; // unquoted, trimmed
};

struct InfSection {
    std::string Name;
    int Line = 0;
    std::vector<InfEntry> Entries;
};

struct InfFile {
    std::vector<InfSection> Sections;
    // Section names match without regard to case; nullptr when absent.
    const InfSection* Find(const std::string& name) const;
    // The index in Sections by FoldedInfName of the section's name.
    std::unordered_map<std::string, std::size_t> Index;
};

// A name as INF names compare: ASCII letters in upper case.
std::string FoldedInfName(std::string name);

// Sections in "[Name]" lines, ";" comments, quoted fields ("" is one
// quote), in time linear in the text's length. False with the line for a
// line outside any section, an open quote, an empty section name or a
// continued line.
bool ParseInf(const std::string& text, InfFile& inf, InfError& error);

// One file to copy: from Source to Folder/Name (Linux paths, normalised:
// no ".", "..", doubled or trailing "/"). Source lies below the INF's
// folder, SourceFolder + "/" + SourceBelow; Folder below the folder of its
// directory id, Base + "/" + Sub (Sub empty for Base itself).
struct InfCopy {
    int Line = 0; // of its file-list entry
    std::string Source;
    std::string SourceFolder;
    std::string SourceBelow;
    std::string Folder;
    std::string Base;
    std::string Sub;
    std::string WindowsFolder;
    std::string Name;
};

// The path ("/" between its parts) without empty and "." parts, each ".."
// taking the part before it away: at the root of an absolute path it stays
// at the root, a relative path keeps the ".." it cannot take away. "." for
// an empty relative result.
std::string NormalPath(const std::string& path);

// Whether path is folder or lies inside it, both normalised; rest is what
// follows folder ("" for folder itself).
bool PathBelow(const std::string& path, const std::string& folder, std::string& rest);

// Whether the text holds a control character (below 32, 127, or U+0080 to
// U+009F in UTF-8), which a terminal would act on.
bool HasControlCharacter(const std::string& text);
// The text with every control character written as \xNN, for messages.
std::string Printable(const std::string& text);

// The folders behind the directory ids, in Windows form; an id with an
// empty folder is known, but its folder could not be found out.
using InfDirIds = std::map<int, std::string>;

// The files that [DefaultInstall] CopyFiles= asks for, with their sources
// below sourceFolder (the INF file's folder) and their targets mapped through
// drives. Understands [Version] (Signature "$Windows NT$" or "$Chicago$"),
// [DefaultInstall] with CopyFiles only, [DestinationDirs] (DefaultDestDir
// and per list: dir id, subfolder), the file lists (destination name,
// source name), [SourceDisksNames] (disk id = description, tag, unused,
// path) and [SourceDisksFiles] (name = disk id, subfolder, size). Anything
// else is an error naming its line. So is every target folder that, with
// its quotes, dots, doubled separators and backslashes resolved, leaves the
// folder of its directory id, every source that leaves sourceFolder, and
// every file name that is no plain name or holds a control character.
bool PlanInf(const InfFile& inf, const std::string& sourceFolder, const InfDirIds& dirIds,
             const DriveMap& drives, std::vector<InfCopy>& plan, InfError& error);

} // namespace tempix
