// What a front end runs the driver on: settings file, device and folder maps, port, shell, clock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/Options.h"
#include "platform/DriveMap.h"
#include "platform/FileRegistry.h"
#ifdef _WIN32
#include "platform/win32/Win32Platform.h"
#else
#include "platform/linux/LinuxSerialPort.h"
#endif
#include "platform/PortMap.h"
#include "platform/SerialPort.h"
#include "platform/ServiceClock.h"
#include "platform/Shell.h"
#include "platform/SystemClock.h"
#include "tempix/decode/RobustDecoder.h"

namespace tempix {

class TickClock;
class TPrec1;

// A dry-run replay touches neither the serial port nor the real clock, so
// it takes no instance lock and no port: a recording can be analysed while
// the driver runs. The one rule for tempixd and tempix.
inline bool IsDryReplay(const THostOptions& options) {
    return options.HaveReplay && options.DryRun;
}

// The port of a dry-run replay: the bytes come from the file, so nothing is
// opened, and the port the settings name counts as open. The settings
// then stay what the user set up, and the preferences store a port only
// when the user picks one. Their list is the machine's ports, as always.
class DryRunPort final : public SerialPort {
  public:
    explicit DryRunPort(SerialPort& machine) : machine_(machine) {}
    bool PortExists(const std::string& name) override { return machine_.PortExists(name); }
    void OpenPort(std::uint32_t& /*handle*/, const std::string& /*name*/, std::int32_t /*baud*/,
                  std::uint8_t& failed, bool /*raiseDtr*/) override {
        failed = 0;
    }
    void ClosePort(std::uint32_t /*handle*/) override {}
    std::uint32_t BytesWaiting(std::uint32_t /*handle*/) override { return 0; }
    std::uint8_t ReadPortByte(std::uint32_t /*handle*/) override { return 0; }

  private:
    SerialPort& machine_;
};

// The machine's services, set up the same way for tempixd and tempix from
// their shared options; feedsTimeService when tempixd was asked for
// time-service outputs. Problems with the settings file are handed to
// warn, one line each, as "path: problem".
class TDriverHost {
  public:
    TDriverHost(const THostOptions& options, bool feedsTimeService, TickClock& ticks,
                const std::function<void(const std::string&)>& warn);
    TDriverHost(const TDriverHost&) = delete;
    TDriverHost& operator=(const TDriverHost&) = delete;

    // The real clock, or with --dry-run the simulated one; while a time
    // service is fed (--chrony-sock, --ntp-shm) a clock of the driver's own,
    // so the system clock is left to the service.
    SystemClock& Clock() {
        if (simClock_) {
            return *simClock_;
        }
#ifdef _WIN32
        return realClock_;
#else
        return serviceFed_ ? static_cast<SystemClock&>(serviceClock_) : realClock_;
#endif
    }
    SimulatedSystemClock* SimClock() {
        return simClock_.get();
    }
    // The clock the driver sets while it feeds a time service, else null.
#ifdef _WIN32
    ServiceClock* Service() {
        return nullptr;
    }
#else
    ServiceClock* Service() {
        return serviceFed_ && !simClock_ ? &serviceClock_ : nullptr;
    }
#endif
    // The port the driver and its preferences are given: for a dry-run
    // replay one that opens nothing.
    SerialPort& DriverPort() {
        return dryReplay_ ? static_cast<SerialPort&>(dryPort_) : Port;
    }
    // With --robust the second decoder, allocated once (its windows are of
    // fixed size); else none.
    TRobustDecoder* Robust() const {
        return robust_.get();
    }

    // In the order they are built: each uses those above it.
    const std::string StorePath;
#ifdef _WIN32
    // The system registry; the text store where --registry or
    // TEMPIX_REGISTRY names a file. Ports and drives are the system's own.
    FileRegistry TextStore;
    Win32Registry SystemStore;
    Registry& Store;
    Win32SerialPort Port;
    Win32Shell Files;
#else
    FileRegistry Store;
    LinuxSerialPort Port;
    DriveMap Drives;
    LinuxShell RealShell;
    DriveMapShell Files;
#endif

  private:
    bool dryReplay_;
    DryRunPort dryPort_{Port};
#ifdef _WIN32
    Win32SystemClock realClock_;
#else
    LinuxSystemClock realClock_;
#endif
    bool serviceFed_;
#ifndef _WIN32
    ServiceClock serviceClock_;
#endif
    std::unique_ptr<SimulatedSystemClock> simClock_;
    std::unique_ptr<TRobustDecoder> robust_;
};

// What both front ends tell the driver before FormCreate: whether they
// chose replay themselves, the files a log must never be (a log created
// on one of them would empty it), and the robust decoder of --robust.
void PrepareDriver(TPrec1& model, const THostOptions& options, const TDriverHost& host);

} // namespace tempix
