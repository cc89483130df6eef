// INF files: the setup-information subset that tempix.inf is written in, read into a copy plan.
#include "infinstall/InfFile.h"

#include <cctype>
#include <charconv>

#include "platform/Registry.h"

namespace tempix {

namespace {

bool Space(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string Trim(const std::string& s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && Space(s[b])) {
        ++b;
    }
    while (e > b && Space(s[e - 1])) {
        --e;
    }
    return s.substr(b, e - b);
}

// Splits at separators outside quotes; drops the quotes, "" inside them is
// one quote. False for a quote left open.
bool SplitOutsideQuotes(const std::string& text, char separator, std::vector<std::string>& parts,
                        bool unquote) {
    parts.assign(1, std::string());
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
                parts.back() += unquote ? "\"" : "\"\"";
                ++i;
                continue;
            }
            quoted = !quoted;
            if (!unquote) {
                parts.back() += c;
            }
            continue;
        }
        if (c == separator && !quoted) {
            parts.emplace_back();
            continue;
        }
        parts.back() += c;
    }
    return !quoted;
}

// The text without its quotes ("" inside them is one quote).
std::string Unquote(const std::string& text) {
    std::vector<std::string> whole;
    SplitOutsideQuotes(text, '\0', whole, true);
    return whole[0];
}

// The line without its comment; false for a quote left open.
bool StripComment(const std::string& line, std::string& out) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            quoted = !quoted;
        } else if (line[i] == ';' && !quoted) {
            out = line.substr(0, i);
            return true;
        }
    }
    out = line;
    return !quoted;
}

bool ToInt(const std::string& s, int& value) {
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, value);
    return ec == std::errc() && ptr == end && !s.empty();
}

// folder + separator + sub, without doubling the separator; either may be
// empty.
std::string Join(const std::string& folder, const std::string& sub, char separator) {
    if (sub.empty()) {
        return folder;
    }
    if (folder.empty() || folder.back() == separator) {
        return folder + sub;
    }
    return folder + separator + sub;
}
std::string WindowsJoin(const std::string& folder, const std::string& sub) {
    return Join(folder, sub, '\\');
}
std::string LinuxJoin(const std::string& folder, const std::string& sub) {
    return Join(folder, sub, '/');
}

bool Fail(InfError& error, int line, std::string text) {
    error = {line, std::move(text)};
    return false;
}

const std::string& Field(const InfEntry& e, std::size_t i) {
    static const std::string none;
    return i < e.Fields.size() ? e.Fields[i] : none;
}

// A name of a file, not a path: no folder parts, nothing to climb out with.
bool PlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos;
}

// A relative subfolder that stays below its base.
bool PlainSubfolder(const std::string& sub) {
    if (sub.empty()) {
        return true;
    }
    if (sub[0] == '\\' || sub[0] == '/' || sub.find(':') != std::string::npos) {
        return false;
    }
    std::vector<std::string> parts;
    SplitOutsideQuotes(Slashes(sub), '/', parts, false);
    for (const std::string& p : parts) {
        if (p == "..") {
            return false;
        }
    }
    return true;
}

struct Destination {
    int Line = 0;
    int DirId = 0;
    std::string Sub;
};

bool ReadDestination(const InfEntry& e, Destination& d, InfError& error) {
    if (!ToInt(Field(e, 0), d.DirId)) {
        return Fail(error, e.Line, "\"" + Field(e, 0) + "\" is no directory id");
    }
    if (e.Fields.size() > 2) {
        return Fail(error, e.Line, "a destination is a directory id and a subfolder, no more");
    }
    d.Sub = Field(e, 1);
    if (!PlainSubfolder(d.Sub)) {
        return Fail(error, e.Line, "subfolder \"" + d.Sub + "\" does not stay below its directory");
    }
    d.Line = e.Line;
    return true;
}

} // namespace

const InfSection* InfFile::Find(const std::string& name) const {
    for (const InfSection& s : Sections) {
        if (SameRegName(s.Name, name)) {
            return &s;
        }
    }
    return nullptr;
}

