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

// A clock setting, due at the byte fed last: the time of that byte.
struct TRobustSetting {
    bool Due = false;
    SYSTEMTIME Utc{};
    // Where it came from: the arrival times since the label's byte, the
    // label's byte itself, or a marker after a label whose byte was not sure.
    enum class TFrom : std::uint8_t { None, ArrivalTimes, SureByte, NextMarker };
    TFrom From = TFrom::None;
    // The model's own doubt of that moment's place in the minute (0 with arrival times).
    float Doubt = 0;
};

// How sure a label must be.
struct TRobustRules {
    double Margin = 12.0; // over every rival checked, in nats
    // ...or this, when the two minutes before the marker are clean bytes of the label's frames.
    double CleanMargin = 3.0;
    double PerMinute = 5.0; // over the baseline of unknown bits, per minute checked
    // and at least this share of what true frames gain with the channel as
    // learnt: a candidate with some fields wrong keeps much of the lead.
    double ShareOfExpected = 0.45;
    // No frame that differs from the best time's in one date field,
    // calendar or not, explains the bytes better by more than this, in
    // nats. (On the simulated days none of a true label's came within 3
    // nats of it; the first label of a wrong century lost by over 100.)
    double FieldMargin = 12.0;
    // ...tried at every label until this many have followed one another.
    long VettedLabels = 5;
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
    // From the bytes alone the clock is set at the byte of a label that
    // follows the one before only when the alignment doubts its second by
    // less than this (so fewer than one setting in a million a second
    // wrong by the model's own odds); else at the next marker, whose byte
    // the count of minutes puts at second 0, and only when the frames the
    // label foretells, re-aligned to the last minutes, doubt that it is the
    // marker by less than this too. A zero may stand in for that marker (an
    // extra zero just before it, a pulse garbled into a zero where it was
    // lost, a long pulse of second 58 read as one after lost pulses), and
    // the bytes that would tell come after the moment: the model doubts
    // every marker by one in 10,000 or more (the floors of its odds for a
    // garbled or extra zero), so from the bytes alone no clock is set in
    // practice. With arrival times the time passed since the label's byte
    // is measured instead.
    float SettingDoubt = 1e-6F;
    // Arrival times: the label's byte and the byte fed last at most this far apart.
    std::int64_t MaxElapsedNs = 20'000'000'000;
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
    // Whether the clock is to be set at the byte fed last, and to what: a
    // label that follows the one before, at a moment whose place in the
    // minute is sure (with arrival times, the label's byte's arrival time
    // plus the time passed since; from the bytes alone a byte whose second
    // is sure, or the next marker).
    const TRobustSetting& Setting() const { return setting_; }
    // Whether the byte fed last came with its arrival time.
    bool Timed() const { return timed_; }
    const TSecondGrid& Grid() const { return grid_; }
    // The frames send two year digits: the decoder takes them in the
    // hundred years around today's date (from 50 years before it to 49
    // after), told by the caller from its clock; until then 2000 to 2099.
    void SetToday(const SYSTEMTIME& utc);
    int FirstYear() const { return search_.FirstYear; }
    // P(the byte fed last is the pulse of second s of the minute), from the bytes so far.
    float PulseOdds(std::size_t s) const { return align_.PulseOdds(s); }
    // Whether the byte fed last was tried as a marker with its candidates
    // checked, and by how many nats the best of them led the nearest rival
    // (labelled or not): how close a start came to its first label.
    bool Tried() const { return tried_; }
    double TriedMargin() const { return triedMargin_; }
    TRobustRules Rules;

  private:
    void TryLabel(std::uint8_t value, std::size_t byteSecond);
    bool Confirmed();
    void Publish();
    void SetFrom(const TRobustLabel& p);
    float MarkerDoubt(std::int64_t labelMinute, TMinuteNo minute);

    TRobustAlign align_;
    TSecondGrid grid_;
    TCandidateSearch search_;
    TCandidateCheck check_;
    bool BeatsEveryVariant(const TCheckWindow& window,
                           const std::array<const TMinuteEvidence*, TCandidateSearch::kWindow>& minutes,
                           TMinuteNo best, double margin);
    bool CleanPair(std::int64_t labelMinute, TMinuteNo utc);
    bool NoDateFieldFitsBetter(const TCheckWindow& window,
                               const std::array<const TMinuteEvidence*, TCandidateSearch::kWindow>& minutes,
                               TMinuteNo best, double bestScore);

    TRobustLabel pending_; // tried at a marker, waiting for the bytes after it
    bool tried_ = false;
    double triedMargin_ = 0;
    TCandidates candidates_;
    TCandidates shifted_;
    TCandidates shiftedBests_; // the best times of the searches one second off
    std::array<TMinuteNo, kMaxVariants> variants_{};
    std::array<TMinuteNo, TCandidateSearch::kDateRivals> dateRivals_{};
    TRobustLabel label_;
    TRobustSetting setting_;
    // The byte fed last arrived then (valid when timed); the label's byte.
    bool timed_ = false;
    std::int64_t arrivalNs_ = 0;
    bool pendingTimed_ = false;
    std::int64_t pendingArrivalNs_ = 0;
    float pendingDoubt_ = 1.0F; // the alignment's doubt of the newest byte's second
    // From the bytes alone, a label that followed but whose byte was not
    // sure: the next marker sets the clock.
    bool owed_ = false;
    TMinuteNo owedMinute_ = 0;
    std::int64_t owedMarkerMinute_ = 0;
    std::array<float, 2> beforeInSecond_{}; // P(the byte before lay in second 0), in second 1
    bool haveLast_ = false;
    long followRun_ = 0; // labels in a row, each following the one before
    TMinuteNo lastLabel_ = 0;
    std::int64_t lastLabelMinute_ = 0;
};

} // namespace tempix
