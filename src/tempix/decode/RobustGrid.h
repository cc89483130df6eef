// The second grid: the phase of the pulses' arrival times, learnt from the bytes, and how far a byte is off
// it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tempix {

// Where a byte lies on the grid's count of whole seconds (the arrival clock's
// seconds, shifted by the grid's phase): the second whose pulse it would be,
// and the second whose pulse it would follow as an extra character. Timed
// when the grid was locked for this byte and for the byte before it, with
// no restart between: then the count of seconds between two bytes is known.
struct TGridSeconds {
    bool Timed = false;
    std::int64_t Pulse = 0;
    std::int64_t Extra = 0;
};

// Every pulse of the time code starts on the second, so the receiver's
// characters for them arrive at one phase of the second (its delay plus
// the character's length), within some tens of milliseconds; an extra
// character comes at any moment. The grid learns that phase from the
// arrival times themselves: the densest window of phases among the recent
// bytes. Once that window holds most of them the grid is locked, and each
// byte gets the odds that a pulse, rather than an extra character, arrives
// as far off the grid as it did. Unlocked (or with no arrival times) the
// odds are 1: the bytes alone decide. A run of bytes all far off the grid
// means its clock was set (a step of the arrival times): the grid starts
// afresh. Fixed size, nothing allocated.
class TSecondGrid {
  public:
    static constexpr std::size_t kBins = 500; // of 2 ms each
    static constexpr float kWindowMs = 30.0F; // either side of the phase

    void Reset();
    // Takes a byte that arrived at arrivalNs (any clock that runs at the
    // pace of the seconds); returns P(so far off | a pulse) / P(so far off
    // | an extra character).
    float Place(std::int64_t arrivalNs);
    // The byte placed last on the grid's count of seconds.
    const TGridSeconds& Seconds() const { return seconds_; }

    bool Locked() const { return locked_; }
    float PhaseMs() const { return phaseMs_; }
    float SpreadMs() const { return spreadMs_; }
    // Signed distance of a phase from the grid, -500..500 ms.
    float OffsetMs(float phaseMs) const;

  private:
    void Relock();

    std::array<float, kBins> weight_{}; // decaying count of bytes per phase bin
    float total_ = 0;
    float decay_ = 1.0F; // the factor all weights owe, applied now and then
    bool locked_ = false;
    float phaseMs_ = 0;
    float spreadMs_ = 15.0F;
    float sumSquares_ = 0; // of the offsets within the window, decaying
    float inWindow_ = 0;
    int offInARow_ = 0; // bytes far off the grid, one after the other
    // The phase followed across the second's wrap while locked, so that the
    // count of seconds does not jump when the phase moves past 0 ms.
    double countPhaseMs_ = 0;
    bool wasLocked_ = false; // the byte before was placed on the locked grid
    TGridSeconds seconds_;
};

} // namespace tempix
