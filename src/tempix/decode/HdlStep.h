// The per-byte step of the decoder, inline: the poll runs it for every byte
// of a replay, tens of millions of times. The once-a-minute work it calls
// (EndOfMinute) stays out of line in HdlEmp.cpp.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/TickClock.h"
#include "tempix/decode/HdlEmp.h"

namespace tempix {

namespace hdl_detail {

inline constexpr std::uint8_t kMarker = 0x00;

constexpr bool InRange(std::int32_t value, std::int32_t low, std::int32_t high) {
    return value >= low && value <= high;
}

// The kinds of second: the marker test, the seconds whose 0 is about 100 ms
// and 1 about 200 ms, those whose 0 is about 200 ms and 1 about 300 ms, and
// the rest, which carry nothing this decoder uses.
enum TSecondKind : std::uint8_t { MarkerSecond, ShortSecond, LongSecond, UnusedSecond, SecondKinds };

constexpr std::uint8_t SecondKindOf(unsigned second) {
    if (second == 0 || second == 60) {
        return MarkerSecond;
    }
    if ((second >= 17 && second <= 52) || second == 59) {
        return ShortSecond;
    }
    if (second >= 53 && second <= 58) {
        return LongSecond;
    }
    return UnusedSecond;
}

constexpr TClassify ClassifyByKind(std::uint8_t value, unsigned kind, bool normCheck) {
    TClassify r;
    if (kind == MarkerSecond) {
        r.Valid = value == kMarker;
    } else if (kind == ShortSecond) {
        if (value == 0xFC || (normCheck && value == 0xFE)) {
            r.Valid = true;
        } else if (value == 0xF0 || (normCheck && value == 0xE0)) {
            r.Valid = true;
            r.Bit = 1;
        }
    } else if (kind == LongSecond) {
        if (value == 0xF0 || (normCheck && value == 0xE0)) {
            r.Valid = true;
        } else if (value == 0xC0 || value == 0x80) {
            r.Valid = true;
            r.Bit = 1;
        }
    }
    return r;
}

// The rule above as tables, by the check, the kind of second and the byte:
// a pulse's class then costs a look-up instead of tests of the byte, whose
// outcome (a 0 or a 1 of the time code) no branch predictor can guess.
struct TClassTables {
    std::array<std::uint8_t, 256> Kind{};
    // bit 0: valid, bit 1: the bit
    std::array<std::array<std::array<std::uint8_t, 256>, SecondKinds>, 2> Class{};
};

constexpr TClassTables MakeClassTables() {
    TClassTables t;
    for (unsigned second = 0; second < 256; ++second) {
        t.Kind[second] = SecondKindOf(second);
    }
    for (unsigned norm = 0; norm < 2; ++norm) {
        for (unsigned kind = 0; kind < SecondKinds; ++kind) {
            for (unsigned value = 0; value < 256; ++value) {
                const TClassify c = ClassifyByKind(static_cast<std::uint8_t>(value), kind, norm != 0);
                t.Class[norm][kind][value] = static_cast<std::uint8_t>((c.Valid ? 1U : 0U) | (c.Bit << 1U));
            }
        }
    }
    return t;
}

inline constexpr TClassTables ClassTables = MakeClassTables();

} // namespace hdl_detail

inline TClassify ClassifyPulse(std::uint8_t value, std::uint8_t second, bool normCheck) {
    const std::uint8_t e =
        hdl_detail::ClassTables.Class[normCheck ? 1 : 0][hdl_detail::ClassTables.Kind[second]][value];
    TClassify r;
    r.Valid = (e & 1U) != 0;
    r.Bit = static_cast<std::uint8_t>(e >> 1);
    return r;
}

inline void ShiftBit(std::array<std::uint8_t, 7>& bits, std::uint8_t bit) {
    // Each byte keeps its low bits, moved up by one, and takes as its new
    // lowest bit the highest kept bit of the byte below it; the bottom byte
    // takes the new bit. Done on all seven bytes at once in one word (byte
    // i at bits 8i..8i+7), as the receive step does it at every pulse.
    constexpr std::uint64_t Kept = 0x007F3F1F031F0F7FULL; // what each byte keeps, less its top
    constexpr std::uint64_t Tops = 0x0000804020042010ULL; // the top kept bit of the next byte down
    constexpr std::uint64_t Lift = 0x00007F7F7F7F7F7FULL; // moves any such bit to bit 7 of its byte
    constexpr std::uint64_t Sevens = 0x0000808080808080ULL;
    std::uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Read as two overlapping words, bytes 0 to 3 and 3 to 6, in the
        // same pieces as written below: each read then takes its value
        // straight from the one write of the step before (a read over
        // several narrower writes would wait for them to reach the cache).
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        std::memcpy(&low, bits.data(), sizeof low);
        std::memcpy(&high, bits.data() + 3, sizeof high);
        word = low | (std::uint64_t{high} << 24);
    } else {
        for (std::size_t i = 0; i < bits.size(); ++i) {
            word |= std::uint64_t{bits[i]} << (8 * i);
        }
    }
    const std::uint64_t carries = ((((word >> 8) & Tops) + Lift) & Sevens) >> 7;
    word = ((word & Kept) << 1) | carries | (std::uint64_t{bit == 1 ? 1U : 0U} << 48);
    if constexpr (std::endian::native == std::endian::little) {
        // Byte 3 goes into both words, the same value twice.
        const auto low = static_cast<std::uint32_t>(word);
        const auto high = static_cast<std::uint32_t>(word >> 24);
        std::memcpy(bits.data(), &low, sizeof low);
        std::memcpy(bits.data() + 3, &high, sizeof high);
    } else {
        for (std::size_t i = 0; i < bits.size(); ++i) {
            bits[i] = static_cast<std::uint8_t>(word >> (8 * i));
        }
    }
}

