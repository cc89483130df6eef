// INF installation: copying what an INF file's plan lists, and the desktop files among it.
#include "infinstall/InfInstall.h"

#include <map>

#include "infinstall/DesktopFiles.h"
#include "platform/InstallFiles.h"
#include "platform/Shell.h"

namespace tempix {

namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string Target(const InfCopy& c) {
    return c.Folder + (c.Folder.back() == '/' ? "" : "/") + c.Name;
}

bool Place(const std::string& folder, const std::string& name, const std::string& content, unsigned mode,
           std::FILE* out, std::string& error) {
    if (!MakeFolders(folder, error) || !ReplaceFile(folder + "/" + name, content, mode, error)) {
        return false;
    }
    std::fprintf(out, "installed %s/%s\n", folder.c_str(), name.c_str());
    return true;
}

} // namespace

bool InstallPlan(const std::vector<InfCopy>& plan, const std::string& dataDir, std::FILE* out,
                 InfError& error) {
    LinuxShell files;
    for (const InfCopy& c : plan) {
        if (!files.FileExists(c.Source)) {
            error = {c.Line, "file \"" + c.Name + "\" is missing: " + c.Source};
            return false;
        }
    }
    std::map<std::string, std::string> installed; // name -> target path
    for (const InfCopy& c : plan) {
        std::string content;
        unsigned mode = 0;
        std::string why;
        if (!ReadWholeFile(c.Source, content, mode, why) || !MakeFolders(c.Folder, why) ||
            !ReplaceFile(Target(c), content, mode, why)) {
            error = {c.Line, why};
            return false;
        }
        std::fprintf(out, "copied %s to %s\n", c.Source.c_str(), Target(c).c_str());
        installed[c.Name] = Target(c);
    }
    if (dataDir.empty()) {
        return true;
    }
    for (const InfCopy& c : plan) {
        if (!EndsWith(c.Name, ".desktop")) {
            continue;
        }
        std::string entry;
        unsigned mode = 0;
        std::string why;
        if (!ReadWholeFile(Target(c), entry, mode, why) ||
            !Place(dataDir + "/applications", c.Name, InstalledDesktopEntry(entry, installed), 0644, out,
                   why)) {
            error = {c.Line, why};
            return false;
        }
        const std::string icon = DesktopIconName(entry);
        for (const InfCopy& i : plan) {
            if (i.Name != icon + ".png" && i.Name != icon + ".svg") {
                continue;
            }
            std::string picture;
            if (!ReadWholeFile(Target(i), picture, mode, why)) {
                error = {i.Line, why};
                return false;
            }
            const std::string folder = IconFolder(i.Name, picture);
            if (folder.empty()) {
                error = {i.Line, "icon \"" + i.Name + "\" is no PNG or SVG picture"};
                return false;
            }
            if (!Place(dataDir + "/" + folder, i.Name, picture, 0644, out, why)) {
                error = {i.Line, why};
                return false;
            }
        }
    }
    return true;
}

} // namespace tempix
