// Tests of the tick clocks: the monotonic backend and the manual one.
#include "platform/TickClock.h"

#include <gtest/gtest.h>

#include <time.h>

namespace tempix {
namespace {

std::uint32_t MonotonicMs32() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                                      static_cast<std::uint64_t>(ts.tv_nsec) / 1'000'000u);
}

// The tick lies between two CLOCK_MONOTONIC readings around it, in
// milliseconds modulo 2^32: the right clock, unit and truncation.
TEST(LinuxTickClock, IsMonotonicMillisecondsInThirtyTwoBits) {
    LinuxTickClock clock;
    const std::uint32_t before = MonotonicMs32();
    const std::uint32_t tick = clock.GetTickCount();
    const std::uint32_t after = MonotonicMs32();
    EXPECT_LE(static_cast<std::uint32_t>(tick - before), static_cast<std::uint32_t>(after - before))
        << "before " << before << " tick " << tick << " after " << after;
}

TEST(ManualTickClock, WrapsAtTwoToThe32) {
    ManualTickClock clock(0xFFFF'FF00u);
    const std::uint32_t start = clock.GetTickCount();
    clock.Advance(0x200);
    EXPECT_EQ(clock.GetTickCount(), 0x100u);
    EXPECT_EQ(static_cast<std::int32_t>(clock.GetTickCount() - start), 0x200);
    clock.Set(5);
    EXPECT_EQ(clock.GetTickCount(), 5u);
}

} // namespace
} // namespace tempix
