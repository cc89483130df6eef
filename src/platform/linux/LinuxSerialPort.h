// Linux serial port: the receiver on a terminal device, set up through termios2.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/PaceClock.h"
#include "platform/PortMap.h"
#include "platform/PortSleep.h"
#include "platform/SerialPort.h"
#include "platform/linux/ArrivalQueue.h"

namespace tempix {

// Opens the device that the port map gives for a port name, for this
// program alone (flock, which also stops root, and TIOCEXCL), raw 8N1 at any
// bit rate (28 baud is no standard rate), DTR raised and RTS low because the
// receiver draws its power from DTR.
//
// A handle is the file descriptor plus 1, so that 0 (an unset PortHandle) is
// never a handle; calls with a handle this object did not open do nothing
// and report 0.
//
// Two levels of errors. Set-up failures (open, lock, line settings, a
// refused rate or adapter) make OpenPort fail and leave their reason in
// LastError() for the front end to print. Run-time failures of BytesWaiting
// and ReadPortByte are counted in Failures(); a device that went away (a USB
// adapter pulled out) marks its handle as vanished, and from then on that
// handle reports 0 bytes waiting without asking the system again, so the
// poll neither spins nor crashes. The driver closes a vanished handle and
// opens the port again when its device is back.
//
// Arrival times: a loop that waits on WaitFd() calls TakeArrived() when the
// port is readable; the bytes go into the handle's own queue, stamped with
// the system time they were read at, and BytesWaiting and ReadPortByte
// serve them from there first, so the caller sees the same bytes in the
// same order. LastArrivalNs() is the stamp of the byte read last (a byte
// read straight from the device is stamped as it is read).
class LinuxSerialPort final : public SerialPort, public ReadableSource {
  public:
    // sysRoot is where sysfs is mounted; tests pass a fake tree and may pass
    // a clock of their own for the arrival stamps.
    explicit LinuxSerialPort(PortMap map, std::string sysRoot = "/sys", PaceClock* clock = nullptr);
    ~LinuxSerialPort() override; // closes the handles still open
    LinuxSerialPort(const LinuxSerialPort&) = delete;
    LinuxSerialPort& operator=(const LinuxSerialPort&) = delete;

    bool PortExists(const std::string& name) override;
    void OpenPort(std::uint32_t& handle, const std::string& name, std::int32_t baud, std::uint8_t& failed,
                  bool raiseDtr) override;
    void ClosePort(std::uint32_t handle) override;
    std::uint32_t BytesWaiting(std::uint32_t handle) override;
    // Call only after BytesWaiting reported bytes: a read that finds no byte
    // answers 0 (and counts a failure) instead of waiting.
    std::uint8_t ReadPortByte(std::uint32_t handle) override;

    // Why the last open, test-open or run-time call failed ("" before any
    // failure); names the port, its device and the cause.
    const std::string& LastError() const override { return lastError_; }
    // Run-time failures (bytes waiting, reading) since construction.
    std::uint32_t Failures() const { return failures_; }
    // True when an open handle has lost its device.
    bool Vanished() const;
    bool Vanished(std::uint32_t handle) const override;
    // "COM1 (/dev/ttyS0)".
    std::string PortLabel(const std::string& name) const override;

    const PortMap& Map() const { return map_; }

    // The descriptor of the first open port that is still there, -1 if none.
    int WaitFd() override;
    // Reads what that port holds into its queue; false when nothing came
    // (so the waiting stops watching it until the next wait).
    bool TakeArrived() override;
    // CLOCK_REALTIME nanoseconds at which the last byte read arrived.
    std::int64_t LastArrivalNs() const { return lastArrivalNs_; }
    std::optional<std::int64_t> LastArrival() const override {
        return lastArrivalNs_ != 0 ? std::optional<std::int64_t>(lastArrivalNs_) : std::nullopt;
    }
    std::optional<std::int64_t> ArrivalClockNow() const override { return clock_.RealtimeNs(); }
    // What the last open found and did about the receive FIFO's trigger
    // level (empty when the port has none); the front end says it once.
    const std::string& FifoNotice() const { return fifoNotice_; }

  private:
    struct OpenHandle {
        int Fd = -1;
        bool Gone = false;
        std::string Label; // "COM1 (/dev/ttyS0)", for messages
        std::unique_ptr<ArrivalQueue> Queue = std::make_unique<ArrivalQueue>();
    };
    void CheckFifo(const std::string& label, const std::string& tty, std::int32_t baud);

    int OpenLocked(const std::string& label, const std::string& path);
    void Release(int fd);
    bool SetLine(int fd, const std::string& label, std::int32_t baud, bool raiseDtr);
    OpenHandle* Find(std::uint32_t handle);
    const OpenHandle* Find(std::uint32_t handle) const;
    void RunFailure(OpenHandle& h, int err, const char* what);

    PortMap map_;
    std::string sysRoot_;
    std::vector<OpenHandle> open_;
    std::string lastError_;
    std::uint32_t failures_ = 0;
    LinuxPaceClock ownClock_;
    PaceClock& clock_;
    std::int64_t lastArrivalNs_ = 0;
    std::string fifoNotice_;
};

// Drivers known to change a rate they cannot produce without saying so, with
// the reason shown to the user; nullptr for any other driver.
const char* ClampingDriverReason(const std::string& driver);

} // namespace tempix
