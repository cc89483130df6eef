// Evidence for candidate times: the bit evidence of recent minutes summed over every time of day and date.
#include "tempix/decode/RobustSearch.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tempix/decode/Calendar.h"

namespace tempix {

namespace {

// A day number no date has.
constexpr std::int64_t kNoDay = std::numeric_limits<std::int64_t>::min();

constexpr unsigned Bcd(unsigned n) {
    return (n / 10) * 16 + n % 10;
}

// Sum of the A evidence of the bits set in value (width bits from second first, most significant first).
float BitsScore(const TMinuteBits& m, unsigned first, unsigned width, unsigned value, unsigned& ones) {
    float sum = 0;
    for (unsigned i = 0; i < width; ++i) {
        if (((value >> (width - 1 - i)) & 1U) != 0) {
            sum += m.A[first + i];
            ++ones;
        }
    }
    return sum;
}

// Odd parity: the parity bit is 1 when the data hold an even count of ones.
float ParityScore(const TMinuteBits& m, unsigned second, unsigned ones) {
    return ones % 2 == 0 ? m.B[second] : 0.0F;
}

float Weight(std::size_t k) {
    return std::exp(-static_cast<float>(k) / 20.0F);
}

int DaysIn(int month, int year) {
    return calendar::DaysInMonth(year, month);
}

// UK summer time by local date and time, near enough for the search (the
// check decides exactly): from 02:00 on the last Sunday of March to 02:00
// on the last Sunday of October.
bool SummerLocal(int year, int month, int day, int tod) {
    if (month < 3 || month > 10) {
        return false;
    }
    if (month > 3 && month < 10) {
        return true;
    }
    const int sunday = calendar::LastSunday(year, month);
    if (month == 3) {
        return day > sunday || (day == sunday && tod >= 120);
    }
    return day < sunday || (day == sunday && tod < 120);
}

// The last data bit, and the last of the date (year, month, day and day of the week).
constexpr int kLastData = 58;
constexpr int kLastDate = 38;

// The bytes of the data bits from second 17 to last each taken from shift seconds later.
void ShiftData(const TMinuteEvidence& from, int shift, int last, TMinuteEvidence& to) {
    to = from;
    for (int s = 17; s <= last; ++s) {
        const int t = s + shift;
        if (t >= 0 && t < 60) {
            to.Classes[static_cast<std::size_t>(s)] = from.Classes[static_cast<std::size_t>(t)];
        }
    }
}

} // namespace

int CenturyWindowOf(int year) {
    return year - 50;
}

std::size_t FieldVariants(TMinuteNo utc, std::array<TMinuteNo, kMaxVariants>& out, int firstYear) {
    const int offset = UkSummerAt(utc) ? 60 : 0;
    const TCivilMinute t = CivilOf(utc + offset);
    std::size_t n = 0;
    const auto add = [&](int year, int month, int day, int hour, int minute) {
        if (day <= DaysIn(month, year) && n < out.size()) {
            out[n++] = DayNoOf(year, month, day) * 1440 + TMinuteNo{hour} * 60 + minute - offset;
        }
    };
    for (int y = firstYear; y < firstYear + 100; ++y) {
        if (y != t.Year) {
            add(y, t.Month, t.Day, t.Hour, t.Minute);
        }
    }
    for (int mo = 1; mo <= 12; ++mo) {
        if (mo != t.Month) {
            add(t.Year, mo, t.Day, t.Hour, t.Minute);
        }
    }
    for (int d = 1; d <= 31; ++d) {
        if (d != t.Day) {
            add(t.Year, t.Month, d, t.Hour, t.Minute);
        }
    }
    for (int h = 0; h < 24; ++h) {
        for (int mi = 0; mi < 60; ++mi) {
            if (h != t.Hour || mi != t.Minute) {
                add(t.Year, t.Month, t.Day, h, mi);
            }
        }
    }
    return n;
}

void TCandidates::Add(TMinuteNo t) {
    for (std::size_t i = 0; i < Count; ++i) {
        if (Utc[i] == t) {
            return;
        }
    }
    if (Count < kMax) {
        Utc[Count++] = t;
    }
}

void TCandidateSearch::TimeOfDayScores() {
    tod_.fill(0.0F);
    std::array<float, 24> hourScore{};
    std::array<unsigned, 24> hourOnes{};
    std::array<float, 60> minuteScore{};
    std::array<unsigned, 60> minuteOnes{};
    for (std::size_t k = 0; k < kWindow; ++k) {
        if (!have_[k]) {
            continue;
        }
        const TMinuteBits* m = &bits_[k];
        const float w = Weight(k);
        for (unsigned h = 0; h < 24; ++h) {
            hourOnes[h] = 0;
            hourScore[h] = BitsScore(*m, 39, 6, Bcd(h), hourOnes[h]);
        }
        for (unsigned mi = 0; mi < 60; ++mi) {
            minuteOnes[mi] = 0;
            minuteScore[mi] = BitsScore(*m, 45, 7, Bcd(mi), minuteOnes[mi]);
        }
        // Minute k describes the label's time of day minus k.
        for (std::size_t t = 0; t < 1440; ++t) {
            const std::size_t h = t / 60;
            const std::size_t mi = t % 60;
            const float v =
                hourScore[h] + minuteScore[mi] + ParityScore(*m, 57, hourOnes[h] + minuteOnes[mi]);
            tod_[(t + k) % 1440] += w * v;
        }
    }
}

void TCandidateSearch::DateTables(int tod) {
    same_ = TFieldTables{};
    before_ = TFieldTables{};
    for (std::size_t k = 0; k < kWindow; ++k) {
        if (!have_[k]) {
            continue;
        }
        const TMinuteBits* m = &bits_[k];
        TFieldTables& t = static_cast<int>(k) <= tod ? same_ : before_;
        t.Any = true;
        const float w = Weight(k);
        for (unsigned y = 0; y < 100; ++y) {
            unsigned ones = 0;
            const float v = BitsScore(*m, 17, 8, Bcd(y), ones);
            t.Year[y] += w * (v + ParityScore(*m, 54, ones));
        }
        std::array<float, 32> dayScore{};
        std::array<unsigned, 32> dayOnes{};
        for (unsigned d = 1; d <= 31; ++d) {
            dayScore[d] = BitsScore(*m, 30, 6, Bcd(d), dayOnes[d]);
        }
        for (unsigned mo = 1; mo <= 12; ++mo) {
            unsigned monthOnes = 0;
            const float monthScore = BitsScore(*m, 25, 5, Bcd(mo), monthOnes);
            for (unsigned d = 1; d <= 31; ++d) {
                t.MonthDay[mo][d] +=
                    w * (monthScore + dayScore[d] + ParityScore(*m, 55, monthOnes + dayOnes[d]));
            }
        }
        for (unsigned dow = 0; dow < 7; ++dow) {
            unsigned ones = 0;
            const float v = BitsScore(*m, 36, 3, dow, ones);
            t.DayOfWeek[dow] += w * (v + ParityScore(*m, 56, ones));
        }
        t.Summer += w * m->B[58];
    }
}

float TCandidateSearch::Score(const TFieldTables& t, const TDay& d, bool summer) {
    float v = t.Year[static_cast<std::size_t>(d.Year % 100)] +
              t.MonthDay[static_cast<std::size_t>(d.Month)][static_cast<std::size_t>(d.Day)] +
              t.DayOfWeek[static_cast<std::size_t>(d.DayOfWeek)];
    return summer ? v + t.Summer : v;
}

float TCandidateSearch::DateScore(int year, int month, int day, int tod) const {
    const std::int64_t dayNo = DayNoOf(year, month, day);
    const TDay same{year, month, day, calendar::WeekdayOf(calendar::DaysFromCivil(year, month, day))};
    float v = Score(same_, same, SummerLocal(year, month, day, tod));
    if (before_.Any) {
        const TCivilMinute p = CivilOf((dayNo - 1) * 1440);
        v += Score(before_, TDay{p.Year, p.Month, p.Day, p.DayOfWeek},
                   SummerLocal(p.Year, p.Month, p.Day, 1439));
    }
    return v;
}

void TCandidateSearch::AddLocal(std::int64_t dayNo, int tod, TCandidates& out) const {
    // A local time is UTC one hour earlier in summer time; in the hour that
    // repeats in October both are candidates, in the hour skipped in March neither.
    const TMinuteNo local = dayNo * 1440 + tod;
    if (!UkSummerAt(local)) {
        out.Add(local);
    }
    if (UkSummerAt(local - 60)) {
        out.Add(local - 60);
    }
}

void TCandidateSearch::TakeBits(const std::array<const TMinuteEvidence*, kWindow>& window,
                                const TChannelModel& model, int shift, int last) {
    for (std::size_t k = 0; k < kWindow; ++k) {
        have_[k] = window[k] != nullptr;
        if (have_[k]) {
            if (shift == 0) {
                BitEvidence(*window[k], model, bits_[k]);
            } else {
                ShiftData(*window[k], shift, last, shifted_);
                BitEvidence(shifted_, model, bits_[k]);
            }
        }
    }
}

void TCandidateSearch::DateProposals(const std::array<const TMinuteEvidence*, kWindow>& window,
                                     const TChannelModel& model, TMinuteNo utc, TDateProposals& out) {
    TakeBits(window, model, 0, kLastData);
    const TCivilMinute local = UkLocalOf(utc);
    DateTables(local.Hour * 60 + local.Minute);
    const int ownYear = local.Year % 100;
    const int ownMonthDay = local.Month * 100 + local.Day;
    std::array<float, 2> yearScore{-1e30F, -1e30F};
    std::array<float, 2> dayScore{-1e30F, -1e30F};
    out = TDateProposals{};
    const auto keep = [](std::array<int, 2>& values, std::array<float, 2>& scores, int value, float score) {
        if (score > scores[0]) {
            values[1] = values[0];
            scores[1] = scores[0];
            values[0] = value;
            scores[0] = score;
        } else if (score > scores[1]) {
            values[1] = value;
            scores[1] = score;
        }
    };
    for (int y = 0; y < 100; ++y) {
        if (y != ownYear) {
            keep(out.Year, yearScore, y, same_.Year[static_cast<std::size_t>(y)]);
        }
    }
    for (int mo = 1; mo <= 12; ++mo) {
        for (int d = 1; d <= 31; ++d) {
            if (mo * 100 + d != ownMonthDay) {
                keep(out.MonthDay, dayScore, mo * 100 + d,
                     same_.MonthDay[static_cast<std::size_t>(mo)][static_cast<std::size_t>(d)]);
            }
        }
    }
}

std::size_t TCandidateSearch::TopDates(int tod, int weekday, std::int64_t skip, std::size_t count,
                                       std::int64_t* days) const {
    std::array<float, kWeekdayRivals> topScore{};
    count = std::min(count, topScore.size());
    std::fill(topScore.begin(), topScore.begin() + static_cast<std::ptrdiff_t>(count), -1e30F);
    std::fill(days, days + count, 0);
    std::size_t n = 0;
    std::int64_t dayNo = DayNoOf(FirstYear, 1, 1);
    const TCivilMinute before = CivilOf((dayNo - 1) * 1440);
    TDay prev{before.Year, before.Month, before.Day, before.DayOfWeek};
    TDay day{FirstYear, 1, 1, CivilOf(dayNo * 1440).DayOfWeek};
    for (int y = FirstYear; y < FirstYear + 100; ++y) {
        // Summer time by day; the days of the changes themselves go by the time of day.
        const int march = calendar::LastSunday(y, 3);
        const int october = calendar::LastSunday(y, 10);
        const auto summerOf = [&](const TDay& d, int t) {
            if (d.Month == 3 && d.Day == march) {
                return t >= 120;
            }
            if (d.Month == 10 && d.Day == october) {
                return t < 120;
            }
            return (d.Month > 3 && d.Month < 10) || (d.Month == 3 && d.Day > march) ||
                   (d.Month == 10 && d.Day < october);
        };
        bool prevSummer = SummerLocal(prev.Year, prev.Month, prev.Day, 1439);
        for (int mo = 1; mo <= 12; ++mo) {
            const int monthDays = DaysIn(mo, y);
            for (int d = 1; d <= monthDays; ++d) {
                day.Year = y;
                day.Month = mo;
                day.Day = d;
                if (dayNo != skip && (weekday < 0 || day.DayOfWeek == weekday)) {
                    float v = Score(same_, day, summerOf(day, tod));
                    if (before_.Any) {
                        v += Score(before_, prev, prevSummer);
                    }
                    if (v > topScore[count - 1]) {
                        std::size_t i = count - 1;
                        for (; i > 0 && topScore[i - 1] < v; --i) {
                            topScore[i] = topScore[i - 1];
                            days[i] = days[i - 1];
                        }
                        topScore[i] = v;
                        days[i] = dayNo;
                        n = std::min(n + 1, count);
                    }
                }
                ++dayNo;
                prev = day;
                prevSummer = summerOf(day, 1439);
                day.DayOfWeek = (day.DayOfWeek + 1) % 7;
            }
        }
    }
    return n;
}

std::size_t TCandidateSearch::DateRivals(const std::array<const TMinuteEvidence*, kWindow>& window,
                                         const TChannelModel& model, TMinuteNo utc,
                                         std::array<TMinuteNo, kDateRivals>& out) {
    const TCivilMinute local = UkLocalOf(utc);
    const std::int64_t own = DayNoOf(local.Year, local.Month, local.Day);
    const int tod = local.Hour * 60 + local.Minute;
    std::array<std::int64_t, kDateRivals> days{};
    TakeBits(window, model, 0, kLastData);
    DateTables(tod);
    std::size_t n = TopDates(tod, local.DayOfWeek, own, kWeekdayRivals, days.data());
    for (const int shift : {-1, 1}) {
        TakeBits(window, model, shift, kLastDate);
        DateTables(tod);
        n += TopDates(tod, -1, own, kShiftedDateRivals, days.data() + n);
    }
    for (std::size_t i = 0; i < n; ++i) {
        // The local time in that date's own offset from UTC.
        const TMinuteNo summer = days[i] * 1440 + tod - 60;
        out[i] = UkSummerAt(summer) ? summer : days[i] * 1440 + tod;
    }
    return n;
}

void TCandidateSearch::Run(const std::array<const TMinuteEvidence*, kWindow>& window,
                           const TChannelModel& model, TCandidates& out, int shift) {
    TakeBits(window, model, shift, kLastData);
    TimeOfDayScores();
    std::size_t best = 0;
    std::size_t second = 1;
    for (std::size_t t = 0; t < 1440; ++t) {
        if (tod_[t] > tod_[best]) {
            second = best;
            best = t;
        } else if (t != best && tod_[t] > tod_[second]) {
            second = t;
        }
    }
    const int tod = static_cast<int>(best);
    // The best other hour and the best other minute of the best time.
    std::size_t hourVariant = best % 60 + (best / 60 == 0 ? 60 : 0);
    std::size_t minuteVariant = (best / 60) * 60 + (best % 60 == 0 ? 1 : 0);
    for (std::size_t h = 0; h < 24; ++h) {
        const std::size_t t = h * 60 + best % 60;
        if (t != best && tod_[t] > tod_[hourVariant]) {
            hourVariant = t;
        }
    }
    for (std::size_t mi = 0; mi < 60; ++mi) {
        const std::size_t t = (best / 60) * 60 + mi;
        if (t != best && tod_[t] > tod_[minuteVariant]) {
            minuteVariant = t;
        }
    }

    DateTables(tod);
    // Every date of the hundred years: the best few.
    std::array<std::int64_t, kTopDates> topDay{};
    TopDates(tod, -1, kNoDay, kTopDates, topDay.data());
    const TCivilMinute bestDate = CivilOf(topDay[0] * 1440);
    const int by = bestDate.Year;
    const int bm = bestDate.Month;
    const int bd = bestDate.Day;
    // The best variant of each field of the best date.
    int yv = -1, mv = -1, dv = -1;
    float yvScore = -1e30F, mvScore = -1e30F, dvScore = -1e30F;
    for (int y = FirstYear; y < FirstYear + 100; ++y) {
        if (y != by && bd <= DaysIn(bm, y)) {
            const float v = DateScore(y, bm, bd, tod);
            if (v > yvScore) {
                yvScore = v;
                yv = y;
            }
        }
    }
    for (int mo = 1; mo <= 12; ++mo) {
        if (mo != bm && bd <= DaysIn(mo, by)) {
            const float v = DateScore(by, mo, bd, tod);
            if (v > mvScore) {
                mvScore = v;
                mv = mo;
            }
        }
    }
    for (int d = 1; d <= DaysIn(bm, by); ++d) {
        if (d != bd) {
            const float v = DateScore(by, bm, d, tod);
            if (v > dvScore) {
                dvScore = v;
                dv = d;
            }
        }
    }

    out.Count = 0;
    const std::int64_t bestDay = topDay[0];
    // The search takes local time as running on through the window, so just
    // after a change of summer time it finds the time of day the older
    // minutes continue to: the best time stands for both offsets.
    out.Add(bestDay * 1440 + tod);
    out.Add(bestDay * 1440 + tod - 60);
    out.Best = out.Count;
    AddLocal(bestDay, static_cast<int>(second), out);
    AddLocal(bestDay, static_cast<int>(hourVariant), out);
    AddLocal(bestDay, static_cast<int>(minuteVariant), out);
    for (std::size_t i = 1; i < kTopDates; ++i) {
        AddLocal(topDay[i], tod, out);
    }
    if (yv > 0) {
        AddLocal(DayNoOf(yv, bm, bd), tod, out);
    }
    if (mv > 0) {
        AddLocal(DayNoOf(by, mv, bd), tod, out);
    }
    if (dv > 0) {
        AddLocal(DayNoOf(by, bm, dv), tod, out);
    }
}

} // namespace tempix
