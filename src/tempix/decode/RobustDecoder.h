// The robust decoder: finds the time through heavy noise from the bytes alone, beside the strict one.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/SystemTime.h"
#include "tempix/decode/RobustAlign.h"
#include "tempix/decode/RobustCheck.h"
#include "tempix/decode/RobustFrame.h"
#include "tempix/decode/RobustSearch.h"

namespace tempix {

// What the decoder says about the byte it was fed last.
struct TRobustLabel {
    bool Labelled = false;
    SYSTEMTIME Utc{}; // the UTC minute that begins at this byte (a marker)
    TMinuteNo Minute = 0;
    double Margin = 0;   // log-likelihood lead of the label over its best rival
    double Lead = 0;     // lead over the baseline of unknown bits, per minute
    double Expected = 0; // the lead per minute the channel gives true frames on average
    // The label before this one was at the marker one minute earlier, and
    // was exactly one minute earlier.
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
};

// Fed every byte the poll hands the receive handler. Labels marker bytes
// with the minute that begins there. Its state has a fixed size: a window
// of minutes and of bytes, nothing that grows with the run.
class TRobustDecoder {
  public:
    TRobustDecoder() = default;
    void Reset();
    // tick is the poll's tick count; arrivalMs the byte's arrival time
    // where the port knows it (not used yet: the bytes alone decide).
    const TRobustLabel& Feed(std::uint8_t value, std::uint32_t tick,
                             std::optional<std::int64_t> arrivalMs = std::nullopt);
    const TRobustLabel& Label() const { return label_; }
    TRobustRules Rules;

  private:
    void TryLabel();

    TRobustAlign align_;
    TCandidateSearch search_;
    TCandidateCheck check_;
    bool BeatsEveryVariant(const TCheckWindow& window, TMinuteNo best);

    TCandidates candidates_;
    std::array<TMinuteNo, kMaxVariants> variants_{};
    TRobustLabel label_;
    bool haveLast_ = false;
    TMinuteNo lastLabel_ = 0;
    std::int64_t lastLabelMinute_ = 0;
};

} // namespace tempix
