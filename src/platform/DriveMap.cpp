// Drive map: Windows-style paths ("C:\opt\Tempix\HTML\index.htm") to Linux paths.
#include "platform/DriveMap.h"

namespace tempix {

namespace {

int LetterIndex(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a';
    }
    return -1;
}

// folder + "/" + rest, without doubling the "/".
std::string Join(const std::string& folder, const std::string& rest) {
    std::size_t b = rest.find_first_not_of('/');
    if (b == std::string::npos) {
        return folder;
    }
    std::string out = folder;
    if (out.empty() || out.back() != '/') {
        out += '/';
    }
    out += rest.substr(b);
    return out;
}

} // namespace

std::string Slashes(std::string s) {
    for (char& c : s) {
        if (c == '\\') {
            c = '/';
        }
    }
    return s;
}

// (assign(1, c) rather than = "/": g++ 12 warns falsely about the literal.)
DriveMap::DriveMap() {
    folders_[static_cast<std::size_t>('C' - 'A')].assign(1, '/');
}

std::string DriveMap::Folder(char letter) const {
    int i = LetterIndex(letter);
    return i < 0 ? std::string() : folders_[static_cast<std::size_t>(i)];
}

bool DriveMap::SetFolder(char letter, const std::string& folder) {
    int i = LetterIndex(letter);
    if (i < 0 || (!folder.empty() && folder[0] != '/')) {
        return false;
    }
    folders_[static_cast<std::size_t>(i)] = folder;
    return true;
}

std::string DriveMap::ToLinux(const std::string& path) const {
    if (path.size() >= 2 && LetterIndex(path[0]) >= 0 && path[1] == ':') {
        std::string folder = Folder(path[0]);
        if (folder.empty()) {
            return {};
        }
        // "C:x" (relative to the drive's current folder) is taken from the
        // drive's root: there is no current folder per drive here.
        return Join(folder, Slashes(path.substr(2)));
    }
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
        return {}; // a network share: no drive of ours
    }
    if (!path.empty() && path[0] == '\\') {
        std::string folder = Folder('C');
        return folder.empty() ? std::string() : Join(folder, Slashes(path));
    }
    return Slashes(path);
}

std::vector<std::string> DriveMap::Load(Registry& reg) {
    std::vector<std::string> problems;
    if (!reg.OpenKey(DriveMapKey, false)) {
        return problems;
    }
    for (const std::string& name : reg.GetValueNames()) {
        if (name.size() != 2 || LetterIndex(name[0]) < 0 || name[1] != ':') {
            problems.push_back("drive map: \"" + name + "\" is no drive name (\"A:\" to \"Z:\")");
            continue;
        }
        std::string folder;
        if (!reg.ReadString(name, folder)) {
            problems.push_back("drive map: \"" + name + "\" is not a text");
            continue;
        }
        if (!SetFolder(name[0], folder)) {
            problems.push_back("drive map: \"" + name + "\" = \"" + folder + "\" is not an absolute folder");
        }
    }
    reg.CloseKey();
    return problems;
}

bool DriveMapShell::FileExists(const std::string& path) {
    std::string p = map_.ToLinux(path);
    return !p.empty() && inner_.FileExists(p);
}

bool DriveMapShell::OpenDocument(const std::string& path) {
    std::string p = map_.ToLinux(path);
    return !p.empty() && inner_.OpenDocument(p);
}

} // namespace tempix
