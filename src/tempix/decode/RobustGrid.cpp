// The second grid: the phase of the pulses' arrival times, learnt from the bytes, and how far a byte is off
// it.
#include "tempix/decode/RobustGrid.h"

#include <cmath>

namespace tempix {

namespace {

constexpr float kBinMs = 1000.0F / static_cast<float>(TSecondGrid::kBins);
// Each byte weighs this much less with every byte after it: some minutes count.
constexpr float kDecay = 0.995F;
// Locked: the window holds this share of the recent bytes, and enough of them.
constexpr float kLockShare = 0.5F;
constexpr float kLockWeight = 30.0F;
// A pulse's offset: mostly the learnt spread, some three times as wide; an
// extra character's phase is even over the second.
constexpr float kWideShare = 0.02F;
constexpr float kFloor = 1e-6F;
// The spread is measured on the offsets within this distance.
constexpr float kSpreadMs = 60.0F;
// So many bytes in a row this far off (in spreads, and beyond kSpreadMs):
// extra characters are never that many in a row, a step of the clock is.
constexpr float kFarSpreads = 4.0F;
constexpr int kStepRun = 6;
constexpr float kPi = 3.14159265F;
constexpr std::int64_t kSecondNs = 1000000000;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

float Normal(float x, float sigma) {
    return std::exp(-0.5F * (x / sigma) * (x / sigma)) / (sigma * std::sqrt(2.0F * kPi));
}

} // namespace

void TSecondGrid::Reset() {
    *this = TSecondGrid{};
}

float TSecondGrid::OffsetMs(float phaseMs) const {
    float d = phaseMs - phaseMs_;
    if (d >= 500.0F) {
        d -= 1000.0F;
    } else if (d < -500.0F) {
        d += 1000.0F;
    }
    return d;
}

float TSecondGrid::Place(std::int64_t arrivalNs) {
    const std::int64_t inSecond = ((arrivalNs % 1000000000) + 1000000000) % 1000000000;
    const float phase = static_cast<float>(inSecond) / 1e6F;
    // The odds against the grid as it stood before this byte.
    float odds = 1.0F;
    const bool lockedHere = locked_;
    if (locked_) {
        const auto phaseNs = static_cast<std::int64_t>(countPhaseMs_ * 1e6);
        seconds_.Timed = wasLocked_;
        seconds_.Pulse = FloorDiv(arrivalNs - phaseNs + kSecondNs / 2, kSecondNs);
        // A character takes ten bit times on the line, so an extra one comes
        // well after the pulse before it: the second it falls in is that
        // pulse's.
        seconds_.Extra = FloorDiv(arrivalNs - phaseNs, kSecondNs);
    } else {
        seconds_ = TGridSeconds{};
    }
    if (locked_) {
        const float d = OffsetMs(phase);
        const float pulse =
            (1.0F - kWideShare) * Normal(d, spreadMs_) + kWideShare * Normal(d, 3.0F * spreadMs_);
        odds = pulse * 1000.0F + kFloor;
        if (std::fabs(d) <= kSpreadMs) {
            sumSquares_ = kDecay * sumSquares_ + d * d;
            inWindow_ = kDecay * inWindow_ + 1.0F;
        }
        const bool farOff = std::fabs(d) > kFarSpreads * spreadMs_ && std::fabs(d) > kSpreadMs;
        offInARow_ = farOff ? offInARow_ + 1 : 0;
        if (offInARow_ >= kStepRun) {
            Reset();
        }
    }
    // A restart (a step of the clock) leaves the count of seconds broken.
    wasLocked_ = lockedHere && locked_;
    // Decay lazily: scale the new byte up instead of every bin down.
    decay_ *= kDecay;
    if (decay_ < 1e-3F) {
        for (float& w : weight_) {
            w *= decay_;
        }
        total_ *= decay_;
        decay_ = 1.0F;
    }
    const auto bin = static_cast<std::size_t>(phase / kBinMs) % kBins;
    weight_[bin] += 1.0F / decay_;
    total_ += 1.0F / decay_;
    Relock();
    return odds;
}

void TSecondGrid::Relock() {
    // The densest window of phases, circular.
    const auto half = static_cast<std::size_t>(kWindowMs / kBinMs);
    float sum = 0;
    for (std::size_t k = 0; k <= 2 * half; ++k) {
        sum += weight_[(kBins - half + k) % kBins];
    }
    float best = sum;
    std::size_t centre = 0;
    for (std::size_t c = 1; c < kBins; ++c) {
        sum += weight_[(c + half) % kBins] - weight_[(c + kBins - half - 1) % kBins];
        if (sum > best) {
            best = sum;
            centre = c;
        }
    }
    const bool was = locked_;
    locked_ = best * decay_ >= kLockWeight && best >= kLockShare * total_;
    if (!locked_) {
        wasLocked_ = false;
        return;
    }
    // The phase: the mean of the window's bins about its centre.
    float moment = 0;
    for (std::size_t k = 0; k <= 2 * half; ++k) {
        const std::size_t b = (centre + kBins - half + k) % kBins;
        moment += weight_[b] * (static_cast<float>(k) - static_cast<float>(half));
    }
    float phase = (static_cast<float>(centre) + 0.5F + moment / best) * kBinMs;
    phaseMs_ = phase >= 1000.0F ? phase - 1000.0F : (phase < 0 ? phase + 1000.0F : phase);
    if (!was) {
        countPhaseMs_ = phaseMs_;
    } else {
        // The nearest of the phase's turns to where the count had it.
        double d = static_cast<double>(phaseMs_) - std::fmod(countPhaseMs_, 1000.0);
        d -= 1000.0 * std::floor((d + 500.0) / 1000.0);
        countPhaseMs_ += d;
    }
    if (inWindow_ > 10.0F) {
        const float s = std::sqrt(sumSquares_ / inWindow_);
        spreadMs_ = s < 5.0F ? 5.0F : (s > 40.0F ? 40.0F : s);
    }
}

} // namespace tempix
