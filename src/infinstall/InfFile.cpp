// INF files: the setup-information subset that tempix.inf is written in, read into a copy plan.
#include "infinstall/InfFile.h"

#include <charconv>
#include <string_view>
#include <unordered_map>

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

// A subfolder to put below a folder: relative, on no drive. Where it ends
// up is checked on the joined and normalised path.
bool RelativeSubfolder(const std::string& sub) {
    return sub.empty() || (sub[0] != '\\' && sub[0] != '/' && sub.find(':') == std::string::npos);
}

// The text of a field as shown in a message, in quotes.
std::string Quoted(const std::string& text) {
    return "\"" + Printable(text) + "\"";
}

// How many bytes at i make a control character: 1 for a byte below 32 or
// 127, 2 for U+0080 to U+009F in UTF-8 (C2 80 to C2 9F), 0 for none.
std::size_t ControlWidth(const std::string& text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
        return 1;
    }
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
    return c == 0xC2 && next >= 0x80 && next <= 0x9F ? 2 : 0;
}

struct Destination {
    int Line = 0;
    int DirId = 0;
    std::string Sub;
};

bool ReadDestination(const InfEntry& e, Destination& d, InfError& error) {
    if (!ToInt(Field(e, 0), d.DirId)) {
        return Fail(error, e.Line, Quoted(Field(e, 0)) + " is no directory id");
    }
    if (e.Fields.size() > 2) {
        return Fail(error, e.Line, "a destination is a directory id and a subfolder, no more");
    }
    d.Sub = Field(e, 1);
    if (HasControlCharacter(d.Sub)) {
        return Fail(error, e.Line, "subfolder " + Quoted(d.Sub) + " holds a control character");
    }
    if (!RelativeSubfolder(d.Sub)) {
        return Fail(error, e.Line, "subfolder " + Quoted(d.Sub) + " does not stay below its directory");
    }
    d.Line = e.Line;
    return true;
}

} // namespace

std::string FoldedInfName(std::string name) {
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return name;
}

const InfSection* InfFile::Find(const std::string& name) const {
    const auto found = Index.find(FoldedInfName(name));
    return found == Index.end() ? nullptr : &Sections[found->second];
}

std::string NormalPath(const std::string& path) {
    const bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string_view part(path.data() + at, end - at);
        at = end + 1;
        if (part.empty() || part == ".") {
            continue;
        }
        if (part != "..") {
            parts.push_back(part);
        } else if (!parts.empty() && parts.back() != "..") {
            parts.pop_back();
        } else if (!absolute) {
            parts.push_back(part);
        }
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            out += '/';
        }
        out += parts[i];
    }
    return out.empty() ? "." : out;
}

bool PathBelow(const std::string& path, const std::string& folder, std::string& rest) {
    if (path == folder) {
        rest.clear();
        return true;
    }
    if (folder == ".") {
        rest = path;
    } else {
        const std::string prefix = folder == "/" ? folder : folder + "/";
        if (path.compare(0, prefix.size(), prefix) != 0) {
            return false;
        }
        rest = path.substr(prefix.size());
    }
    return !rest.empty() && rest[0] != '/' && rest != ".." && rest.compare(0, 3, "../") != 0;
}

bool HasControlCharacter(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (ControlWidth(text, i) > 0) {
            return true;
        }
    }
    return false;
}

