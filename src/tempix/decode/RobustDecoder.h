// The robust decoder: finds the time through heavy noise from the bytes alone, beside the strict one.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/SystemTime.h"
#include "tempix/decode/RobustAlign.h"
#include "tempix/decode/RobustCheck.h"
#include "tempix/decode/RobustFrame.h"
#include "tempix/decode/RobustGrid.h"
#include "tempix/decode/RobustSearch.h"

namespace tempix {

// What the decoder says once the bytes after a marker have confirmed it:
// the marker (or, where it was lost, the pulse after it) was fed Back bytes
// before the byte fed last.
struct TRobustLabel {
    bool Labelled = false;
    std::size_t Back = 0;
    // The time at the byte fed last: the UTC minute that began at the
    // marker, with the second of that byte's pulse.
    SYSTEMTIME Utc{};
    TMinuteNo Minute = 0;          // the minute that began at the marker
    std::int64_t MarkerMinute = 0; // the decoder's own count of minutes at the marker
    double Margin = 0;             // log-likelihood lead of the label over its best rival
    double Lead = 0;               // lead over the baseline of unknown bits, per minute
    double Expected = 0;           // the lead per minute the channel gives true frames on average
    float MarkerOdds = 0;          // the alignment's P(this byte is the marker)
    float EndMass = 0;             // the same under the label's re-alignment, the band wide
    std::uint8_t MarkerByte = 0;   // as it came: 0, or garbled on the locked second grid
    // The second whose pulse the labelled byte is: 0, the marker; on the
    // locked second grid 1, the pulse after a marker that was lost.
    std::size_t ByteSecond = 0;
    // The byte fed last is the pulse of its second, not an extra character
    // (that comes at any moment): Utc is the time it came.
    bool OnPulse = false;
    // OnPulse, and the label before this one was at the marker one minute
    // earlier and was exactly one minute earlier: what may set the clock.
    bool Follows = false;
};

// How sure a label must be.
struct TRobustRules {
    double Margin = 12.0;   // over every rival checked, in nats
    double PerMinute = 5.0; // over the baseline of unknown bits, per minute checked
    // and at least this share of what true frames gain with the channel as
    // learnt: a candidate with some fields wrong keeps much of the lead.
    double ShareOfExpected = 0.45;
    float MarkerOdds = 0.9F; // the alignment alone takes the byte for a marker
    float EndMass = 0.98F;   // the candidate's re-alignment puts the marker on this byte
    // Before the first label, over the last minutes, against every variant of one field.
    std::int64_t VariantMinutes = 10;
    // A zero next to the marker (an extra character, or a long pulse read
    // as a zero with the pulse between lost) looks like the marker until
    // the bytes after it are seen: a label waits for three of them (a
    // fourth seldom changes the odds). With them the marker must still be
    // on its byte at odds of 199 to 1 (of the labels the alignment doubts
    // more, about one in 200, many were a zero standing in for a lost
    // marker) and, unless the second grid is locked, the byte before it no
    // extra character (else a lost or garbled marker and an extra zero
    // next to it look the same); the clock is set only when the newest
    // byte is the pulse of its second.
    std::size_t ConfirmBytes = 3;
    float ConfirmOdds = 0.98F;
    float BeforeExtra = 0.5F;
    float NewestPulse = 0.9F;
};

// Fed every byte the poll hands the receive handler. Labels marker bytes
// with the minute that begins there. Its state has a fixed size: a window
// of minutes and of bytes, nothing that grows with the run.
class TRobustDecoder {
  public:
    TRobustDecoder() = default;
    void Reset();
    // tick is the poll's tick count; arrivalNs the byte's arrival time
    // where the port knows it (nanoseconds, on a clock at the pace of the
    // seconds): then the second grid weighs in, else the bytes alone decide.
    const TRobustLabel& Feed(std::uint8_t value, std::uint32_t tick,
                             std::optional<std::int64_t> arrivalNs = std::nullopt);
    const TRobustLabel& Label() const { return label_; }
    const TSecondGrid& Grid() const { return grid_; }
    // P(the byte fed last is the pulse of second s of the minute), from the bytes so far.
    float PulseOdds(std::size_t s) const { return align_.PulseOdds(s); }
    TRobustRules Rules;

  private:
    void TryLabel(std::uint8_t value, std::size_t byteSecond);
    bool Confirmed();
    void Publish();

    TRobustAlign align_;
    TSecondGrid grid_;
    TCandidateSearch search_;
    TCandidateCheck check_;
    bool BeatsEveryVariant(const TCheckWindow& window, TMinuteNo best);

    TRobustLabel pending_; // tried at a marker, waiting for the bytes after it
    TCandidates candidates_;
    TCandidates shifted_;
    std::array<TMinuteNo, kMaxVariants> variants_{};
    TRobustLabel label_;
    float beforeInSecondZero_ = 0; // P(the byte before lay in second 0)
    bool haveLast_ = false;
    TMinuteNo lastLabel_ = 0;
    std::int64_t lastLabelMinute_ = 0;
};

} // namespace tempix
