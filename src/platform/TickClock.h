// Tick clock: unsigned 32-bit milliseconds that wrap at 2^32.
#pragma once

#include <cstdint>

namespace tempix {

// Only differences of tick counts mean anything; take them modulo 2^32 and
// read them as signed 32-bit numbers.
class TickClock {
public:
    virtual ~TickClock() = default;
    virtual std::uint32_t GetTickCount() = 0;
};

// CLOCK_MONOTONIC in milliseconds, truncated to 32 bits.
class LinuxTickClock final : public TickClock {
public:
    std::uint32_t GetTickCount() override;
};

// A tick clock that moves only when told to: tests and virtual time.
class ManualTickClock final : public TickClock {
public:
    explicit ManualTickClock(std::uint32_t start = 0) : now_(start) {}
    std::uint32_t GetTickCount() override { return now_; }
    void Set(std::uint32_t tick) { now_ = tick; }
    void Advance(std::uint32_t ms) { now_ += ms; }

private:
    std::uint32_t now_;
};

} // namespace tempix
