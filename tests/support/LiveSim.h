// The simulator live on a pseudo-terminal for tests: its terminal, and a settings file that makes it COM1.
#pragma once

#include <poll.h>

#include <fstream>
#include <string>

#include "support/ChildProcess.h"

namespace tempix::test {

// The slave path the simulator prints first ("PTY <path>"), waited for up
// to five seconds; empty when it never came.
inline std::string SimPtyPath(const ChildProcess& sim) {
    for (int i = 0; i < 500; ++i) {
        const std::string out = sim.Out();
        if (out.rfind("PTY ", 0) == 0 && out.find('\n') != std::string::npos) {
            return out.substr(4, out.find('\n') - 4);
        }
        ::poll(nullptr, 0, 10);
    }
    return "";
}

// A settings file whose port map makes COM1 the given device.
inline void WriteCom1Registry(const std::string& path, const std::string& device) {
    std::ofstream(path)
        << "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn\\Tempix\\Ports]\r\n\"COM1\"=\"" << device
        << "\"\r\n";
}

} // namespace tempix::test
