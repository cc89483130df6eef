// What a front end runs the driver on: settings file, device and folder maps, port, shell, clock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/DriveMap.h"
#include "platform/FileRegistry.h"
#include "platform/LinuxSerialPort.h"
#include "platform/PortMap.h"
#include "platform/Shell.h"
#include "platform/SystemClock.h"
#include "tempixd/Options.h"

namespace tempix {

class TickClock;

// The machine's services, set up the same way for tempixd and tempix from
// their shared options. Problems with the settings file are handed to warn,
// one line each, as "path: problem".
class TDriverHost {
public:
    TDriverHost(const TDaemonOptions& options, TickClock& ticks, const std::function<void(const std::string&)>& warn);
    TDriverHost(const TDriverHost&) = delete;
    TDriverHost& operator=(const TDriverHost&) = delete;

    // The real clock, or with --dry-run the simulated one.
    SystemClock& Clock() { return simClock_ ? static_cast<SystemClock&>(*simClock_) : realClock_; }
    SimulatedSystemClock* SimClock() { return simClock_.get(); }

    // In the order they are built: each uses those above it.
    const std::string StorePath;
    FileRegistry Store;
    LinuxSerialPort Port;
    DriveMap Drives;
    LinuxShell RealShell;
    DriveMapShell Files;

private:
    LinuxSystemClock realClock_;
    std::unique_ptr<SimulatedSystemClock> simClock_;
};

} // namespace tempix
