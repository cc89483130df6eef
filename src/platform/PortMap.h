// Port map: which device file stands behind each port name "COM1".."COM20".
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/Registry.h"

namespace tempix {

// Key whose string values "COM1".."COM20" override the default devices.
inline constexpr const char* PortMapKey = "\\SOFTWARE\\Valdorn\\Tempix\\Ports";
// Key the preferences dialog reads for the list of serial ports.
inline constexpr const char* SerialCommKey = "\\HARDWARE\\DeviceMap\\SerialComm\\";

inline constexpr int PortCount = 20;

// COMn is /dev/ttyS<n-1> unless the store names another device (a USB
// adapter, a udev link under /dev/serial/by-id, a pseudo-terminal).
class PortMap {
  public:
    PortMap();

    // 1..20 for exactly "COM1".."COM20" (upper case, no leading zero),
    // else 0.
    static int PortNumber(const std::string& name);

    // Device of a port name; empty for names that are no port of the map.
    std::string DevicePath(const std::string& name) const;
    // Device of port 1..20; empty for other numbers.
    std::string DevicePath(int number) const;
    // False (and nothing changed) for numbers outside 1..20 or a path that
    // is not absolute.
    bool SetDevicePath(int number, const std::string& path);

    // Takes the overrides under PortMapKey (value names in any case, like the
    // registry's); a missing key or value keeps the default. Returns one
    // message per value that was not taken (no string, no absolute path, no
    // port name). Uses the registry's open key, so call it while no other
    // key is open.
    std::vector<std::string> Load(Registry& reg);

    // True when the device of port 1..20 is not the default one.
    bool IsOverridden(int number) const;

  private:
    std::array<std::string, PortCount> paths_;
};

// Kernel name of the terminal behind a device path ("ttyUSB0" for
// /dev/serial/by-id/usb-...-port0): the last part of the path once links are
// resolved, or of the path as given when it cannot be resolved.
std::string TtyNameOf(const std::string& path);

// Name of the kernel driver behind a terminal, read from the link
// <sysRoot>/class/tty/<tty>/device/driver; empty when there is none
// (pseudo-terminals, virtual consoles).
std::string DriverOf(const std::string& sysRoot, const std::string& ttyName);

// One value of the synthesised port list key.
struct SerialCommEntry {
    std::string ValueName; // "\Device\<tty>"
    std::string PortName;  // "COMn"
};

// The port list as the preferences dialog wants it: the dialog lists (and
// can select) only names "COM1".."COM20", so the entries are ports, in the
// order COM1..COM20, never bare devices. A port is listed when its device is
// a terminal in <sysRoot>/class/tty with a driver behind it, or when the
// store names its device (a pseudo-terminal of the simulator has no sysfs
// entry but was chosen on purpose). Devices that no port maps to get no
// entry: mapping them under PortMapKey makes them selectable. The dialog
// still test-opens every entry. When two ports map to one device, the lower
// number gets it. Value names are "\Device\" and the device's name below
// /dev ("\Device\ttyUSB0", "\Device\pts/3").
std::vector<SerialCommEntry> ListSerialComm(const PortMap& map, const std::string& sysRoot = "/sys");

// Writes the entries as string values under SerialCommKey (created if
// missing); false if the key cannot be opened or a write or the close
// fails. Values of an earlier list are not removed (the registry has no
// delete), so this belongs in a store that lives in memory, like the
// operating system's own hardware key.
bool WriteSerialComm(Registry& reg, const std::vector<SerialCommEntry>& entries);

} // namespace tempix
