// Colour set of the pictures, the hints box and the main window's texts.
#pragma once

#include <cstdint>

namespace tempix {

// Red in the low byte, green in the second, blue in the third.
using TColor = std::uint32_t;

constexpr TColor RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}

struct TColorSet {
    TColor TextColor = 0;
    TColor StateColor = 0;
    TColor ErrColor = 0;
    TColor BackColor = 0;
    TColor GridColor = 0;
};

void InitColors(TColorSet& set, TColor background);

} // namespace tempix
