// Test helper: a clean byte stream of the time code, as the receiver gives it for each pulse shape.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tempix/decode/RobustFrame.h"

namespace tempix::test {

// A clean byte stream of the time code from a UTC minute on: one byte per
// second as the receiver gives it for each pulse shape.
inline std::vector<std::uint8_t> CleanStream(TMinuteNo first, int minutes) {
    std::vector<std::uint8_t> bytes;
    std::array<TShape, 60> shapes{};
    for (int m = 0; m < minutes; ++m) {
        FrameShapes(first + m + 1, shapes); // sent during a minute, it describes the next
        for (TShape s : shapes) {
            switch (s) {
            case TShape::Marker:
                bytes.push_back(0x00);
                break;
            case TShape::Long:
                bytes.push_back(0xF0);
                break;
            case TShape::ExtraLong:
                bytes.push_back(0x80);
                break;
            default:
                bytes.push_back(0xFC);
                break;
            }
        }
    }
    return bytes;
}

} // namespace tempix::test
