// Evidence for candidate times: the bit evidence of recent minutes summed over every time of day and date.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "tempix/decode/RobustAlign.h"
#include "tempix/decode/RobustFrame.h"

namespace tempix {

// The candidates worth checking: the best time, its nearest rivals and the
// best variant of each of its fields.
struct TCandidates {
    static constexpr std::size_t kMax = 32;
    std::array<TMinuteNo, kMax> Utc{};
    std::size_t Count = 0;
    std::size_t Best = 0; // the first Best are the search's best time
    void Add(TMinuteNo t);
};

// The two year digits name one year of each century: the decoder takes
// them in the hundred years from firstYear on.
inline constexpr int kDefaultFirstYear = 2000;
// The hundred years around today's date: from 50 years before it to 49 after.
int CenturyWindowOf(int year);

// Every time that differs from utc in one field of its local date (year in
// the hundred years from firstYear, month or day) or in its time of day
// (every other hour and minute of the same date: a rival may differ in a
// bit of the hour and one of the minute at once), at the same offset from
// UTC.
inline constexpr std::size_t kMaxVariants = 100 + 12 + 31 + 24 * 60;
std::size_t FieldVariants(TMinuteNo utc, std::array<TMinuteNo, kMaxVariants>& out,
                          int firstYear = kDefaultFirstYear);

// Window[k] is the evidence of the minute whose frame describes the label
// minus k minutes (nullptr: none). Older minutes weigh less. Dates run over
// the hundred years from FirstYear on, the span the two year digits name.
class TCandidateSearch {
  public:
    int FirstYear = kDefaultFirstYear;
    static constexpr std::size_t kWindow = 30;
    static constexpr std::size_t kTopDates = 6; // the best dates that go on to the check
    // shift reads the data bits of every second s from the bytes of second
    // s + shift: the evidence as it would be had the alignment put them
    // that far off all along.
    void Run(const std::array<const TMinuteEvidence*, kWindow>& window, const TChannelModel& model,
             TCandidates& out, int shift = 0);
    // The values the bits themselves favour most in the year and in the
    // month and day of utc's local date (calendar or not), other than
    // utc's own: what the check tries in utc's frames instead.
    struct TDateProposals {
        std::array<int, 2> Year{};     // two digits
        std::array<int, 2> MonthDay{}; // month * 100 + day
    };
    void DateProposals(const std::array<const TMinuteEvidence*, kWindow>& window, const TChannelModel& model,
                       TMinuteNo utc, TDateProposals& out);
    // Rival dates at utc's local time of day (each in its own offset from
    // UTC), other than utc's own: the dates of the hundred years on its day
    // of the week whose bits as placed fit best (they differ from it only
    // in the year, month and day, so no day-of-week bit tells them apart),
    // then those of any day whose date bits read one second late, then
    // early, fit best (the alignment can sit a second off over the date's
    // bits while the time's and the parity bits are in place); each kind
    // best first. The search's own few best dates miss them when the
    // evidence is skewed.
    static constexpr std::size_t kWeekdayRivals = 128;
    static constexpr std::size_t kShiftedDateRivals = 16;
    static constexpr std::size_t kDateRivals = kWeekdayRivals + 2 * kShiftedDateRivals;
    std::size_t DateRivals(const std::array<const TMinuteEvidence*, kWindow>& window,
                           const TChannelModel& model, TMinuteNo utc,
                           std::array<TMinuteNo, kDateRivals>& out);

  private:
    struct TFieldTables {
        std::array<float, 100> Year{};
        std::array<std::array<float, 32>, 13> MonthDay{};
        std::array<float, 7> DayOfWeek{};
        float Summer = 0;
        bool Any = false;
    };
    struct TDay {
        int Year = 2000;
        int Month = 1;
        int Day = 1;
        int DayOfWeek = 6;
    };
    static float Score(const TFieldTables& t, const TDay& d, bool summer);
    // The bits of every minute, those of seconds 17 to last read shift seconds later.
    void TakeBits(const std::array<const TMinuteEvidence*, kWindow>& window, const TChannelModel& model,
                  int shift, int last);
    void TimeOfDayScores();
    void DateTables(int tod);
    float DateScore(int year, int month, int day, int tod) const;
    void AddLocal(std::int64_t dayNo, int tod, TCandidates& out) const;
    // The count dates of the hundred years (only those on weekday unless
    // it is below 0; never day number skip) that the date tables score best
    // at tod, as day numbers, best first (of equal scores the earlier).
    // Returns how many there are.
    std::size_t TopDates(int tod, int weekday, std::int64_t skip, std::size_t count,
                         std::int64_t* days) const;

    std::array<TMinuteBits, kWindow> bits_{};
    TMinuteEvidence shifted_; // a minute's evidence with its data bits read off
    std::array<bool, kWindow> have_{};
    std::array<float, 1440> tod_{};
    TFieldTables same_;   // the minutes on the label's local date
    TFieldTables before_; // those of the day before (the window crosses midnight)
};

} // namespace tempix