inline void EvaluatePulse(TDecoderState& state, bool normCheck) {
    TPulseState& p = state.Pulse;
    if (p.Count <= 16) {
        return; // seconds 1 to 16 carry nothing this decoder uses
    }
    const TClassify c = ClassifyPulse(p.RxByte, p.Count, normCheck);
    p.Valid = c.Valid;
    p.Bit = c.Bit;
    // Without markers the count laps and Quality keeps rising; hold it at the top
    // rather than let it wrap back into the range of real qualities.
    if (p.Valid && p.Count < 60 && state.Current.Quality < 255) {
        ++state.Current.Quality;
    }
    ShiftBit(state.Current.Bits, p.Bit);
}

inline void RotateStamps(TPulseState& pulse) {
    pulse.Stamp2 = pulse.Stamp1;
    pulse.Stamp1 = pulse.Stamp0;
    pulse.Stamp0 = pulse.Tick;
    if (pulse.Stamp2 != 0) {
        pulse.TimingReady = true;
    }
}

inline bool CheckTiming(const TPulseState& pulse) {
    // All three tested every time (&, not &&): no branch to guess.
    return hdl_detail::InRange(TickDiff(pulse.Stamp1, pulse.Stamp2), 600, 1500) &
           hdl_detail::InRange(TickDiff(pulse.Stamp0, pulse.Stamp1), 600, 1500) &
           hdl_detail::InRange(TickDiff(pulse.Stamp0, pulse.Stamp2), 1600, 2500);
}

inline void ReceiveStep(TDecoderState& state, bool normCheck) {
    TPulseState& p = state.Pulse;
    p.Marker = false;
    p.Count = static_cast<std::uint8_t>(p.Count + 1); // wraps from 255 to 0
    // The marker test (the class at second 0): the byte is a marker or no
    // valid pulse, and carries no bit.
    p.Valid = p.RxByte == hdl_detail::kMarker;
    p.Bit = 0;
    if (p.Valid) {
        // A marker closes the minute at whatever count it arrives.
        state.Current.MarkerTick = p.Tick;
        EndOfMinute(state);
        p.Marker = true;
    }
    EvaluatePulse(state, normCheck);
    RotateStamps(p);
}

} // namespace tempix
