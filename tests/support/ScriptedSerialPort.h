// A serial port double: bytes arrive when the test says so.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/SerialPort.h"

namespace tempix {

// Stands in for a receiver in tests: Arrive() puts bytes in the input
// queue; opening fails for the names listed in Missing; Unplug() takes the
// device away from the open handle.
class ScriptedSerialPort final : public SerialPort {
  public:
    bool PortExists(const std::string& name) override {
        for (const std::string& m : Missing) {
            if (m == name) {
                return false;
            }
        }
        return true;
    }
    void OpenPort(std::uint32_t& handle, const std::string& name, std::int32_t baud, std::uint8_t& failed,
                  bool raiseDtr) override {
        ++Attempts;
        if (!PortExists(name)) {
            failed = 1;
            error_ = name + ": cannot open";
            return;
        }
        handle = static_cast<std::uint32_t>(7 + Opens);
        Gone = false;
        failed = 0;
        OpenName = name;
        OpenBaud = baud;
        Dtr = raiseDtr;
        ++Opens;
    }
    void ClosePort(std::uint32_t handle) override {
        ++Closes;
        ClosedHandle = handle;
    }
    std::uint32_t BytesWaiting(std::uint32_t) override {
        return Gone ? 0U : static_cast<std::uint32_t>(Queue.size());
    }
    bool Vanished(std::uint32_t) const override { return Gone; }
    const std::string& LastError() const override { return error_; }
    // The device goes away: what it held is lost with it, and the open
    // handle gives nothing more.
    void Unplug() {
        Gone = true;
        Queue.clear();
        Stamps.clear();
        error_ = OpenName + ": the device is gone";
    }
    std::uint8_t ReadPortByte(std::uint32_t) override {
        if (VanishAfterReads == 0) {
            Unplug();
        }
        if (VanishAfterReads >= 0) {
            --VanishAfterReads;
        }
        if (Gone || Queue.empty()) {
            return 0;
        }
        const std::uint8_t b = Queue.front();
        Queue.pop_front();
        last_ = std::nullopt;
        if (!Stamps.empty()) {
            last_ = Stamps.front();
            Stamps.pop_front();
        }
        return b;
    }
    std::optional<std::int64_t> LastArrival() const override { return last_; }
    std::optional<std::int64_t> ArrivalClockNow() const override { return Now; }
    void Arrive(const std::vector<std::uint8_t>& bytes) {
        Queue.insert(Queue.end(), bytes.begin(), bytes.end());
    }
    // A byte with its arrival time (every byte in the queue must have one).
    void ArriveAt(std::uint8_t byte, std::int64_t arrivalNs) {
        Queue.push_back(byte);
        Stamps.push_back(arrivalNs);
    }

    std::deque<std::uint8_t> Queue;
    std::deque<std::int64_t> Stamps;
    // What the arrival clock shows now; unset: the port has no such clock.
    std::optional<std::int64_t> Now;
    std::vector<std::string> Missing;
    std::string OpenName;
    std::int32_t OpenBaud = 0;
    bool Dtr = false;
    int Attempts = 0; // opens tried, those that failed too
    int Opens = 0;
    int Closes = 0;
    std::uint32_t ClosedHandle = 0;
    bool Gone = false;
    // The device goes away at the read after this many (-1: it stays).
    int VanishAfterReads = -1;

  private:
    std::optional<std::int64_t> last_;
    std::string error_;
};

} // namespace tempix
