// The robust decoder's channel model: byte classes and how likely each pulse shape gives each class.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "tempix/decode/RobustFrame.h"

namespace tempix {

// A received byte by the length of the pulse it shows: class k (0..8) is the
// clean byte 0xFF << k (k low samples, the longer the pulse, the more), class
// 9 any other pattern (double pulses, noise).
inline constexpr std::size_t kByteClasses = 10;
std::uint8_t ByteClassOf(std::uint8_t value);

// What the next byte can be after any byte: the next second's pulse, the one
// after it (a pulse lost) or an extra character in the same second.
struct TStepOdds {
    float Next = 0.93F;
    float Skip = 0.02F;
    float Extra = 0.05F;
};

// The probability of every byte class for every pulse shape and for an
// extra character. Rows sum to one.
struct TChannelModel {
    std::array<std::array<float, kByteClasses>, kPulseShapes> Pulse{};
    std::array<float, kByteClasses> Extra{};
    TStepOdds Step;
};

// Measured on real receptions, widened so that a sharper or noisier receiver
// still fits: no class is ever impossible.
TChannelModel DefaultChannel();

// The prior of each shape in each second with unknown bits: what the time
// code allows there, with the learnt constant bits.
struct TSecondPriors {
    std::array<std::array<float, kPulseShapes>, 60> Shape{};
};
void InitSecondPriors(TSecondPriors& priors);
// Moves second s's prior towards post (the shape posterior of a byte that
// lay there with the given weight), keeping every allowed shape possible.
void LearnSecond(TSecondPriors& priors, std::size_t s, const std::array<float, kPulseShapes>& post,
                 float weight);

// What a minute of the true frames gains over unknown bits on average with
// this channel: the information its data bits carry, in nats.
double ExpectedLead(const TChannelModel& model);
// The same for one A bit.
double ExpectedBitLead(const TChannelModel& model);

// P(class | second s) with the bits unknown, for every second.
using TSecondEmission = std::array<std::array<float, kByteClasses>, 60>;
void MixEmission(const TChannelModel& model, const TSecondPriors& priors, TSecondEmission& out);
// The same for one second only.
void MixEmissionRow(const TChannelModel& model, const TSecondPriors& priors, std::size_t s,
                    std::array<float, kByteClasses>& row);

} // namespace tempix
