// Signal-quality history: the qualities of the last 60 minutes.
#pragma once

#include <array>
#include <cstdint>

namespace tempix {

struct TQualityHistory {
    std::uint8_t Index = 1;                 // position 1..60 of the newest entry
    std::array<std::uint8_t, 60> Entries{}; // positions 1..60 at [0..59]; 0 empty
};

void ResetHistory(TQualityHistory& history);
void PushQuality(TQualityHistory& history, std::uint8_t quality);
// n-th newest entry, 1 newest .. 60 oldest; 0 when empty.
std::uint8_t QualityAt(const TQualityHistory& history, std::uint8_t n);
double AverageQuality(const TQualityHistory& history);

} // namespace tempix
