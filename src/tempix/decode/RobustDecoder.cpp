// The robust decoder: finds the time through heavy noise from the bytes alone, beside the strict one.
#include "tempix/decode/RobustDecoder.h"

#include <algorithm>

namespace tempix {

namespace {

// How many pulses may be lost among the bytes that confirm a marker.
constexpr std::size_t kLostAfterMarker = 8;

// The time ms milliseconds into a UTC minute.
SYSTEMTIME TimeInMinute(TMinuteNo minute, std::int64_t ms) {
    SYSTEMTIME t = SystemTimeOf(minute + ms / 60000);
    ms %= 60000;
    t.Second = static_cast<std::uint16_t>(ms / 1000);
    t.Milliseconds = static_cast<std::uint16_t>(ms % 1000);
    return t;
}

// Minutes of bytes that the marker of a setting is checked against.
constexpr std::int64_t kSettingMinutes = 3;

// As the strict decoder: the byte of a second is complete then.
constexpr std::int64_t kByteMs = 150;

} // namespace

void TRobustDecoder::Reset() {
    align_.Reset();
    grid_.Reset();
    label_ = TRobustLabel{};
    pending_ = TRobustLabel{};
    setting_ = TRobustSetting{};
    timed_ = false;
    pendingTimed_ = false;
    owed_ = false;
    followRun_ = 0;
    tried_ = false;
    beforeInSecond_ = {0, 0};
    haveLast_ = false;
}

void TRobustDecoder::SetToday(const SYSTEMTIME& utc) {
    search_.FirstYear = CenturyWindowOf(utc.Year);
}

const TRobustLabel& TRobustDecoder::Feed(std::uint8_t value, std::uint32_t /*tick*/,
                                         std::optional<std::int64_t> arrivalNs) {
    label_.Labelled = false;
    label_.Follows = false;
    setting_.Due = false;
    tried_ = false;
    timed_ = arrivalNs.has_value();
    arrivalNs_ = arrivalNs.value_or(0);
    if (arrivalNs) {
        const float odds = grid_.Place(*arrivalNs);
        align_.Push(value, odds, grid_.Seconds());
    } else {
        align_.Push(value);
    }
    if (pending_.Labelled && ++pending_.Back >= Rules.ConfirmBytes) {
        Publish();
    }
    // Only the receiver's marker byte can carry a label; on the locked
    // second grid also a marker byte that was garbled: the seconds counted
    // since the markers before put it there. There it must be the first
    // byte of second 0: a zero just after a garbled marker lies on the
    // grid as well.
    const bool timed = arrivalNs && grid_.Seconds().Timed;
    const float unsure = 1.0F - Rules.MarkerOdds;
    bool tried = false;
    if ((value == 0 || timed) && align_.MarkerOdds() >= Rules.MarkerOdds &&
        (!timed || beforeInSecond_[0] <= unsure)) {
        TryLabel(value, 0);
        tried = true;
    } else if (timed && beforeInSecond_[0] + beforeInSecond_[1] <= unsure &&
               align_.PulseOdds(1) >= Rules.MarkerOdds) {
        // Where the marker was lost altogether, the seconds counted on the
        // grid put the next byte at second 1, with no byte in second 0. It
        // must be the first byte of second 1 too: after a marker and a
        // garbled pulse of second 1, an extra character in second 1 looks
        // like that pulse to the grid.
        TryLabel(value, 1);
        tried = true;
    }
    if (tried && pending_.Labelled && Rules.ConfirmBytes == 0) {
        Publish();
    }
    beforeInSecond_ = {align_.SecondOdds(0), align_.SecondOdds(1)};
    return label_;
}

bool TRobustDecoder::Confirmed() {
    const std::size_t back = pending_.Back;
    if (back + 1 >= TRobustAlign::kRecall) {
        return false;
    }
    const std::size_t first = pending_.ByteSecond;
    std::array<float, TRobustAlign::kStates> gamma{};
    align_.Smoothed(back, gamma);
    if (gamma[2 * first] < Rules.ConfirmOdds) {
        return false;
    }
    align_.Smoothed(back + 1, gamma);
    float extra = 0;
    for (std::size_t s = 0; s < 60; ++s) {
        extra += gamma[2 * s + 1];
    }
    // On the second grid an extra character is told by its arrival time.
    if (extra > Rules.BeforeExtra && !grid_.Locked()) {
        return false;
    }
    // The newest byte: in one of the first seconds of the minute, best the
    // pulse of that second (then Utc is the time it came). Pulses lost
    // after the marker put it later than one second a byte.
    align_.Smoothed(0, gamma);
    std::size_t second = first;
    for (std::size_t s = first + 1; s <= first + back + 1 + kLostAfterMarker; ++s) {
        if (gamma[2 * s] + gamma[2 * s + 1] > gamma[2 * second] + gamma[2 * second + 1]) {
            second = s;
        }
    }
    pending_.Utc.Second = static_cast<std::uint16_t>(second);
    pending_.OnPulse = gamma[2 * second] >= Rules.NewestPulse;
    // Summed, not 1 less the odds: that would round to 0 long before 1e-6.
    float doubt = 0;
    for (std::size_t k = 0; k < TRobustAlign::kStates; ++k) {
        doubt += k == 2 * second ? 0.0F : gamma[k];
    }
    pendingDoubt_ = doubt;
    return true;
}

void TRobustDecoder::Publish() {
    const bool ok = Confirmed();
    TRobustLabel p = pending_;
    pending_.Labelled = false;
    if (!ok) {
        return;
    }
    const bool follows = haveLast_ && lastLabelMinute_ == p.MarkerMinute - 1 && lastLabel_ == p.Minute - 1;
    p.Follows = p.OnPulse && follows;
    label_ = p;
    if (follows) {
        SetFrom(p);
    }
    followRun_ = follows ? followRun_ + 1 : 1;
    haveLast_ = true;
    lastLabel_ = p.Minute;
    lastLabelMinute_ = p.MarkerMinute;
}

// The absolute test: however far the best time is ahead of its rivals, its
// frames must explain the bytes about as well as any frame that differs
// from them in one date field, calendar or not. The rivals are all times
// of the hundred years; a stream of another century has none of them
// right, and its best one has a date field wrong (a hundred years move
// the day of week), which the bits of that field show. So does a stream
// of another layout or of inverted bytes, where the best time fits no
// field as a true one would.
bool TRobustDecoder::NoDateFieldFitsBetter(
    const TCheckWindow& window, const std::array<const TMinuteEvidence*, TCandidateSearch::kWindow>& minutes,
    TMinuteNo best, double bestScore) {
    TCandidateSearch::TDateProposals p;
    search_.DateProposals(minutes, align_.Model(), best, p);
    using TField = TCandidateCheck::TDateField;
    const auto better = [&](TField f, int v) {
        return check_.Altered(align_, window, best, f, v).LogLikelihood - bestScore > Rules.FieldMargin;
    };
    for (int d = 1; d < 7; ++d) {
        if (better(TField::DayOfWeek, d)) {
            return false;
        }
    }
    for (const int y : p.Year) {
        if (better(TField::Year, y)) {
            return false;
        }
    }
    for (const int md : p.MonthDay) {
        if (better(TField::MonthDay, md)) {
            return false;
        }
    }
    return true;
}

// A label that follows the one before sets the clock at a moment whose
// place in the minute is sure. With arrival times: the label's byte came
// at its second, and the time since it is measured. From the bytes alone
// the byte fed last is the pulse of the second the alignment gives only
// as surely as it says (a lost pulse among seconds 1 to 3, all alike,
// shows in no byte): only when it doubts it by less than SettingDoubt; else
// the next marker sets the clock, when it is as sure.
void TRobustDecoder::SetFrom(const TRobustLabel& p) {
    owed_ = false;
    const std::int64_t labelMs = static_cast<std::int64_t>(p.ByteSecond) * 1000 + kByteMs;
    if (pendingTimed_ && timed_) {
        const std::int64_t elapsed = arrivalNs_ - pendingArrivalNs_;
        if (elapsed >= 0 && elapsed <= Rules.MaxElapsedNs) {
            setting_.Due = true;
            setting_.From = TRobustSetting::TFrom::ArrivalTimes;
            setting_.Utc = TimeInMinute(p.Minute, labelMs + elapsed / 1000000);
            setting_.Doubt = 0;
        }
        return;
    }
    if (p.OnPulse && pendingDoubt_ < Rules.SettingDoubt) {
        setting_.Due = true;
        setting_.From = TRobustSetting::TFrom::SureByte;
        setting_.Utc = TimeInMinute(p.Minute, static_cast<std::int64_t>(p.Utc.Second) * 1000 + kByteMs);
        setting_.Doubt = pendingDoubt_;
        return;
    }
    owed_ = true;
    owedMinute_ = p.Minute + 1;
    owedMarkerMinute_ = p.MarkerMinute + 1;
}

// The marker that starts labelMinute, whose frames the label before
// foretells: re-aligned to the bytes of the last minutes with those frames
// (a long pulse of second 58 may come as a zero too, but where the frames
// want it), how much they doubt that the newest byte is the marker.
float TRobustDecoder::MarkerDoubt(std::int64_t labelMinute, TMinuteNo minute) {
    const std::int64_t oldest = MinuteOfSecond(align_.History(align_.HistoryCount() - 1).Second);
    TCheckWindow window;
    window.LabelMinute = labelMinute;
    window.FirstMinute = std::max(labelMinute - kSettingMinutes, oldest + 1);
    if (window.FirstMinute >= labelMinute) {
        return 1.0F;
    }
    window.Bytes = align_.BytesSince(window.FirstMinute * 60);
    return 1.0F - check_.Score(align_, window, minute, TCandidateCheck::kWideBand).EndMass;
}

namespace {

// Whether a byte class is the clean byte of a pulse shape, as the strict
// decoder's classes take it (a double pulse's byte has no clean pattern).
bool CleanByteOf(TShape shape, std::uint8_t c) {
    switch (shape) {
    case TShape::Marker:
        return c == 8;
    case TShape::Short:
        return c == 1 || c == 2;
    case TShape::Long:
        return c == 4 || c == 5;
    case TShape::ExtraLong:
        return c == 6 || c == 7;
    case TShape::Double:
        return c == 9;
    case TShape::Unknown:
        return c == 1 || c == 2 || c == 9;
    }
    return false;
}

} // namespace

// The two minutes before the marker of labelMinute, settled as 120 bytes
// one a second after a marker byte, each the clean byte of what the frames
// of utc send in its second.
bool TRobustDecoder::CleanPair(std::int64_t labelMinute, TMinuteNo utc) {
    constexpr std::size_t kBytes = 120;
    if (align_.HistoryCount() <= kBytes) {
        return false;
    }
    std::array<TShape, 60> shapes{};
    for (std::size_t back = 0; back <= kBytes; ++back) {
        const TPlacedByte& b = align_.History(back);
        const std::int64_t second = labelMinute * 60 - static_cast<std::int64_t>(back);
        if (b.Second != second) {
            return false;
        }
        const std::int64_t m = MinuteOfSecond(second);
        const auto s = static_cast<std::size_t>(second - m * 60);
        if (back == 0 || s == 59) {
            // Minute m carries the frame of the minute after it.
            FrameShapes(utc - (labelMinute - m - 1), shapes);
        }
        if (!CleanByteOf(shapes[s], b.Class)) {
            return false;
        }
    }
    return true;
}

// The search may miss the true time when the evidence of one field is
// skewed (bytes placed a second or two off); a variant checked with its own
// re-alignment shows it: every other time of day of the date, every date
// with one field changed, and the other dates the bits favour most at its
// time of day (on its day of the week, and with the date's bits read one
// second off: from the bytes alone the alignment can sit a second off over
// them alone, and the search then settles on a date weeks or years off).
// Checked before the first label only: later labels also beat the last
// label's successor.
bool TRobustDecoder::BeatsEveryVariant(
    const TCheckWindow& window, const std::array<const TMinuteEvidence*, TCandidateSearch::kWindow>& minutes,
    TMinuteNo best, double margin) {
    TCheckWindow recent = window;
    if (recent.LabelMinute - recent.FirstMinute > Rules.VariantMinutes) {
        recent.FirstMinute = recent.LabelMinute - Rules.VariantMinutes;
        recent.Bytes = align_.BytesSince(recent.FirstMinute * 60);
    }
    const double bestScore = check_.Score(align_, recent, best).LogLikelihood;
    const auto beats = [&](const TMinuteNo* rivals, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            if (check_.Score(align_, recent, rivals[i]).LogLikelihood > bestScore - margin) {
                return false;
            }
        }
        return true;
    };
    return beats(variants_.data(), FieldVariants(best, variants_, search_.FirstYear)) &&
           beats(dateRivals_.data(), search_.DateRivals(minutes, align_.Model(), best, dateRivals_));
}

