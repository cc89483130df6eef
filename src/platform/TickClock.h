// Tick clock: unsigned 32-bit milliseconds that wrap at 2^32.
#pragma once

#include <cstdint>

namespace tempix {

// Only differences of tick counts mean anything (TickDiff below).
class TickClock {
  public:
    virtual ~TickClock() = default;
    virtual std::uint32_t GetTickCount() = 0;
};

// later - earlier in milliseconds: taken modulo 2^32 and read as a signed
// 32-bit number, so it stays right across a wrap of the count.
constexpr std::int32_t TickDiff(std::uint32_t later, std::uint32_t earlier) {
    return static_cast<std::int32_t>(later - earlier);
}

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
