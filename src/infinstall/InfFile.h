// INF files: the setup-information subset that tempix.inf is written in, read into a copy plan.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/DriveMap.h"

namespace tempix {

// The directory id of the program-files folder.
inline constexpr int ProgramFilesDirId = 16422;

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
};

// Sections in "[Name]" lines, ";" comments, quoted fields ("" is one
// quote). False with the line for a line outside any section, an open
// quote, an empty section name or a continued line.
bool ParseInf(const std::string& text, InfFile& inf, InfError& error);

// One file to copy: from Source (a Linux path) to Folder/Name.
struct InfCopy {
    int Line = 0; // of its file-list entry
    std::string Source;
    std::string Folder; // Linux
    std::string WindowsFolder;
    std::string Name;
};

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
// else is an error naming its line.
bool PlanInf(const InfFile& inf, const std::string& sourceFolder, const InfDirIds& dirIds,
             const DriveMap& drives, std::vector<InfCopy>& plan, InfError& error);

} // namespace tempix
