// INF installation: copying what an INF file's plan lists, and the desktop files among it.
#include "infinstall/InfInstall.h"

#include <map>

#include "infinstall/DesktopFiles.h"
#include "platform/InstallFiles.h"

namespace tempix {

namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string Target(const InfCopy& c) {
    return c.Folder + (c.Folder.back() == '/' ? "" : "/") + c.Name;
}

// A desktop entry is a few lines; the same bound as for the INF file.
constexpr std::size_t MaxDesktopEntryBytes = MaxInfBytes;

// The PNG header that IconFolder reads.
constexpr std::size_t IconHeaderBytes = 24;

bool Open(const SourceFolder& sources, const InfCopy& c, SourceFile& file, InfError& error) {
    file = sources.OpenFile(c.SourceBelow);
    if (file.Fd >= 0) {
        return true;
    }
    error = {c.Line, "file \"" + c.Name + "\" " +
                         (file.Missing ? "is missing" : "cannot be read (" + file.Problem + ")") + ": " +
                         c.Source};
    return false;
}

// Stages the desktop entry c with its programs pointing at their installed
// copies, and the icon it names when the plan has one.
bool StageDesktopEntry(const std::vector<InfCopy>& plan, const InfCopy& c,
                       const std::map<std::string, std::string>& installed, const SourceFolder& sources,
                       const std::string& dataDir, StagedInstall& staged, InfError& error) {
    SourceFile file;
    std::string entry;
    std::string why;
    if (!Open(sources, c, file, error)) {
        return false;
    }
    if (!ReadStart(file, MaxDesktopEntryBytes + 1, entry, why) || entry.size() > MaxDesktopEntryBytes) {
        error = {c.Line,
                 c.Source + ": " +
                     (why.empty() ? "larger than " + std::to_string(MaxDesktopEntryBytes) + " bytes" : why)};
        return false;
    }
    if (!staged.StageText(dataDir, "applications", c.Name, InstalledDesktopEntry(entry, installed), 0644,
                          why)) {
        error = {c.Line, why};
        return false;
    }
    const std::string icon = DesktopIconName(entry);
    for (const InfCopy& i : plan) {
        if (i.Name != icon + ".png" && i.Name != icon + ".svg") {
            continue;
        }
        SourceFile picture;
        std::string header;
        if (!Open(sources, i, picture, error)) {
            return false;
        }
        if (!ReadStart(picture, IconHeaderBytes, header, why)) {
            error = {i.Line, i.Source + ": " + why};
            return false;
        }
        const std::string folder = IconFolder(i.Name, header);
        if (folder.empty()) {
            error = {i.Line, "icon \"" + i.Name + "\" is no PNG or SVG picture"};
            return false;
        }
        if (!staged.StageCopy(dataDir, folder, i.Name, picture, 0644, why)) {
            error = {i.Line, why};
            return false;
        }
    }
    return true;
}

} // namespace

bool InstallPlan(const std::vector<InfCopy>& plan, const std::string& dataDir, std::FILE* out,
                 InfError& error) {
    if (plan.empty()) {
        return true;
    }
    SourceFolder sources;
    std::string why;
    if (!sources.Open(plan.front().SourceFolder, why)) {
        error = {0, why};
        return false;
    }
    for (const InfCopy& c : plan) {
        SourceFile file;
        if (!Open(sources, c, file, error)) {
            return false;
        }
    }
    StagedInstall staged;
    for (const InfCopy& c : plan) {
        if (!staged.PrepareFolder(c.Base, c.Sub, why)) {
            error = {c.Line, why};
            return false;
        }
    }
    for (const InfCopy& c : plan) {
        SourceFile file;
        if (!Open(sources, c, file, error)) {
            return false;
        }
        if (!staged.StageCopy(c.Base, c.Sub, c.Name, file, file.Mode, why)) {
            error = {c.Line, why};
            return false;
        }
    }
    if (!dataDir.empty()) {
        std::map<std::string, std::string> installed; // name -> target path
        for (const InfCopy& c : plan) {
            installed[c.Name] = Target(c);
        }
        for (const InfCopy& c : plan) {
            if (EndsWith(c.Name, ".desktop") &&
                !StageDesktopEntry(plan, c, installed, sources, dataDir, staged, error)) {
                return false;
            }
        }
    }
    const std::vector<std::string> targets = staged.Targets();
    if (!staged.Commit(why)) {
        error = {0, why};
        return false;
    }
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (i < plan.size()) {
            std::fprintf(out, "copied %s to %s\n", Printable(plan[i].Source).c_str(),
                         Printable(targets[i]).c_str());
        } else {
            std::fprintf(out, "installed %s\n", Printable(targets[i]).c_str());
        }
    }
    return true;
}

} // namespace tempix
