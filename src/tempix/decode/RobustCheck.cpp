// Checking a candidate against the bytes: its expected frames aligned to the bytes again and scored.
#include "tempix/decode/RobustCheck.h"

#include <algorithm>
#include <cmath>

namespace tempix {

namespace {

// Sizes the slot arrays in Run for the widest band, so a band handed to Score must not exceed
// kWideBand: Run indexes by band without checking it.
constexpr std::size_t kMaxSlots = 2 * TCandidateCheck::kWideBand + 1;

} // namespace

// The order of the tests decides which row wins: label marker, then seconds outside the window,
// then baseline, mask and expected shape. The reference points into align's own tables, so it
// holds only while align is left unchanged.
const std::array<float, kByteClasses>& TCandidateCheck::Emission(const TRobustAlign& align,
                                                                 const TCheckWindow& window,
                                                                 std::int64_t second, bool baseline) const {
    const std::int64_t m = MinuteOfSecond(second);
    const auto s = static_cast<std::size_t>(second - m * 60);
    // Has to come before the range test, which counts the label minute as outside the window and
    // would give its marker the learnt mixture.
    if (m == window.LabelMinute && s == 0) {
        return align.Model().Pulse[static_cast<std::size_t>(TShape::Marker)];
    }
    if (m < window.FirstMinute || m >= window.LabelMinute) {
        return align.Mixed()[s];
    }
    if (baseline) {
        // Seconds 1 to 16 keep what was learnt about them; the others use the starting priors, so
        // no bits learnt from the signal favour any time.
        return s >= 1 && s <= 16 ? align.Mixed()[s] : align.Flat()[s];
    }
    if (s >= maskFrom_ && s <= maskTo_) {
        return align.Flat()[s];
    }
    const TShape shape = shapes_[static_cast<std::size_t>(m - window.FirstMinute)][s];
    if (shape == TShape::Unknown) {
        return align.Mixed()[s];
    }
    return align.Model().Pulse[static_cast<std::size_t>(shape)];
}

// Fills shapes_ with the frames that label implies, then lets Run score them. With LabelMinute 13,
// minute 12 gets the frame of label itself and minute 10 that of label - 2.
TCheckScore TCandidateCheck::Score(const TRobustAlign& align, const TCheckWindow& window, TMinuteNo label,
                                   std::int64_t band) {
    // Minute m carries the frame of the minute after it.
    for (std::int64_t m = window.FirstMinute; m < window.LabelMinute; ++m) {
        const std::size_t i = static_cast<std::size_t>(m - window.FirstMinute);
        if (i < kMinutes) {
            FrameShapes(label - (window.LabelMinute - m - 1), shapes_[i]);
            // Alter patches the frame just written, so it must follow FrameShapes.
            if (alterField_ != TDateField::None) {
                Alter(label - (window.LabelMinute - m - 1), shapes_[i]);
            }
        }
    }
    return Run(align, window, false, band);
}

TCheckScore TCandidateCheck::Masked(const TRobustAlign& align, const TCheckWindow& window, TMinuteNo label,
                                    std::size_t from, std::size_t to) {
    // Both ends are inclusive and apply to every minute of the window. Resetting to 60..0
    // afterwards leaves a range no second can fall in, so later scores are unmasked.
    maskFrom_ = from;
    maskTo_ = to;
    const TCheckScore s = Score(align, window, label);
    maskFrom_ = 60;
    maskTo_ = 0;
    return s;
}

namespace {

// The A and B bits of a data second's shape, and back.
bool BitA(TShape s) {
    return s == TShape::Long || s == TShape::ExtraLong;
}
bool BitB(TShape s) {
    return s == TShape::Double || s == TShape::ExtraLong;
}
// Only for data seconds: a marker or unknown shape reads as two 0 bits and would come back as
// Short.
TShape ShapeOf(bool a, bool b) {
    return a ? (b ? TShape::ExtraLong : TShape::Long) : (b ? TShape::Double : TShape::Short);
}

// Writes value into the A bits from..from+width-1 (most significant first)
// and sets the odd parity bit over the A bits of the group first..last in
// the B bit of second parity.
void PutField(std::array<TShape, 60>& shapes, std::size_t from, std::size_t width, unsigned value,
              std::size_t first, std::size_t last, std::size_t parity) {
    // Only the A bit changes; the B bit already in each second is kept. Value 0x25 with width 8
    // from second 17 sets A in seconds 19, 22 and 24.
    for (std::size_t i = 0; i < width; ++i) {
        const bool bit = ((value >> (width - 1 - i)) & 1U) != 0;
        shapes[from + i] = ShapeOf(bit, BitB(shapes[from + i]));
    }
    // Counted from the shapes, not from value, so a group written in two calls has the right
    // parity after the second one. Three ones are already odd and give parity 0; two would give 1.
    unsigned ones = 0;
    for (std::size_t s = first; s <= last; ++s) {
        ones += BitA(shapes[s]) ? 1U : 0U;
    }
    shapes[parity] = ShapeOf(BitA(shapes[parity]), ones % 2 == 0);
}

// Two decimal digits, one per four bits, for n up to 99: 25 becomes 0x25.
constexpr unsigned Bcd(unsigned n) {
    return (n / 10) * 16 + n % 10;
}

} // namespace

// Year and month-day change only in frames of the label's own local day, so frames from before a
// midnight inside the window keep their true date. The weekday is changed in every frame.
void TCandidateCheck::Alter(TMinuteNo utc, std::array<TShape, 60>& shapes) const {
    const TCivilMinute local = UkLocalOf(utc);
    const bool sameDay = DayNoOf(local.Year, local.Month, local.Day) == alterDay_;
    const auto v = static_cast<unsigned>(alterValue_);
    switch (alterField_) {
    case TDateField::Year:
        if (sameDay) {
            PutField(shapes, 17, 8, Bcd(v % 100), 17, 24, 54);
        }
        break;
    case TDateField::MonthDay:
        if (sameDay) {
            // The value packs month * 100 + day: 1225 writes 0x12 to seconds 25..29 and 0x25 to
            // 30..35.
            PutField(shapes, 25, 5, Bcd(v / 100), 25, 35, 55);
            PutField(shapes, 30, 6, Bcd(v % 100), 25, 35, 55);
        }
        break;
    case TDateField::DayOfWeek:
        // Here the value is a shift, not a weekday: day 6 shifted by 3 becomes 2.
        PutField(shapes, 36, 3, (static_cast<unsigned>(local.DayOfWeek) + v) % 7, 36, 38, 56);
        break;
    case TDateField::None:
        break;
    }
}

TCheckScore TCandidateCheck::Altered(const TRobustAlign& align, const TCheckWindow& window, TMinuteNo label,
                                     TDateField field, int value) {
    const TCivilMinute local = UkLocalOf(label);
    alterField_ = field;
    alterValue_ = value;
    alterDay_ = DayNoOf(local.Year, local.Month, local.Day);
    const TCheckScore s = Score(align, window, label);
    // Clearing the field is enough, since the value and day are read only while a field is set.
    alterField_ = TDateField::None;
    return s;
}

TCheckScore TCandidateCheck::Baseline(const TRobustAlign& align, const TCheckWindow& window) {
    return Run(align, window, true, kBand);
}

// A forward pass from the oldest byte of the window to the newest, over a band of seconds centred
// on where each byte was settled. The band moves with the bytes, so slot i means second base + i
// in alpha but first + i in next.
TCheckScore TCandidateCheck::Run(const TRobustAlign& align, const TCheckWindow& window, bool baseline,
                                 std::int64_t band) {
    TCheckScore out;
    const auto slots = static_cast<std::size_t>(2 * band + 1);
    // Keeps History within the settled bytes and shapes_ within its minutes; otherwise the default
    // score is returned.
    if (window.Bytes == 0 || window.Bytes > align.HistoryCount() ||
        window.LabelMinute - window.FirstMinute > static_cast<std::int64_t>(kMinutes)) {
        return out;
    }
    const TStepOdds& odds = align.Model().Step;
    const std::array<float, kByteClasses>& extra = align.Model().Extra;
    // Per slot: a pulse (index 2i) or an extra character (2i + 1) at second base - kBand + i.
    std::array<float, 2 * kMaxSlots> alpha{};
    std::array<float, 2 * kMaxSlots> next{};
    // The emission row of every second of the window, the minute before it
    // and the label minute, looked up once.
    const std::int64_t firstRow = window.FirstMinute - 1;
    // FirstMinute 10 and LabelMinute 13 give five rows, minutes 9 to 13.
    const auto rowMinutes = static_cast<std::size_t>(window.LabelMinute - firstRow + 1);
    for (std::size_t r = 0; r < rowMinutes; ++r) {
        for (std::size_t s = 0; s < 60; ++s) {
            const std::int64_t second =
                (firstRow + static_cast<std::int64_t>(r)) * 60 + static_cast<std::int64_t>(s);
            rows_[r][s] = Emission(align, window, second, baseline).data();
        }
    }
    // The product of the normalisers as mantissa and power of two: no
    // logarithm per byte.
    double scale = 1.0;
    std::int64_t exponent = 0;
    int bytesUnexplained = 0;
    std::int64_t base = 0;
    for (std::size_t back = window.Bytes; back-- > 0;) {
        const TPlacedByte& b = align.History(back);
        const std::int64_t first = b.Second - band;
        // The oldest byte has no step into it: it starts as a pulse, equally likely in each slot.
        if (back + 1 == window.Bytes) {
            for (std::size_t i = 0; i < slots; ++i) {
                next[2 * i] = 1.0F / static_cast<float>(slots);
                next[2 * i + 1] = 0;
            }
        } else if (b.At.Timed) {
            // The seconds since the byte before are known (see the alignment).
            const TTimedSteps steps = TimedSteps(odds, align.History(back + 1).At, b.At);
            std::fill(next.begin(), next.end(), 0.0F);
            for (std::size_t t = 0; t < 2; ++t) {
                for (std::size_t k = 0; k < slots; ++k) {
                    const float p = alpha[2 * k + t];
                    const std::int64_t u = base + static_cast<std::int64_t>(k);
                    // Mass that leaves the band is dropped. With band 3, a byte at 100 followed by
                    // one at 101 has base 97 and first 98, so a step of 1 keeps the middle slot 3.
                    const std::int64_t ip = u + steps.ToPulse[t] - first;
                    if (ip >= 0 && ip < static_cast<std::int64_t>(slots)) {
                        next[2 * static_cast<std::size_t>(ip)] += steps.PulseOdds[t] * p;
                    }
                    const std::int64_t ie = u + steps.ToExtra[t] - first;
                    if (ie >= 0 && ie < static_cast<std::int64_t>(slots)) {
                        next[2 * static_cast<std::size_t>(ie) + 1] += steps.ExtraOdds[t] * p;
                    }
                }
            }
        } else {
            for (std::size_t i = 0; i < slots; ++i) {
                const std::int64_t u = first + static_cast<std::int64_t>(i);
                float pulse = 0;
                float same = 0;
                for (std::int64_t from = 1; from <= 2; ++from) {
                    const std::int64_t j = u - from - base;
                    if (j >= 0 && j < static_cast<std::int64_t>(slots)) {
                        const auto k = static_cast<std::size_t>(j);
                        pulse += (from == 1 ? odds.Next : odds.Skip) * (alpha[2 * k] + alpha[2 * k + 1]);
                    }
                }
                const std::int64_t j = u - base;
                if (j >= 0 && j < static_cast<std::int64_t>(slots)) {
                    const auto k = static_cast<std::size_t>(j);
                    same = odds.Extra * (alpha[2 * k] + alpha[2 * k + 1]);
                }
                next[2 * i] = pulse;
                next[2 * i + 1] = same;
            }
        }
        float sum = 0;
        // MinuteOfSecond rounds down, so s stays in 0..59 even before second 0: first = -2 gives
        // minute -1, second 58.
        std::int64_t m = MinuteOfSecond(first);
        std::int64_t s = first - m * 60;
        for (std::size_t i = 0; i < slots; ++i) {
            const std::int64_t r = m - firstRow;
            const float* row = r >= 0 && r < static_cast<std::int64_t>(rowMinutes)
                                   ? rows_[static_cast<std::size_t>(r)][static_cast<std::size_t>(s)]
                                   : align.Mixed()[static_cast<std::size_t>(s)].data();
            // Grid is already the ratio of pulse to extra character, so it weighs the pulse alone.
            next[2 * i] *= row[b.Class] * b.Grid;
            next[2 * i + 1] *= extra[b.Class];
            sum += next[2 * i] + next[2 * i + 1];
            if (++s == 60) {
                s = 0;
                ++m;
            }
        }
        // Written as a negation so that NaN is caught too. The band restarts evenly, and the 69
        // taken off per such byte is about -ln(1e-30).
        if (!(sum > 1e-30F)) {
            // The candidate cannot explain this byte at all.
            ++bytesUnexplained;
            for (std::size_t i = 0; i < slots; ++i) {
                next[2 * i] = 1.0F / static_cast<float>(slots);
                next[2 * i + 1] = 0;
            }
        } else {
            int e = 0;
            // A product of 0.375 becomes 0.75 with exponent -1, so scale cannot underflow however
            // many bytes there are.
            scale = std::frexp(scale * static_cast<double>(sum), &e);
            exponent += e;
            for (std::size_t k = 0; k < 2 * slots; ++k) {
                next[k] /= sum;
            }
        }
        alpha = next;
        base = first;
    }
    // The newest byte as the marker that starts the label minute (or the pulse after it).
    const std::int64_t j = window.LabelMinute * 60 + window.NewestSecond - base;
    // Only the pulse state counts. If the wanted second lies outside the last band the mass is 0,
    // and the 1e-30 below keeps the logarithm finite.
    out.EndMass =
        j >= 0 && j < static_cast<std::int64_t>(slots) ? alpha[2 * static_cast<std::size_t>(j)] : 0.0F;
    out.LogLikelihood = std::log(scale) + static_cast<double>(exponent) * std::log(2.0) -
                        69.0 * bytesUnexplained + std::log(static_cast<double>(out.EndMass) + 1e-30);
    return out;
}

} // namespace tempix