bool ParseInf(const std::string& text, InfFile& inf, InfError& error) {
    inf.Sections.clear();
    InfSection* current = nullptr;
    int number = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string raw = text.substr(at, end - at);
        at = end + 1;
        ++number;
        if (number == 1 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            raw.erase(0, 3);
        }
        std::string line;
        if (!StripComment(raw, line)) {
            return Fail(error, number, "a quote is not closed");
        }
        line = Trim(line);
        if (line.empty()) {
            continue;
        }
        if (line.back() == '\\') {
            return Fail(error, number, "continued lines are not supported");
        }
        if (line[0] == '[') {
            if (line.back() != ']' || Trim(line.substr(1, line.size() - 2)).empty()) {
                return Fail(error, number, "a section line is \"[Name]\"");
            }
            const std::string name = Trim(line.substr(1, line.size() - 2));
            // A section given twice is one section, as the installer on the
            // original system takes it.
            current = nullptr;
            for (InfSection& s : inf.Sections) {
                if (SameRegName(s.Name, name)) {
                    current = &s;
                }
            }
            if (current == nullptr) {
                inf.Sections.push_back({name, number, {}});
                current = &inf.Sections.back();
            }
            continue;
        }
        if (current == nullptr) {
            return Fail(error, number, "a line before the first section");
        }
        InfEntry entry;
        entry.Line = number;
        std::vector<std::string> halves;
        SplitOutsideQuotes(line, '=', halves, false);
        std::string values = line;
        if (halves.size() > 1) {
            entry.HasKey = true;
            entry.Key = Unquote(Trim(halves[0]));
            values = line.substr(halves[0].size() + 1);
        }
        std::vector<std::string> fields;
        SplitOutsideQuotes(values, ',', fields, false);
        for (const std::string& f : fields) {
            entry.Fields.push_back(Unquote(Trim(f)));
        }
        current->Entries.push_back(std::move(entry));
    }
    return true;
}

