// Hints box input: what the poll, the clock setting and the tip timer fill in.
#pragma once

#include <cstdint>

namespace tempix {

struct TTipState {
    std::uint8_t PortState = 0;
    std::uint8_t Level = 0;
    std::uint8_t PrevLevel = 0;
    std::uint8_t LastQuality = 0;
    std::uint32_t Minutes = 0; // minute markers since the clock was last set
    bool SetFailed = false;
    bool DiffTooHigh = false;
};

} // namespace tempix
