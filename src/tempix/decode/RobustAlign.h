// Where each byte belongs: the robust decoder's model of the second of the minute and its evidence.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "tempix/decode/RobustGrid.h"
#include "tempix/decode/RobustModel.h"

namespace tempix {

// What one minute of bytes showed (unwrapped minute index Minute): for
// every second, the byte classes that lay there, weighted over the
// alignments. Kept as classes, not as bit evidence, so that the evidence is
// always read with the channel model as learnt by now.
struct TMinuteEvidence {
    std::int64_t Minute = -1; // -1: empty
    std::array<std::array<float, kByteClasses>, 60> Classes{};
    float Pulses = 0; // the weight of the pulses that went in
};

// The bit evidence of a minute: A[s] is log P(bytes | A bit 1) - log
// P(bytes | A bit 0) for s in 17..51, B[s] the same for the B bit in 53..58.
struct TMinuteBits {
    std::array<float, 60> A{};
    std::array<float, 60> B{};
};
void BitEvidence(const TMinuteEvidence& minute, const TChannelModel& model, TMinuteBits& bits);

// A byte as the candidate check sees it: its class and the second
// (unwrapped, counted from the start of the run) that it most likely carries.
struct TPlacedByte {
    std::uint8_t Class = 0;
    float Grid = 1.0F; // P(its arrival time | a pulse) / P(it | an extra character)
    std::int64_t Second = 0;
    TGridSeconds At; // on the grid's count of seconds, timed against the byte before
};

// With the seconds between two bytes known (both timed on the grid), the
// alignment's states are the offset between the minute's seconds and the
// grid's count: a byte that is a pulse lies at its pulse second plus the
// offset, an extra character at the second it falls in plus the offset,
// so a step moves each state by the difference of those counts. For each
// kind the byte before may be (0 a pulse, 1 an extra character): how far a
// state moves to be the next byte as a pulse or as an extra character, and
// the odds of each (a pulse d seconds on, d - 1 pulses lost between; an
// extra character d seconds on, its own second's pulse and those before it
// lost).
struct TTimedSteps {
    std::array<std::int64_t, 2> ToPulse{};
    std::array<std::int64_t, 2> ToExtra{};
    std::array<float, 2> PulseOdds{};
    std::array<float, 2> ExtraOdds{};
};
TTimedSteps TimedSteps(const TStepOdds& odds, const TGridSeconds& before, const TGridSeconds& after);

// An online hidden-state model over the 60 seconds of the minute, a pulse or
// an extra character in each. Every byte moves it forward; bytes are settled
// (smoothed with the bytes after them) a few dozen bytes later, or at once
// before a label is tried. All state is of fixed size.
class TRobustAlign {
  public:
    static constexpr std::size_t kStates = 120;   // second * 2 + (1 for an extra character)
    static constexpr std::size_t kLag = 160;      // bytes that wait to be settled, at most
    static constexpr std::size_t kHistory = 4096; // settled bytes kept for the check (> 30 minutes)
    static constexpr std::size_t kMinutes = 32;   // minutes of evidence kept

    TRobustAlign();
    void Reset();
    // grid: the odds of the byte's arrival time for a pulse against an
    // extra character (1 where the time is unknown).
    // place: where the grid puts it (untimed where the time is unknown).
    void Push(std::uint8_t value, float grid = 1.0F, const TGridSeconds& place = TGridSeconds{});
    // P(the last byte is the marker of second 0), from the bytes so far.
    float MarkerOdds() const { return alpha_[newestAlpha_][0]; }
    // P(the last byte is the pulse of second s), and P(it lies in second s
    // at all, a pulse or an extra character), from the bytes so far.
    float PulseOdds(std::size_t s) const { return alpha_[newestAlpha_][2 * s]; }
    float SecondOdds(std::size_t s) const {
        return alpha_[newestAlpha_][2 * s] + alpha_[newestAlpha_][2 * s + 1];
    }
    // Settles every byte waiting.
    void Settle();
    // The state probabilities of the byte fed back bytes before the newest
    // (back 0 the newest, back below kRecall), smoothed with every byte fed
    // after it. Settling does not change it: the forward pass is kept.
    static constexpr std::size_t kRecall = 8;
    void Smoothed(std::size_t back, std::array<float, kStates>& gamma) const;

    // Settled bytes: back 0 is the newest.
    std::size_t HistoryCount() const { return historyCount_; }
    const TPlacedByte& History(std::size_t back) const {
        return history_[(historyHead_ + kHistory - 1 - back) % kHistory];
    }
    // How many of the newest settled bytes lie at second or later.
    std::size_t BytesSince(std::int64_t second) const;
    const TMinuteEvidence* Evidence(std::int64_t minute) const;

    const TChannelModel& Model() const { return model_; }
    const TSecondEmission& Mixed() const { return mixed_; }
    const TSecondEmission& Flat() const { return flat_; }

  private:
    void BackStep(const std::array<float, kStates>& b, std::size_t later, std::size_t slot,
                  std::array<float, kStates>& out) const;
    void SettleOldest(std::size_t count);
    void Place(std::size_t slot, const std::array<float, kStates>& gamma);
    TMinuteEvidence& EvidenceFor(std::int64_t minute, bool& ok);

    void Learn();

    TChannelModel model_;
    TChannelModel prior_; // what the learnt model is drawn towards
    TSecondPriors priors_;
    // What the settled bytes showed, decaying: class counts per shape and
    // for extra characters, and the bytes behind them.
    std::array<std::array<float, kByteClasses>, kPulseShapes> pulseCounts_{};
    std::array<float, kByteClasses> extraCounts_{};
    float settledCount_ = 0;
    float pulseCount_ = 0;
    float skipCount_ = 0;
    std::size_t sinceLearn_ = 0;
    TSecondEmission mixed_{};
    TSecondEmission flat_{};

    // Forward probabilities of the bytes waiting, with their class and the
    // unwrapped second the forward pass alone gives them.
    std::array<std::array<float, kStates>, kLag> alpha_{};
    std::array<std::uint8_t, kLag> lagClass_{};
    std::array<float, kLag> lagGrid_{};
    std::array<TGridSeconds, kLag> lagAt_{};
    std::array<std::int64_t, kLag> lagSecond_{};
    std::size_t newestAlpha_ = 0;
    std::size_t pending_ = 0;
    bool started_ = false;
    std::int64_t forwardSecond_ = 0;

    std::array<std::array<float, kStates>, kLag> beta_{};
    std::array<TPlacedByte, kHistory> history_{};
    std::size_t historyHead_ = 0;
    std::size_t historyCount_ = 0;
    std::array<TMinuteEvidence, kMinutes> minutes_{};
};

// The value of second s that lies nearest to ref, seconds counted from the start.
std::int64_t NearestSecond(std::size_t s, std::int64_t ref);
constexpr std::int64_t MinuteOfSecond(std::int64_t second) {
    return second >= 0 ? second / 60 : -((-second + 59) / 60);
}

} // namespace tempix
