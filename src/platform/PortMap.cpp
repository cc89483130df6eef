// Port map: default and stored devices of the ports, and the port list from sysfs.
#include "platform/PortMap.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace tempix {

namespace fs = std::filesystem;

PortMap::PortMap() {
    for (int n = 1; n <= PortCount; ++n)
        paths_[static_cast<std::size_t>(n - 1)] = "/dev/ttyS" + std::to_string(n - 1);
}

int PortMap::PortNumber(const std::string& name) {
    if (name.size() < 4 || name.size() > 5 || name.compare(0, 3, "COM") != 0)
        return 0;
    int n = 0;
    for (std::size_t i = 3; i < name.size(); ++i) {
        const char c = name[i];
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    if (name[3] == '0' || n < 1 || n > PortCount)
        return 0;
    return n;
}

std::string PortMap::DevicePath(const std::string& name) const {
    return DevicePath(PortNumber(name));
}

std::string PortMap::DevicePath(int number) const {
    if (number < 1 || number > PortCount)
        return {};
    return paths_[static_cast<std::size_t>(number - 1)];
}

bool PortMap::SetDevicePath(int number, const std::string& path) {
    if (number < 1 || number > PortCount || path.empty() || path[0] != '/')
        return false;
    paths_[static_cast<std::size_t>(number - 1)] = path;
    return true;
}

bool PortMap::IsOverridden(int number) const {
    return number >= 1 && number <= PortCount &&
           DevicePath(number) != "/dev/ttyS" + std::to_string(number - 1);
}

namespace {

// One text from its parts.
template <typename... Parts> std::string Cat(const Parts&... parts) {
    std::string text;
    ((text += parts), ...);
    return text;
}

} // namespace

std::vector<std::string> PortMap::Load(Registry& reg) {
    std::vector<std::string> problems;
    if (!reg.OpenKey(PortMapKey, false))
        return problems;
    for (const std::string& name : reg.GetValueNames()) {
        // Value names match without regard to case, like the registry's.
        std::string upper = name;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
        const int n = PortNumber(upper);
        if (n == 0) {
            problems.push_back(
                Cat(PortMapKey, ": value \"", name, "\" is no port name (COM1 to COM20); ignored"));
            continue;
        }
        std::string path;
        if (!reg.ReadString(name, path)) {
            problems.push_back(
                Cat(PortMapKey, ": value \"", name, "\" is not a string; ", name, " stays ", DevicePath(n)));
            continue;
        }
        if (path.empty())
            continue; // an empty override means the default
        if (!SetDevicePath(n, path))
            problems.push_back(Cat(PortMapKey, ": value \"", name, "\" = \"", path,
                                   "\" is not an absolute device path; ", name, " stays ", DevicePath(n)));
    }
    reg.CloseKey();
    return problems;
}

std::string TtyNameOf(const std::string& path) {
    std::error_code ec;
    const fs::path resolved = fs::canonical(path, ec);
    return (ec ? fs::path(path) : resolved).filename().string();
}

std::string DriverOf(const std::string& sysRoot, const std::string& ttyName) {
    if (ttyName.empty() || ttyName == "." || ttyName == "..")
        return {};
    std::error_code ec;
    const fs::path target =
        fs::read_symlink(fs::path(sysRoot) / "class" / "tty" / ttyName / "device" / "driver", ec);
    if (ec)
        return {};
    return target.filename().string();
}

std::vector<SerialCommEntry> ListSerialComm(const PortMap& map, const std::string& sysRoot) {
    std::vector<SerialCommEntry> entries;
    for (int n = 1; n <= PortCount; ++n) {
        const std::string path = map.DevicePath(n);
        if (!map.IsOverridden(n) && DriverOf(sysRoot, TtyNameOf(path)).empty())
            continue;
        std::error_code ec;
        std::string device = fs::canonical(path, ec).string();
        if (ec)
            device = path;
        device = device.compare(0, 5, "/dev/") == 0 ? device.substr(5) : TtyNameOf(path);
        std::string valueName = "\\Device\\" + device;
        const bool taken = std::any_of(entries.begin(), entries.end(),
                                       [&](const SerialCommEntry& e) { return e.ValueName == valueName; });
        if (!taken)
            entries.push_back({std::move(valueName), "COM" + std::to_string(n)});
    }
    return entries;
}

bool WriteSerialComm(Registry& reg, const std::vector<SerialCommEntry>& entries) {
    if (!reg.OpenKey(SerialCommKey, true))
        return false;
    bool ok = true;
    for (const SerialCommEntry& e : entries)
        ok = reg.WriteString(e.ValueName, e.PortName) && ok;
    return reg.CloseKey() && ok;
}

} // namespace tempix