std::string Printable(const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t width = ControlWidth(text, i);
        if (width == 0) {
            out += text[i];
            continue;
        }
        // The code point: the byte itself, or the second byte of C2 xx.
        i += width - 1;
        const auto c = static_cast<unsigned char>(text[i]);
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

bool ParseInf(const std::string& text, InfFile& inf, InfError& error) {
    inf.Sections.clear();
    inf.Index.clear();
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
            const auto [found, added] = inf.Index.try_emplace(FoldedInfName(name), inf.Sections.size());
            if (added) {
                inf.Sections.push_back({name, number, {}});
            }
            current = &inf.Sections[found->second];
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
        const InfSection* List;
    };
    std::vector<ListRef> lists;
    std::unordered_map<std::string, bool> known; // folded section names
    for (const char* n :
         {"Version", "DefaultInstall", "DestinationDirs", "SourceDisksNames", "SourceDisksFiles"}) {
        known[FoldedInfName(n)] = true;
    }
    for (const InfEntry& e : install->Entries) {
        if (!e.HasKey || !SameRegName(e.Key, "CopyFiles")) {
            return Fail(error, e.Line,
                        "[DefaultInstall] " + Quoted(e.HasKey ? e.Key : Field(e, 0)) +
                            " is not supported (only CopyFiles)");
        }
        for (const std::string& name : e.Fields) {
            if (name.empty()) {
                continue;
            }
            if (name[0] == '@') {
                return Fail(error, e.Line,
                            "single files (" + Quoted(name) + ") are not supported, only file lists");
            }
            const InfSection* list = inf.Find(name);
            if (list == nullptr) {
                return Fail(error, e.Line, "no section [" + Printable(name) + "]");
            }
            lists.push_back({e.Line, list});
            known[FoldedInfName(name)] = true;
        }
    }

    // Every section is one of the known ones or a file list that CopyFiles names.
    for (const InfSection& s : inf.Sections) {
        if (known.find(FoldedInfName(s.Name)) == known.end()) {
            return Fail(error, s.Line, "unknown section [" + Printable(s.Name) + "]");
        }
    }

    Destination fallback;
    bool haveFallback = false;
    std::unordered_map<std::string, Destination> destinations; // by folded list name; the last line wins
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
                destinations[FoldedInfName(e.Key)] = d;
            }
        }
    }

    const std::string sourceRoot = NormalPath(sourceFolder);
    std::map<int, std::string> diskPaths; // by disk id
    const InfSection* disks = inf.Find("SourceDisksNames");
    if (disks != nullptr) {
        for (const InfEntry& e : disks->Entries) {
            int id = 0;
            if (!e.HasKey || !ToInt(e.Key, id)) {
                return Fail(error, e.Line, "a source disk is \"number = description, tag, unused, path\"");
            }
            const std::string& path = Field(e, 3);
            std::string below;
            if (HasControlCharacter(path)) {
                return Fail(error, e.Line, "disk path " + Quoted(path) + " holds a control character");
            }
            if (!RelativeSubfolder(path) ||
                !PathBelow(NormalPath(LinuxJoin(sourceRoot, Slashes(path))), sourceRoot, below)) {
                return Fail(error, e.Line,
                            "disk path " + Quoted(path) + " does not stay below the INF's folder");
            }
            diskPaths[id] = Slashes(path);
        }
    }
    std::unordered_map<std::string, const InfEntry*> sourceFiles; // by folded name; the last line wins
    if (const InfSection* files = inf.Find("SourceDisksFiles")) {
        for (const InfEntry& s : files->Entries) {
            if (s.HasKey) {
                sourceFiles[FoldedInfName(s.Key)] = &s;
            }
        }
    }

    for (const ListRef& ref : lists) {
        const InfSection* list = ref.List;
        Destination d = fallback;
        bool found = haveFallback;
        if (auto own = destinations.find(FoldedInfName(list->Name)); own != destinations.end()) {
            d = own->second;
            found = true;
        }
        if (!found) {
            return Fail(error, list->Line,
                        "[DestinationDirs] names no folder for [" + Printable(list->Name) + "]");
        }
        const std::string& base = dirIds.at(d.DirId);
        if (base.empty()) {
            return Fail(error, d.Line,
                        "the folder of directory id " + std::to_string(d.DirId) + " cannot be found out");
        }
        // Where the files land is decided on the normalised Linux path, not
        // on the text: the folder must lie in the directory id's folder.
        const std::string windowsFolder = WindowsJoin(base, d.Sub);
        const std::string baseFolder = NormalPath(drives.ToLinux(base));
        const std::string mapped = drives.ToLinux(windowsFolder);
        if (mapped.empty()) {
            return Fail(error, d.Line, Quoted(windowsFolder) + " lies on a drive without a folder");
        }
        if (baseFolder.empty() || baseFolder[0] != '/') {
            return Fail(error, d.Line,
                        "the folder of directory id " + std::to_string(d.DirId) + ", " + Quoted(base) +
                            ", is no absolute folder");
        }
        const std::string folder = NormalPath(mapped);
        std::string sub;
        if (!PathBelow(folder, baseFolder, sub)) {
            return Fail(error, d.Line,
                        "subfolder " + Quoted(d.Sub) + " does not stay below its directory (it leads to " +
                            Printable(folder) + ", outside " + Printable(baseFolder) + ")");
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
            for (const std::string* n : {&name, &source}) {
                if (HasControlCharacter(*n)) {
                    return Fail(error, e.Line, "file name " + Quoted(*n) + " holds a control character");
                }
                if (!PlainName(*n)) {
                    return Fail(error, e.Line, Quoted(*n) + " is no plain file name");
                }
            }
            const auto where = sourceFiles.find(FoldedInfName(source));
            if (where == sourceFiles.end()) {
                return Fail(error, e.Line, Quoted(source) + " is not listed in [SourceDisksFiles]");
            }
            const InfEntry& s = *where->second;
            int diskId = 0;
            if (!ToInt(Field(s, 0), diskId)) {
                return Fail(error, s.Line, Quoted(Field(s, 0)) + " is no disk number");
            }
            std::string diskPath;
            if (disks != nullptr) {
                auto disk = diskPaths.find(diskId);
                if (disk == diskPaths.end()) {
                    return Fail(error, s.Line,
                                "disk " + std::to_string(diskId) + " is not in [SourceDisksNames]");
                }
                diskPath = disk->second;
            }
            const std::string& subfolder = Field(s, 1);
            if (HasControlCharacter(subfolder)) {
                return Fail(error, s.Line, "subfolder " + Quoted(subfolder) + " holds a control character");
            }
            const std::string from =
                NormalPath(LinuxJoin(LinuxJoin(LinuxJoin(sourceRoot, diskPath), Slashes(subfolder)), source));
            std::string below;
            if (!RelativeSubfolder(subfolder) || !PathBelow(from, sourceRoot, below) || below.empty()) {
                return Fail(error, s.Line,
                            "subfolder " + Quoted(subfolder) + " does not stay below the INF's folder (" +
                                Quoted(source) + " would be read from " + Printable(from) + ")");
            }
            plan.push_back({e.Line, from, sourceRoot, below, folder, baseFolder, sub, windowsFolder, name});
        }
    }
    return true;
}

} // namespace tempix
