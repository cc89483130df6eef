// The receiver's UART model: sampling the line in the middle of each bit.
#include "sim/SimUart.h"

namespace tempix {

namespace {

bool LowAt(const TLowSpan* spans, std::size_t count, double t) {
    for (std::size_t i = 0; i < count; ++i) {
        if (spans[i].StartMs <= t && t < spans[i].EndMs) {
            return true;
        }
    }
    return false;
}

} // namespace

std::size_t UartReceive(const TLowSpan* spans, std::size_t count, double bitMs, TUartChar* out,
                        std::size_t maxOut) {
    std::size_t n = 0;
    bool busy = false;
    double readyMs = 0; // the previous character's stop-bit sample
    for (std::size_t i = 0; i < count && n < maxOut; ++i) {
        const double t0 = spans[i].StartMs;
        if (spans[i].EndMs <= t0 || (busy && t0 < readyMs)) {
            continue; // empty, or inside the character being received
        }
        if (!LowAt(spans, count, t0 + 0.5 * bitMs)) {
            continue; // false start bit
        }
        unsigned value = 0;
        for (unsigned k = 0; k < 8; ++k) {
            if (!LowAt(spans, count, t0 + (1.5 + k) * bitMs)) {
                value |= 1u << k;
            }
        }
        out[n].Value = static_cast<std::uint8_t>(value);
        out[n].AtMs = t0 + 9.5 * bitMs;
        ++n;
        busy = true;
        readyMs = t0 + 9.5 * bitMs;
    }
    return n;
}

std::uint8_t UartByteForPulse(double lengthMs, double bitMs) {
    const TLowSpan span{0.0, lengthMs};
    TUartChar c;
    return UartReceive(&span, 1, bitMs, &c, 1) == 1 ? c.Value : 0xFF;
}

} // namespace tempix
