// Test helper: encodes a minute of the MSF time code as the receiver's byte stream and as the decoder's register.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace tempix::test {

constexpr std::uint8_t Bcd(unsigned n) {
    return static_cast<std::uint8_t>((n / 10) * 16 + n % 10);
}

// The fields of one frame as transmitted (UK civil time). Date and time fields are the raw
// bytes that go on air, so that out-of-range values can be sent too; Frame() fills them from
// plain numbers.
struct TFrame {
    std::uint8_t Year = 0;       // BCD, two digits
    std::uint8_t Month = 0;      // BCD
    std::uint8_t Day = 0;        // BCD
    std::uint8_t DayOfWeek = 0;  // plain, 0 = Sunday
    std::uint8_t Hour = 0;       // BCD
    std::uint8_t Minute = 0;     // BCD
    bool Warning = false;        // second 53: summer-time change within the hour
    bool Summer = false;         // second 58: BST in force
    std::uint8_t ParityFlip = 0; // bit k set: invert the parity bit of second 54 + k
    bool Bit52 = false;          // must be 0 on air
    bool Bit59 = false;          // must be 0 on air
};

constexpr TFrame Frame(unsigned year, unsigned month, unsigned day, unsigned dayOfWeek, unsigned hour,
                       unsigned minute, bool summer = false, bool warning = false) {
    TFrame f;
    f.Year = Bcd(year % 100);
    f.Month = Bcd(month);
    f.Day = Bcd(day);
    f.DayOfWeek = static_cast<std::uint8_t>(dayOfWeek);
    f.Hour = Bcd(hour);
    f.Minute = Bcd(minute);
    f.Summer = summer;
    f.Warning = warning;
    return f;
}

// Odd parity: the parity bit makes the number of ones, parity included, odd.
constexpr bool OddParityBit(unsigned data) {
    return std::popcount(data) % 2 == 0;
}

// The bit carried in each second 17..59 (other entries false).
constexpr std::array<bool, 60> FrameBits(const TFrame& f) {
    std::array<bool, 60> bits{};
    auto put = [&bits](unsigned first, unsigned width, unsigned value) {
        for (unsigned i = 0; i < width; ++i) {
            bits[first + i] = ((value >> (width - 1 - i)) & 1U) != 0; // most significant first
        }
    };
    put(17, 8, f.Year);
    put(25, 5, f.Month & 0x1FU);
    put(30, 6, f.Day & 0x3FU);
    put(36, 3, f.DayOfWeek & 0x07U);
    put(39, 6, f.Hour & 0x3FU);
    put(45, 7, f.Minute & 0x7FU);
    bits[52] = f.Bit52;
    bits[53] = f.Warning;
    bits[54] = OddParityBit(f.Year) != ((f.ParityFlip & 1U) != 0);
    bits[55] = OddParityBit((f.Month & 0x1FU) << 6 | (f.Day & 0x3FU)) != ((f.ParityFlip & 2U) != 0);
    bits[56] = OddParityBit(f.DayOfWeek & 0x07U) != ((f.ParityFlip & 4U) != 0);
    bits[57] = OddParityBit((f.Hour & 0x3FU) << 7 | (f.Minute & 0x7FU)) != ((f.ParityFlip & 8U) != 0);
    bits[58] = f.Summer;
    bits[59] = f.Bit59;
    return bits;
}

// The decoder's 7-byte register after seconds 17..59 of this frame, laid out field by field.
constexpr std::array<std::uint8_t, 7> FrameRegister(const TFrame& f) {
    const std::array<bool, 60> b = FrameBits(f);
    std::uint8_t flags = 0;
    for (unsigned s = 52; s <= 59; ++s) {
        flags = static_cast<std::uint8_t>(flags << 1 | (b[s] ? 1U : 0U));
    }
    return {f.Year,
            static_cast<std::uint8_t>(f.Month & 0x1F),
            static_cast<std::uint8_t>(f.Day & 0x3F),
            static_cast<std::uint8_t>(f.DayOfWeek & 0x07),
            static_cast<std::uint8_t>(f.Hour & 0x3F),
            static_cast<std::uint8_t>(f.Minute & 0x7F),
            flags};
}

// The receiver's bytes for seconds 0..59: index 0 is the marker that opens the minute.
// Seconds 17-52 and 59 send 0 as 0xFC and 1 as 0xF0; seconds 53-58 send 0 as 0xF0 and 1 as 0xC0.
// Seconds 1-16 carry 0xFC.
constexpr std::array<std::uint8_t, 60> FrameBytes(const TFrame& f) {
    const std::array<bool, 60> b = FrameBits(f);
    std::array<std::uint8_t, 60> bytes{};
    for (unsigned s = 1; s < 60; ++s) {
        if (s >= 53 && s <= 58) {
            bytes[s] = b[s] ? 0xC0 : 0xF0;
        } else {
            bytes[s] = b[s] ? 0xF0 : 0xFC;
        }
    }
    bytes[0] = 0x00;
    return bytes;
}

} // namespace tempix::test
