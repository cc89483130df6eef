// Checking a candidate against the bytes: its expected frames aligned to the bytes again and scored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "tempix/decode/RobustAlign.h"
#include "tempix/decode/RobustFrame.h"

namespace tempix {

// The settled bytes to check: the newest Bytes of them, from the first
// second of FirstMinute up to the newest byte, which would be the marker
// that starts LabelMinute (or the pulse after it).
struct TCheckWindow {
    std::size_t Bytes = 0;
    std::int64_t FirstMinute = 0;
    std::int64_t LabelMinute = 0;
    // The second of LabelMinute whose pulse the newest byte would be: 0,
    // the marker; 1 where the marker was lost.
    std::int64_t NewestSecond = 0;
};

struct TCheckScore {
    double LogLikelihood = -1e300; // of the bytes, the newest being the marker (or the pulse after it)
    float EndMass = 0;             // P(the newest byte is that | the bytes, the candidate)
};

// A forward pass in a narrow band of seconds around where the alignment put
// each byte, with the shapes a candidate's frames expect (or, for the
// baseline, with every data bit unknown).
class TCandidateCheck {
  public:
    static constexpr std::size_t kMinutes = 31;
    static constexpr std::int64_t kBand = 2;     // seconds either side, to compare candidates
    static constexpr std::int64_t kWideBand = 6; // to see whether the marker could lie elsewhere

    TCheckScore Score(const TRobustAlign& align, const TCheckWindow& window, TMinuteNo label,
                      std::int64_t band = kBand);
    TCheckScore Baseline(const TRobustAlign& align, const TCheckWindow& window);
    // The candidate with the bits of seconds from..to unknown, as in the
    // baseline: what the candidate's own field there adds is the difference.
    TCheckScore Masked(const TRobustAlign& align, const TCheckWindow& window, TMinuteNo label,
                       std::size_t from, std::size_t to);

    // The candidate's frames with one date field changed, calendar or not:
    // the year's two digits or the month and day (month * 100 + day) set
    // to value in the minutes on the label's local date, or the day of
    // week moved on by value days in every minute; the parity bit with it.
    enum class TDateField : std::uint8_t { None, Year, MonthDay, DayOfWeek };
    TCheckScore Altered(const TRobustAlign& align, const TCheckWindow& window, TMinuteNo label,
                        TDateField field, int value);

  private:
    void Alter(TMinuteNo utc, std::array<TShape, 60>& shapes) const;
    TCheckScore Run(const TRobustAlign& align, const TCheckWindow& window, bool baseline, std::int64_t band);
    const std::array<float, kByteClasses>& Emission(const TRobustAlign& align, const TCheckWindow& window,
                                                    std::int64_t second, bool baseline) const;

    std::array<std::array<TShape, 60>, kMinutes> shapes_{};
    std::array<std::array<const float*, 60>, kMinutes + 2> rows_{};
    std::size_t maskFrom_ = 60; // seconds maskFrom_..maskTo_ taken as unknown
    std::size_t maskTo_ = 0;
    TDateField alterField_ = TDateField::None;
    int alterValue_ = 0;
    std::int64_t alterDay_ = 0; // the label's local date, as a day number
};

} // namespace tempix
