// The receiver's UART model: carrier-off periods of one second into characters.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tempix {

// One bit period at the receiver's 28 baud, in milliseconds.
inline constexpr double kUartBitMs = 1000.0 / 28.0;

// Most carrier-off periods one second can hold (the double pulse has two)
// and most characters they can give.
inline constexpr std::size_t kMaxSpans = 4;
inline constexpr std::size_t kMaxUartChars = 4;

// The line is at the space level (carrier off) from StartMs up to, not
// including, EndMs. Times in ms from any common origin.
struct TLowSpan {
    double StartMs = 0;
    double EndMs = 0;
};

// A received character and the time the UART delivers it: when it samples
// the stop bit, 9.5 bit periods after the falling edge, whatever the byte.
struct TUartChar {
    std::uint8_t Value = 0;
    double AtMs = 0;
};

// An 8N1 receiver at bitMs per bit. A character starts at a falling edge
// (the start of a span) once the previous one's stop bit was sampled; it is
// dropped as a glitch when the line is back at idle in the middle of the
// start bit; data bit k is sampled at start + (1.5 + k) bit periods, low
// reading 0. A stop bit sampled low (a long pulse: framing error or break)
// still gives its byte, as on the driver's port. spans must be sorted and
// disjoint. Returns the number of characters written to out.
std::size_t UartReceive(const TLowSpan* spans, std::size_t count, double bitMs, TUartChar* out,
                        std::size_t maxOut);

// The byte one carrier-off period of lengthMs gives on its own; 0xFF also
// when it is too short to start a character at all.
std::uint8_t UartByteForPulse(double lengthMs, double bitMs = kUartBitMs);

} // namespace tempix