bool PlanInf(const InfFile& inf, const std::string& sourceFolder, const InfDirIds& dirIds,
             const DriveMap& drives, std::vector<InfCopy>& plan, InfError& error) {
    plan.clear();
    const InfSection* version = inf.Find("Version");
    if (version == nullptr) {
        return Fail(error, 0, "no [Version] section");
    }
    std::string signature;
    int signatureLine = version->Line;
    for (const InfEntry& e : version->Entries) {
        if (e.HasKey && SameRegName(e.Key, "Signature")) {
            signature = Field(e, 0);
            signatureLine = e.Line;
        }
    }
    if (!SameRegName(signature, "$Windows NT$") && !SameRegName(signature, "$Chicago$")) {
        return Fail(error, signatureLine, "the signature is not \"$Windows NT$\"");
    }

    const InfSection* install = inf.Find("DefaultInstall");
    if (install == nullptr) {
        return Fail(error, 0, "no [DefaultInstall] section");
    }
    struct ListRef {
        int Line;
        std::string Name;
    };
    std::vector<ListRef> lists;
    for (const InfEntry& e : install->Entries) {
        if (!e.HasKey || !SameRegName(e.Key, "CopyFiles")) {
            return Fail(error, e.Line,
                        "[DefaultInstall] \"" + (e.HasKey ? e.Key : Field(e, 0)) +
                            "\" is not supported (only CopyFiles)");
        }
        for (const std::string& name : e.Fields) {
            if (name.empty()) {
                continue;
            }
            if (name[0] == '@') {
                return Fail(error, e.Line,
                            "single files (\"" + name + "\") are not supported, only file lists");
            }
            if (inf.Find(name) == nullptr) {
                return Fail(error, e.Line, "no section [" + name + "]");
            }
            lists.push_back({e.Line, name});
        }
    }

    // Every section is one of the known ones or a file list that CopyFiles names.
    for (const InfSection& s : inf.Sections) {
        bool known = false;
        for (const char* n :
             {"Version", "DefaultInstall", "DestinationDirs", "SourceDisksNames", "SourceDisksFiles"}) {
            known = known || SameRegName(s.Name, n);
        }
        for (const ListRef& l : lists) {
            known = known || SameRegName(s.Name, l.Name);
        }
        if (!known) {
            return Fail(error, s.Line, "unknown section [" + s.Name + "]");
        }
    }

    Destination fallback;
    bool haveFallback = false;
    std::vector<std::pair<std::string, Destination>> destinations;
    if (const InfSection* dirs = inf.Find("DestinationDirs")) {
        for (const InfEntry& e : dirs->Entries) {
            if (!e.HasKey) {
                return Fail(error, e.Line, "a destination is \"list = directory id, subfolder\"");
            }
            Destination d;
            if (!ReadDestination(e, d, error)) {
                return false;
            }
            if (dirIds.find(d.DirId) == dirIds.end()) {
                return Fail(error, e.Line, "unknown directory id " + std::to_string(d.DirId));
            }
            if (SameRegName(e.Key, "DefaultDestDir")) {
                fallback = d;
                haveFallback = true;
            } else {
                destinations.emplace_back(e.Key, d);
            }
        }
    }

    std::map<std::string, std::string> diskPaths; // by disk id as written
    const InfSection* disks = inf.Find("SourceDisksNames");
    if (disks != nullptr) {
        for (const InfEntry& e : disks->Entries) {
            int id = 0;
            if (!e.HasKey || !ToInt(e.Key, id)) {
                return Fail(error, e.Line, "a source disk is \"number = description, tag, unused, path\"");
            }
            if (!PlainSubfolder(Field(e, 3))) {
                return Fail(error, e.Line,
                            "disk path \"" + Field(e, 3) + "\" does not stay below the INF's folder");
            }
            diskPaths[std::to_string(id)] = Slashes(Field(e, 3));
        }
    }
    const InfSection* sourceFiles = inf.Find("SourceDisksFiles");

    for (const ListRef& ref : lists) {
        const InfSection* list = inf.Find(ref.Name);
        Destination d = fallback;
        bool found = haveFallback;
        for (const auto& [name, dest] : destinations) {
            if (SameRegName(name, list->Name)) {
                d = dest;
                found = true;
            }
        }
        if (!found) {
            return Fail(error, list->Line, "[DestinationDirs] names no folder for [" + list->Name + "]");
        }
        const std::string& base = dirIds.at(d.DirId);
        if (base.empty()) {
            return Fail(error, d.Line,
                        "the folder of directory id " + std::to_string(d.DirId) + " cannot be found out");
        }
        const std::string windowsFolder = WindowsJoin(base, d.Sub);
        const std::string folder = drives.ToLinux(windowsFolder);
        if (folder.empty()) {
            return Fail(error, d.Line, "\"" + windowsFolder + "\" lies on a drive without a folder");
        }

        for (const InfEntry& e : list->Entries) {
            if (e.HasKey) {
                return Fail(error, e.Line, "a file-list line is \"destination name, source name\"");
            }
            for (std::size_t i = 2; i < e.Fields.size(); ++i) {
                if (!e.Fields[i].empty()) {
                    return Fail(error, e.Line, "temporary names and copy flags are not supported");
                }
            }
            const std::string name = Field(e, 0);
            const std::string source = Field(e, 1).empty() ? name : Field(e, 1);
            if (!PlainName(name) || !PlainName(source)) {
                return Fail(error, e.Line, "\"" + name + "\" is no plain file name");
            }
            const InfEntry* where = nullptr;
            if (sourceFiles != nullptr) {
                for (const InfEntry& s : sourceFiles->Entries) {
                    if (s.HasKey && SameRegName(s.Key, source)) {
                        where = &s;
                    }
                }
            }
            if (where == nullptr) {
                return Fail(error, e.Line, "\"" + source + "\" is not listed in [SourceDisksFiles]");
            }
            int diskId = 0;
            if (!ToInt(Field(*where, 0), diskId)) {
                return Fail(error, where->Line, "\"" + Field(*where, 0) + "\" is no disk number");
            }
            std::string diskPath;
            if (disks != nullptr) {
                auto disk = diskPaths.find(std::to_string(diskId));
                if (disk == diskPaths.end()) {
                    return Fail(error, where->Line,
                                "disk " + std::to_string(diskId) + " is not in [SourceDisksNames]");
                }
                diskPath = disk->second;
            }
            if (!PlainSubfolder(Field(*where, 1))) {
                return Fail(error, where->Line,
                            "subfolder \"" + Field(*where, 1) + "\" does not stay below the INF's folder");
            }
            const std::string from =
                LinuxJoin(LinuxJoin(LinuxJoin(sourceFolder, diskPath), Slashes(Field(*where, 1))), source);
            plan.push_back({e.Line, from, folder, windowsFolder, name});
        }
    }
    return true;
}

} // namespace tempix