void TRobustDecoder::TryLabel(std::uint8_t value, std::size_t byteSecond) {
    align_.Settle();
    if (align_.HistoryCount() == 0) {
        return;
    }
    const std::int64_t second = align_.History(0).Second - static_cast<std::int64_t>(byteSecond);
    if (second % 60 != 0 || second <= 0) {
        return; // settled, the byte is not where it seemed
    }
    const std::int64_t labelMinute = second / 60;
    // The marker after a label that owes the clock its setting: a zero
    // where the count of minutes puts second 0, as surely the marker as a
    // byte must be to set the clock.
    if (owed_ && labelMinute >= owedMarkerMinute_) {
        const float doubt = labelMinute == owedMarkerMinute_ && byteSecond == 0 && value == 0 && !timed_
                                ? MarkerDoubt(labelMinute, owedMinute_)
                                : 1.0F;
        if (doubt < Rules.SettingDoubt) {
            setting_.Due = true;
            setting_.From = TRobustSetting::TFrom::NextMarker;
            setting_.Utc = TimeInMinute(owedMinute_, kByteMs);
            setting_.Doubt = doubt;
        }
        owed_ = false;
    }
    // The window: up to 30 whole minutes before the marker, as far as the
    // bytes kept reach. The oldest minute is seldom whole, and from the
    // bytes alone its first bytes are placed by little more than their
    // shapes; on the locked second grid they are placed as surely as the
    // rest, and its seconds there count too (the first label a minute sooner).
    const std::int64_t oldest = MinuteOfSecond(align_.History(align_.HistoryCount() - 1).Second);
    std::int64_t first = labelMinute - static_cast<std::int64_t>(TCandidateSearch::kWindow);
    if (first <= oldest) {
        first = grid_.Locked() ? oldest : oldest + 1;
    }
    if (first >= labelMinute) {
        return;
    }
    TCheckWindow window;
    window.LabelMinute = labelMinute;
    window.FirstMinute = first;
    window.NewestSecond = static_cast<std::int64_t>(byteSecond);
    window.Bytes = align_.BytesSince(first * 60);
    std::array<const TMinuteEvidence*, TCandidateSearch::kWindow> minutes{};
    for (std::size_t k = 0; k < minutes.size(); ++k) {
        const std::int64_t m = labelMinute - 1 - static_cast<std::int64_t>(k);
        minutes[k] = m >= first ? align_.Evidence(m) : nullptr;
    }
    if (minutes[0] == nullptr) {
        return;
    }
    search_.Run(minutes, align_.Model(), candidates_);
    // The search's own best time (one, or two in the hour that repeats).
    const std::size_t searchBest = candidates_.Best;
    // Rivals: the best times of the bits read one second off either way.
    // Through heavy noise the alignment can settle one second off over the
    // data bits of every minute (lost pulses and extra characters allow it,
    // the learnt constant bits then hold it there): the search then finds a
    // wrong time whose bits are the true ones moved by a second. Checked
    // with its own re-alignment the true time beats it, and the label waits.
    // Once the labels follow each other and the search's best is the last
    // label's successor, the alignment has not slid: the rivals are not
    // looked for (the search is most of the cost of a label).
    const TMinuteNo successor = haveLast_ ? lastLabel_ + (labelMinute - lastLabelMinute_) : 0;
    bool steady = false;
    if (haveLast_) {
        for (std::size_t i = 0; i < searchBest; ++i) {
            steady = steady || candidates_.Utc[i] == successor;
        }
    }
    shiftedBests_.Count = 0;
    if (!steady) {
        for (const int shift : {-1, 1}) {
            search_.Run(minutes, align_.Model(), shifted_, shift);
            for (std::size_t i = 0; i < shifted_.Best; ++i) {
                candidates_.Add(shifted_.Utc[i]);
                shiftedBests_.Add(shifted_.Utc[i]);
            }
        }
    }
    if (haveLast_) {
        candidates_.Add(successor);
    }

    const TCheckScore base = check_.Baseline(align_, window);
    TCheckScore best;
    TMinuteNo bestLabel = 0;
    std::size_t bestIndex = 0;
    double rival = -1e300;
    for (std::size_t i = 0; i < candidates_.Count; ++i) {
        const TCheckScore s = check_.Score(align_, window, candidates_.Utc[i]);
        if (s.LogLikelihood > best.LogLikelihood) {
            rival = best.LogLikelihood;
            best = s;
            bestLabel = candidates_.Utc[i];
            bestIndex = i;
        } else if (s.LogLikelihood > rival) {
            rival = s.LogLikelihood;
        }
    }
    const double margin = best.LogLikelihood - rival;
    tried_ = true;
    triedMargin_ = margin;
    // Two minutes just before the marker whose every byte is the clean
    // byte of the best time's frames are the strict rule's perfect pair:
    // every bit, parity and the calendar agree, and no rival can.
    const double needed = CleanPair(labelMinute, bestLabel) ? Rules.CleanMargin : Rules.Margin;
    if (margin >= needed) {
        // Is the marker on this byte also when the alignment may move further?
        best.EndMass = check_.Score(align_, window, bestLabel, TCandidateCheck::kWideBand).EndMass;
    }
    const double perMinute =
        (best.LogLikelihood - base.LogLikelihood) / static_cast<double>(labelMinute - first);
    const double expected = ExpectedLead(align_.Model());
    // Never a year outside the hundred years (the last label's successor may lie beyond).
    const int year = UkLocalOf(bestLabel).Year;
    if (year < search_.FirstYear || year >= search_.FirstYear + 100) {
        return;
    }
    // A label rests on a whole search, never on the last label alone: it
    // is the best time of the bits as placed, or of those read one second
    // off either way. (Where the alignment slid over the data bits, the
    // bits as placed favour a wrong time; so across the century end, where
    // every learnt year bit changes and the learnt constant bits hold the
    // slide for the rest of the day.)
    bool searchesBest = bestIndex < searchBest;
    for (std::size_t i = 0; i < shiftedBests_.Count; ++i) {
        searchesBest = searchesBest || shiftedBests_.Utc[i] == bestLabel;
    }
    if (!searchesBest || margin < needed || perMinute < Rules.PerMinute ||
        perMinute < Rules.ShareOfExpected * expected || best.EndMass < Rules.EndMass) {
        return;
    }
    // The date and the time of day each carry their share: a candidate with
    // the time right but the date skewed (or the other way) keeps much of
    // the whole lead, but not of its wrong field's.
    const double bit = ExpectedBitLead(align_.Model());
    const double minutesChecked = static_cast<double>(labelMinute - first);
    const double dateLead =
        (best.LogLikelihood - check_.Masked(align_, window, bestLabel, 17, 38).LogLikelihood) /
        minutesChecked;
    const double timeLead =
        (best.LogLikelihood - check_.Masked(align_, window, bestLabel, 39, 51).LogLikelihood) /
        minutesChecked;
    if (dateLead < Rules.ShareOfExpected * 22 * bit || timeLead < Rules.ShareOfExpected * 13 * bit) {
        return;
    }
    // Once labels have followed one another a while and the search's best
    // is the last one's successor, the absolute test has vetted the run
    // (it is a good part of a label's cost).
    const bool vetted = steady && bestLabel == successor && followRun_ >= Rules.VettedLabels;
    if (!vetted && !NoDateFieldFitsBetter(window, minutes, bestLabel, best.LogLikelihood)) {
        return;
    }
    if (!haveLast_ && !BeatsEveryVariant(window, minutes, bestLabel, needed)) {
        return;
    }
    TRobustLabel& p = pending_;
    p.Labelled = true;
    p.Back = 0;
    p.Minute = bestLabel;
    p.MarkerMinute = labelMinute;
    p.Utc = SystemTimeOf(bestLabel);
    p.Utc.Milliseconds = kByteMs;
    pendingTimed_ = timed_;
    pendingArrivalNs_ = arrivalNs_;
    p.Margin = margin;
    p.Lead = perMinute;
    p.Expected = expected;
    p.MarkerOdds = align_.MarkerOdds();
    p.MarkerByte = byteSecond == 0 ? value : 0;
    p.ByteSecond = byteSecond;
    p.EndMass = best.EndMass;
}

} // namespace tempix
