// The robust decoder's channel model: byte classes and how likely each pulse shape gives each class.
#include "tempix/decode/RobustModel.h"

#include <cmath>

namespace tempix {

namespace {

constexpr float kPriorFloor = 0.05F;

void Normalise(std::array<float, kByteClasses>& row) {
    float sum = 0;
    for (float v : row) {
        sum += v;
    }
    for (float& v : row) {
        v /= sum;
    }
}

// Which shapes the time code allows in second s.
bool Allowed(std::size_t s, std::size_t shape) {
    const auto sh = static_cast<TShape>(shape);
    if (s == 0) {
        return sh == TShape::Marker;
    }
    if (s <= 16) {
        return sh == TShape::Short || sh == TShape::Double;
    }
    if (s <= 51) {
        return sh == TShape::Short || sh == TShape::Long;
    }
    if (s >= 53 && s <= 58) {
        return sh == TShape::Long || sh == TShape::ExtraLong;
    }
    return sh == TShape::Short; // 52 and 59
}

} // namespace

std::uint8_t ByteClassOf(std::uint8_t value) {
    for (unsigned k = 0; k <= 8; ++k) {
        if (value == static_cast<std::uint8_t>((0xFFU << k) & 0xFFU)) {
            return static_cast<std::uint8_t>(k);
        }
    }
    return 9;
}

TChannelModel DefaultChannel() {
    TChannelModel m;
    //                 0xFF   FE     FC     F8     F0     E0     C0     80     00     other
    m.Pulse[0] = {0.004F, 0.004F, 0.004F, 0.004F, 0.004F, 0.006F, 0.010F, 0.030F, 0.920F, 0.014F}; // marker
    m.Pulse[1] = {0.020F, 0.330F, 0.360F, 0.170F, 0.060F, 0.025F, 0.008F, 0.004F, 0.003F, 0.020F}; // short
    m.Pulse[2] = {0.004F, 0.006F, 0.010F, 0.020F, 0.540F, 0.320F, 0.060F, 0.015F, 0.030F, 0.018F}; // long
    m.Pulse[3] = {0.006F, 0.006F, 0.008F, 0.010F, 0.020F, 0.020F, 0.020F, 0.150F, 0.010F, 0.750F}; // double
    m.Pulse[4] = {0.003F, 0.003F, 0.003F, 0.003F, 0.008F,
                  0.020F, 0.250F, 0.600F, 0.100F, 0.010F}; // extra long
    m.Extra = {0.420F, 0.040F, 0.030F, 0.030F, 0.030F, 0.030F, 0.030F, 0.030F, 0.010F, 0.350F};
    for (auto& row : m.Pulse) {
        Normalise(row);
    }
    Normalise(m.Extra);
    return m;
}

namespace {

// Mean gain of knowing which of two shapes was sent over an even mixture of both.
double BitInformation(const std::array<float, kByteClasses>& zero,
                      const std::array<float, kByteClasses>& one) {
    double gain = 0;
    for (std::size_t c = 0; c < kByteClasses; ++c) {
        const double mix = 0.5 * (static_cast<double>(zero[c]) + one[c]);
        gain += 0.5 * zero[c] * std::log(zero[c] / mix) + 0.5 * one[c] * std::log(one[c] / mix);
    }
    return gain;
}

} // namespace

double ExpectedBitLead(const TChannelModel& model) {
    const auto& p = model.Pulse;
    return BitInformation(p[static_cast<std::size_t>(TShape::Short)],
                          p[static_cast<std::size_t>(TShape::Long)]);
}

double ExpectedLead(const TChannelModel& model) {
    const auto& p = model.Pulse;
    const double a =
        BitInformation(p[static_cast<std::size_t>(TShape::Short)], p[static_cast<std::size_t>(TShape::Long)]);
    const double b = BitInformation(p[static_cast<std::size_t>(TShape::Long)],
                                    p[static_cast<std::size_t>(TShape::ExtraLong)]);
    return 35 * a + 6 * b; // A bits of 17..51, B bits of 53..58
}

void InitSecondPriors(TSecondPriors& priors) {
    for (std::size_t s = 0; s < 60; ++s) {
        unsigned n = 0;
        for (std::size_t k = 0; k < kPulseShapes; ++k) {
            n += Allowed(s, k) ? 1U : 0U;
        }
        for (std::size_t k = 0; k < kPulseShapes; ++k) {
            priors.Shape[s][k] = Allowed(s, k) ? 1.0F / static_cast<float>(n) : 0.0F;
        }
    }
}

void LearnSecond(TSecondPriors& priors, std::size_t s, const std::array<float, kPulseShapes>& post,
                 float weight) {
    // Slowly, over some tens of minutes: constant bits become likely, but a
    // bit that changes is never ruled out.
    const float rate = 0.05F * weight;
    auto& row = priors.Shape[s];
    float sum = 0;
    for (std::size_t k = 0; k < kPulseShapes; ++k) {
        if (!Allowed(s, k)) {
            continue;
        }
        row[k] = (1.0F - rate) * row[k] + rate * post[k];
        if (row[k] < kPriorFloor) {
            row[k] = kPriorFloor;
        }
        sum += row[k];
    }
    for (float& v : row) {
        v /= sum;
    }
}

void MixEmissionRow(const TChannelModel& model, const TSecondPriors& priors, std::size_t s,
                    std::array<float, kByteClasses>& row) {
    row.fill(0.0F);
    for (std::size_t k = 0; k < kPulseShapes; ++k) {
        const float p = priors.Shape[s][k];
        if (p <= 0.0F) {
            continue;
        }
        for (std::size_t c = 0; c < kByteClasses; ++c) {
            row[c] += p * model.Pulse[k][c];
        }
    }
}

void MixEmission(const TChannelModel& model, const TSecondPriors& priors, TSecondEmission& out) {
    for (std::size_t s = 0; s < 60; ++s) {
        MixEmissionRow(model, priors, s, out[s]);
    }
}

} // namespace tempix
