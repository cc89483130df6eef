// Desktop files: a .desktop entry and its icon, placed where the desktop looks for them.
#include "infinstall/DesktopFiles.h"

#include <cstdint>
#include <sstream>
#include <vector>

namespace tempix {

namespace {

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A path as one argument of an Exec line: quoted when it holds anything the
// desktop would split or expand.
std::string ExecArgument(const std::string& path) {
    if (path.find_first_of(" \t\"'\\`$%") == std::string::npos) {
        return path;
    }
    std::string out = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            out += '\\';
        }
        if (c == '%') {
            out += '%';
        }
        out += c;
    }
    return out + "\"";
}

} // namespace

std::string InstalledDesktopEntry(const std::string& entry,
                                  const std::map<std::string, std::string>& programs) {
    std::string out;
    for (const std::string& line : SplitLines(entry)) {
        std::string result = line;
        for (const char* key : {"Exec=", "TryExec="}) {
            const std::string k = key;
            if (line.compare(0, k.size(), k) != 0) {
                continue;
            }
            const std::string command = line.substr(k.size());
            const std::size_t space = command.find(' ');
            const std::string program = command.substr(0, space);
            auto found = programs.find(program);
            if (found != programs.end()) {
                result = k + ExecArgument(found->second) +
                         (space == std::string::npos ? std::string() : command.substr(space));
            }
        }
        out += result + "\n";
    }
    return out;
}

std::string DesktopIconName(const std::string& entry) {
    bool inMain = false;
    for (std::string line : SplitLines(entry)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line[0] == '[') {
            inMain = line == "[Desktop Entry]";
        } else if (inMain && line.compare(0, 5, "Icon=") == 0) {
            return line.substr(5);
        }
    }
    return {};
}

std::string IconFolder(const std::string& fileName, const std::string& content) {
    if (EndsWith(fileName, ".svg")) {
        return "icons/hicolor/scalable/apps";
    }
    // A PNG opens with its 8-byte signature, then the IHDR chunk whose
    // width and height are big-endian 32-bit numbers at bytes 16 and 20.
    static const std::string signature = "\x89PNG\r\n\x1a\n";
    if (!EndsWith(fileName, ".png") || content.size() < 24 || content.compare(0, 8, signature) != 0 ||
        content.compare(12, 4, "IHDR") != 0) {
        return {};
    }
    auto number = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            v = (v << 8) | static_cast<unsigned char>(content[at + i]);
        }
        return v;
    };
    std::ostringstream folder;
    folder << "icons/hicolor/" << number(16) << "x" << number(20) << "/apps";
    return folder.str();
}

} // namespace tempix
