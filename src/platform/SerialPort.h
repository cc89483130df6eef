// Serial port: the receiver's byte source.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tempix {

// Port names are "COM1".."COM20"; a backend maps them to devices. Handles
// are 32-bit values that only the backend interprets.
class SerialPort {
  public:
    virtual ~SerialPort() = default;
    // True when the port could be opened just now (closed again at once).
    virtual bool PortExists(const std::string& name) = 0;
    // On success stores the handle and sets failed to 0; otherwise sets
    // failed to 1 and leaves handle alone.
    virtual void OpenPort(std::uint32_t& handle, const std::string& name, std::int32_t baud,
                          std::uint8_t& failed, bool raiseDtr) = 0;
    virtual void ClosePort(std::uint32_t handle) = 0;
    // Every byte waiting: a backlog is taken in one poll, never left behind.
    virtual std::uint32_t BytesWaiting(std::uint32_t handle) = 0;
    virtual std::uint8_t ReadPortByte(std::uint32_t handle) = 0;
    // When the byte read last arrived (CLOCK_REALTIME nanoseconds), where
    // the backend knows it.
    virtual std::optional<std::int64_t> LastArrival() const { return std::nullopt; }
    // True when the open handle has lost its device (an adapter pulled out,
    // a terminal hung up): it gives no byte any more and is to be closed.
    virtual bool Vanished(std::uint32_t /*handle*/) const { return false; }
    // Why the last open or run-time call failed, naming the port; "" when
    // the backend does not say.
    virtual const std::string& LastError() const {
        static const std::string none;
        return none;
    }
    // The port as messages name it, e.g. with its device.
    virtual std::string PortLabel(const std::string& name) const { return name; }
    // The clock the arrival times are stamped on, now, where the backend has one.
    virtual std::optional<std::int64_t> ArrivalClockNow() const { return std::nullopt; }
};

// A port that does not exist: every open fails.
class NoSerialPort final : public SerialPort {
  public:
    bool PortExists(const std::string&) override { return false; }
    void OpenPort(std::uint32_t&, const std::string&, std::int32_t, std::uint8_t& failed, bool) override {
        failed = 1;
    }
    void ClosePort(std::uint32_t) override {}
    std::uint32_t BytesWaiting(std::uint32_t) override { return 0; }
    std::uint8_t ReadPortByte(std::uint32_t) override { return 0; }
};

} // namespace tempix
