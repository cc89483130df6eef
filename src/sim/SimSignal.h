// The simulated receiver: MSF seconds through the UART model, with jitter and noise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

#include "sim/SimFrame.h"
#include "sim/SimUart.h"

namespace tempix {

// Receiver bias, measured against the decoder's byte classes: every
// carrier-off period is shortened by 7 ms before the UART sees it.
// With T = 1000/28 ms the data bits are sampled at 53.6, 89.3, 125.0,
// 160.7, 196.4, 232.1, 267.9 and 303.6 ms after the falling edge, so a
// pulse of L ms gives the byte whose zero bits are the samples below L:
//   100 ms -> 0xFC needs L in (89.3, 125.0]   -> bias in (-10.7, +25.0]
//   200 ms -> 0xF0 needs L in (160.7, 196.4]  -> bias in (-39.3,  -3.6]
//   300 ms -> 0xC0 or 0x80, L in (232.1, 303.6] -> bias in (-67.9, +3.6]
//   500 ms -> 0x00 for any bias above -196 ms.
// Without bias a 200 ms pulse reads 0xE0 (196.4 < 200), which only the
// normal check accepts. All four hold for bias in (-10.7, -3.6]; -7 ms
// sits in the middle and leaves about 3.6 ms of edge jitter either way
// (93 ms is 3.7 ms above 89.3; 193 ms is 3.4 ms below 196.4). Beyond that
// the pulses fall to 0xFE and 0xE0, which the normal check still accepts.
// The DUT1 double pulse (100 off, 100 on, 100 off) stays one character:
// its second pulse starts at 200 ms, before the stop bit is sampled at
// 339 ms, and shows in data bits 5 and 6 (0x9C with the default bias). A
// character is delivered when its stop bit is sampled, 339.3 ms after its
// edge.
inline constexpr double kDefaultBiasMs = -7.0;

struct TSimOptions {
    std::int64_t StartUtc = 0;      // epoch seconds of the first second sent
    std::int64_t Seconds = 3600;    // how many seconds (pulses) to send
    int Dut1Tenths = 0;             // DUT1 in tenths of a second, -8..8
    double BiasMs = kDefaultBiasMs; // added to the end of every carrier-off period
    double DelayMs = 0;             // the receiver's delay: moves both edges later
    double JitterMs = 0;            // standard deviation of every edge, ms
    std::uint64_t Seed = 1;
    double Lose = 0;  // probability that a character is lost
    double Wrong = 0; // probability that a character is replaced by a random byte
    double Extra = 0; // probability that a random character follows a character
};

// Seeded random numbers that come out the same on every standard library:
// std::mt19937_64 is fully specified, the distributions are not, so the
// uniform and Gaussian draws are made here.
class TSimRandom {
  public:
    explicit TSimRandom(std::uint64_t seed);
    double Uniform();  // [0, 1)
    double Gaussian(); // mean 0, standard deviation 1
    bool Chance(double p);
    std::uint8_t Byte();

  private:
    std::mt19937_64 engine_;
    bool haveSpare_ = false;
    double spare_ = 0;
};

// A character as the driver's port receives it; AtMs counts from the start
// of the run's first second.
struct TSimChar {
    std::uint8_t Value = 0;
    double AtMs = 0;
    std::int64_t Second = 0; // the run's second (from 0) whose pulse gave it
};

// Most characters one second can give: the UART's plus one extra per character.
inline constexpr std::size_t kMaxCharsPerSecond = 2 * kMaxUartChars;

// The receiver's output, one second at a time, in order.
class TSimSignal {
  public:
    explicit TSimSignal(const TSimOptions& options);

    bool Done() const { return index_ >= options_.Seconds; }
    // The characters of the next second; returns how many (0 when a
    // character was lost). Call only while !Done().
    std::size_t NextSecond(TSimChar* out);
    // Carrier-off periods of a second with the given shape, before bias and jitter.
    static std::size_t ShapeSpans(TPulseShape shape, TLowSpan* out);

  private:
    TSimOptions options_;
    TSimRandom random_;
    std::int64_t index_ = 0;
    std::int64_t frameMinute_ = -1; // UTC minute whose frame is in frame_
    TMsfFrame frame_{};
};

} // namespace tempix
