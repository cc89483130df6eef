// Signal-quality history: a ring of the last 60 minute qualities, written downwards.
#include "tempix/decode/SQArr.h"

namespace tempix {

namespace {
constexpr std::uint8_t kSize = 60;
}

void ResetHistory(TQualityHistory& history) {
    history.Entries.fill(0);
    history.Index = 1;
}

void PushQuality(TQualityHistory& history, std::uint8_t quality) {
    history.Index =
        history.Index <= 1 || history.Index > kSize ? kSize : static_cast<std::uint8_t>(history.Index - 1);
    history.Entries[history.Index - 1U] = quality;
}

std::uint8_t QualityAt(const TQualityHistory& history, std::uint8_t n) {
    // Positions run 1..60; n 0 names no entry and would read before the ring.
    if (n == 0) {
        return 0;
    }
    unsigned k = static_cast<unsigned>(history.Index) + n - 1U;
    while (k > kSize) {
        k -= kSize;
    }
    if (k == 0) {
        return 0;
    }
    return history.Entries[k - 1U];
}

double AverageQuality(const TQualityHistory& history) {
    unsigned sum = 0;
    unsigned count = 0;
    for (const std::uint8_t q : history.Entries) {
        if (q != 0) {
            sum += q;
            ++count;
        }
    }
    return count == 0 ? 0.0 : static_cast<double>(sum) / static_cast<double>(count);
}

} // namespace tempix
