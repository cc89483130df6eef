// Tests of the receive handler: pulse classes, the bit register, minute closing, timing and following minutes.
#include "tempix/decode/HdlEmp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MsfFrame.h"
#include "support/Times.h"

namespace tempix {
namespace {

using test::Frame;
using test::FrameBits;
using test::FrameBytes;
using test::FrameRegister;
using test::TFrame;

using TRegister = std::array<std::uint8_t, 7>;

SYSTEMTIME Time(unsigned y, unsigned mo, unsigned d, unsigned dow, unsigned h, unsigned mi) {
    return test::MakeTime(int(y), int(mo), int(d), int(h), int(mi), 0, 150, int(dow));
}

// The decoder as the poll cycle drives it: one byte per step, ticks 1000 ms apart unless set.
struct Receiver {
    TDecoderState S;
    std::uint32_t Tick;
    bool NormCheck = true;

    explicit Receiver(std::uint32_t firstTick = 100000) : Tick(firstTick) {
        InitPulseState(S.Pulse);
        ClearMinute(S.Current);
        ClearMinute(S.Previous);
    }
    void Byte(std::uint8_t b) {
        S.Pulse.Tick = Tick;
        S.Pulse.RxByte = b;
        ReceiveStep(S, NormCheck);
        Tick += 1000;
    }
    void Bytes(unsigned n, std::uint8_t b) {
        for (unsigned i = 0; i < n; ++i) {
            Byte(b);
        }
    }
    void Marker() { Byte(0x00); }
    // Seconds 1..59 of the frame; the minute closes with the next Marker().
    void Pulses(const TFrame& f, unsigned badSecond = 0) {
        const std::array<std::uint8_t, 60> bytes = FrameBytes(f);
        for (unsigned s = 1; s < 60; ++s) {
            Byte(s == badSecond ? std::uint8_t{0xF8} : bytes[s]);
        }
    }
    void Minute(const TFrame& f, unsigned badSecond = 0) {
        Pulses(f, badSecond);
        Marker();
    }
    const TMinuteRec& Last() const { return S.Previous; }
};

// ---- Pulse classes -------------------------------------------------------------------------

struct TAccepted {
    unsigned FirstSecond, LastSecond;
    std::uint8_t Byte;
    std::uint8_t Bit;
    bool NormalCheckOnly;
};

// The only (second, byte) pairs that are valid pulses.
constexpr TAccepted kAccepted[] = {
    {0, 0, 0x00, 0, false},   {60, 60, 0x00, 0, false}, {17, 52, 0xFC, 0, false}, {17, 52, 0xF0, 1, false},
    {17, 52, 0xFE, 0, true},  {17, 52, 0xE0, 1, true},  {59, 59, 0xFC, 0, false}, {59, 59, 0xF0, 1, false},
    {59, 59, 0xFE, 0, true},  {59, 59, 0xE0, 1, true},  {53, 58, 0xF0, 0, false}, {53, 58, 0xC0, 1, false},
    {53, 58, 0x80, 1, false}, {53, 58, 0xE0, 0, true},
};

TEST(ClassifyPulse, EverySecondEveryByteBothChecks) {
    for (unsigned second = 0; second <= 255; ++second) {
        for (unsigned value = 0; value <= 255; ++value) {
            for (const bool norm : {true, false}) {
                TClassify want;
                for (const TAccepted& a : kAccepted) {
                    if (second >= a.FirstSecond && second <= a.LastSecond && value == a.Byte &&
                        (norm || !a.NormalCheckOnly)) {
                        want.Valid = true;
                        want.Bit = a.Bit;
                    }
                }
                const TClassify got =
                    ClassifyPulse(static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(second), norm);
                ASSERT_EQ(got.Valid, want.Valid)
                    << "second " << second << " byte " << value << " norm " << norm;
                ASSERT_EQ(got.Bit, want.Bit) << "second " << second << " byte " << value << " norm " << norm;
            }
        }
    }
}

// ---- Bit register ---------------------------------------------------------------------------

// 43 shifts leave exactly that minute's fields, whatever the register held before.
TEST(ShiftBit, FortyThreeShiftsGiveTheFrameLayout) {
    const TFrame frames[] = {Frame(2024, 12, 31, 2, 23, 59), Frame(2097, 8, 17, 6, 4, 7, true, true), [] {
                                 TFrame f = Frame(2024, 1, 1, 1, 0, 0);
                                 f.Bit52 = f.Bit59 = true;
                                 return f;
                             }()};
    for (const TFrame& f : frames) {
        TRegister bits;
        bits.fill(0xFF);
        const std::array<bool, 60> b = FrameBits(f);
        for (unsigned s = 17; s <= 59; ++s) {
            ShiftBit(bits, b[s] ? 1 : 0);
        }
        EXPECT_EQ(bits, FrameRegister(f));
    }
}

TEST(ShiftBit, OnlyExactlyOneShiftsAOne) {
    TRegister bits{};
    ShiftBit(bits, 2);
    ShiftBit(bits, 0xFF);
    EXPECT_EQ(bits, TRegister{});
    ShiftBit(bits, 1);
    EXPECT_EQ(bits[6], 1);
}

// ---- Pulses of one kind through a whole minute -----------------------------------------------

struct TUniformCase {
    std::string Name;
    std::uint8_t Byte;
    bool NormCheck;
    std::uint8_t Quality; // counted before the closing marker
    TRegister Bits;
};

void PrintTo(const TUniformCase& c, std::ostream* os) {
    *os << c.Name;
}

class UniformMinute : public ::testing::TestWithParam<TUniformCase> {};

TEST_P(UniformMinute, CountsValidPulsesAndShiftsTheirBits) {
    const TUniformCase& c = GetParam();
    Receiver rx;
    rx.NormCheck = c.NormCheck;
    rx.Marker();
    rx.Bytes(16, 0xFC);
    rx.Bytes(43, c.Byte);
    EXPECT_EQ(rx.S.Pulse.Count, 59);
    EXPECT_EQ(rx.S.Current.Quality, c.Quality);
    EXPECT_EQ(rx.S.Current.Bits, c.Bits);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, UniformMinute,
    ::testing::Values(
        // 1 in seconds 17-52 and 59, 0 in 53-58
        TUniformCase{"E0NormalCheck", 0xE0, true, 43, {0xFF, 0x1F, 0x3F, 0x07, 0x3F, 0x7F, 0x81}},
        TUniformCase{"E0HighCheck", 0xE0, false, 0, {}}, TUniformCase{"FENormalCheck", 0xFE, true, 37, {}},
        TUniformCase{"FEHighCheck", 0xFE, false, 0, {}}, TUniformCase{"F8NormalCheck", 0xF8, true, 0, {}},
        TUniformCase{"F8HighCheck", 0xF8, false, 0, {}},
        TUniformCase{"C0HighCheck", 0xC0, false, 6, {0, 0, 0, 0, 0, 0, 0x7E}}),
    [](const auto& tpi) { return tpi.param.Name; });

TEST(ReceiveStep, SecondsOneToSixteenAreIgnored) {
    const std::uint8_t noise[16] = {0xF0, 0xC0, 0x80, 0xE0, 0xFE, 0xFC, 0xF8, 0xFF,
                                    0xF0, 0xF0, 0xC0, 0xE0, 0x01, 0x7F, 0xFC, 0xF0};
    const TFrame f = Frame(2024, 1, 10, 3, 10, 15);
    Receiver rx;
    rx.Marker();
    rx.Minute(Frame(2024, 1, 10, 3, 10, 14));
    const TRegister before = rx.S.Current.Bits;
    for (const std::uint8_t b : noise) {
        rx.Byte(b);
    }
    EXPECT_EQ(rx.S.Current.Quality, 0);
    EXPECT_EQ(rx.S.Current.Bits, before);
    const std::array<std::uint8_t, 60> bytes = FrameBytes(f);
    for (unsigned s = 17; s < 60; ++s) {
        rx.Byte(bytes[s]);
    }
    rx.Marker();
    EXPECT_EQ(rx.Last().Quality, 43);
    EXPECT_EQ(rx.Last().LocalTime, Time(2024, 1, 10, 3, 10, 15));
}

// ---- Closing a minute ------------------------------------------------------------------------

struct TMarkerCase {
    unsigned Pulses; // pulses between the two markers
    bool FullMinute;
    std::uint8_t Quality;
};

class MarkerAtAnyCount : public ::testing::TestWithParam<TMarkerCase> {};

// Every 0x00 closes the minute; only as the 60th pulse is it a full minute, and an undecoded
// minute keeps the older times.
TEST_P(MarkerAtAnyCount, ClosesTheMinute) {
    const TMarkerCase& c = GetParam();
    Receiver rx;
    rx.Marker();
    rx.Minute(Frame(2024, 1, 10, 3, 10, 14));
    const TMinuteRec decoded = rx.Last();
    rx.S.Previous.DiffTooHigh = true;
    rx.Bytes(c.Pulses, 0xFC);
    rx.Marker();
    const TMinuteRec& m = rx.Last();
    EXPECT_TRUE(rx.S.Pulse.Marker);
    EXPECT_EQ(rx.S.Pulse.Count, 0);
    EXPECT_EQ(m.FullMinute, c.FullMinute);
    EXPECT_FALSE(m.TimingOk);
    EXPECT_FALSE(m.Follows);
    EXPECT_FALSE(m.DiffTooHigh);
    EXPECT_EQ(m.Quality, c.Quality);
    EXPECT_EQ(m.UtcTime, decoded.UtcTime);
    EXPECT_EQ(m.LocalTime, decoded.LocalTime);
    EXPECT_EQ(m.MarkerTick, rx.Tick - 1000);
    if (!c.FullMinute) {
        EXPECT_EQ(m.MarkerInterval, decoded.MarkerInterval);
    }
    // The new current minute starts clean.
    EXPECT_EQ(rx.S.Current.Quality, 0);
    EXPECT_FALSE(rx.S.Current.FullMinute);
    EXPECT_FALSE(rx.S.Current.TimingOk);
    EXPECT_FALSE(rx.S.Current.Follows);
    rx.Byte(0xFC);
    EXPECT_FALSE(rx.S.Pulse.Marker);
    EXPECT_EQ(rx.S.Pulse.Count, 1);
}

INSTANTIATE_TEST_SUITE_P(Counts, MarkerAtAnyCount,
                         ::testing::Values(TMarkerCase{0, false, 0}, TMarkerCase{5, false, 0},
                                           TMarkerCase{58, false, 36}, TMarkerCase{60, false, 37},
                                           TMarkerCase{80, false, 37}, TMarkerCase{255, false, 37},
                                           TMarkerCase{256, false, 37},
                                           // after the wrap of Count: 37 per lap
                                           TMarkerCase{300, false, 65},
                                           // count 60 of the second lap, but 316 s long
                                           TMarkerCase{315, true, 74}));

struct TIntervalCase {
    std::string Name;
    std::uint32_t FirstTick;
    std::uint32_t Interval; // added modulo 2^32
    std::int32_t MarkerInterval;
    bool TimingOk;
};

void PrintTo(const TIntervalCase& c, std::ostream* os) {
    *os << c.Name;
}

class MarkerInterval : public ::testing::TestWithParam<TIntervalCase> {};

TEST_P(MarkerInterval, DecodesOnlyInsideTheWindow) {
    const TIntervalCase& c = GetParam();
    Receiver rx(c.FirstTick);
    rx.Marker();
    rx.Pulses(Frame(2024, 1, 10, 3, 10, 15));
    rx.Tick = c.FirstTick + c.Interval;
    rx.Marker();
    const TMinuteRec& m = rx.Last();
    EXPECT_TRUE(m.FullMinute);
    EXPECT_EQ(m.MarkerInterval, c.MarkerInterval);
    EXPECT_EQ(m.TimingOk, c.TimingOk);
    EXPECT_EQ(m.LocalTime, c.TimingOk ? Time(2024, 1, 10, 3, 10, 15) : SYSTEMTIME{});
}

INSTANTIATE_TEST_SUITE_P(Ticks, MarkerInterval,
                         ::testing::Values(TIntervalCase{"Exact60000", 100000, 60000, 60000, true},
                                           TIntervalCase{"Short59000", 100000, 59000, 59000, false},
                                           TIntervalCase{"Low59001", 100000, 59001, 59001, true},
                                           TIntervalCase{"High60999", 100000, 60999, 60999, true},
                                           TIntervalCase{"Long61000", 100000, 61000, 61000, false},
                                           TIntervalCase{"AcrossTickWrap", 0xFFFFFFFFU - 30000U, 60000, 60000,
                                                         true},
                                           TIntervalCase{"BackwardsTick", 100000,
                                                         static_cast<std::uint32_t>(-60000), -60000, false}),
                         [](const auto& tpi) { return tpi.param.Name; });

// After start the previous marker tick is 0, so the first marker is measured from tick 0.
TEST(ReceiveStep, FirstMarkerMeasuredFromTickZero) {
    Receiver rx(1000);
    rx.Pulses(Frame(2024, 1, 10, 3, 10, 15));
    rx.Tick = 60000;
    rx.Marker();
    EXPECT_TRUE(rx.Last().FullMinute);
    EXPECT_EQ(rx.Last().MarkerInterval, 60000);
    EXPECT_TRUE(rx.Last().TimingOk);
    EXPECT_EQ(rx.Last().Quality, 43);
}

// Count laps past 255; a marker as count 60 of a later lap inside the window is decoded, but
// the quality of both laps together is not a perfect minute.
TEST(ReceiveStep, CountWrapsPast255) {
    Receiver rx;
    rx.Marker();
    const std::uint32_t markerTick = rx.Tick - 1000;
    rx.Bytes(255, 0xFC);
    EXPECT_EQ(rx.S.Pulse.Count, 255);
    EXPECT_EQ(rx.S.Current.Quality, 37);
    rx.Byte(0xFC);
    EXPECT_EQ(rx.S.Pulse.Count, 0);
    EXPECT_FALSE(rx.S.Pulse.Marker);
    rx.Pulses(Frame(2024, 1, 10, 3, 10, 15));
    EXPECT_EQ(rx.S.Current.Quality, 80);
    rx.Tick = markerTick + 60000;
    rx.Marker();
    EXPECT_TRUE(rx.Last().FullMinute);
    EXPECT_TRUE(rx.Last().TimingOk);
    EXPECT_EQ(rx.Last().LocalTime, Time(2024, 1, 10, 3, 10, 15));
    EXPECT_EQ(rx.Last().Quality, 80);
    EXPECT_FALSE(rx.Last().Follows);
}

// Quality keeps counting over laps; it holds at 255 instead of wrapping back to a small,
// plausible-looking value (6 laps of 43 would wrap to 2).
TEST(ReceiveStep, QualityHoldsAtTopOverManyLaps) {
    Receiver rx;
    rx.Marker();
    rx.Bytes(5 * 256, 0xE0);
    EXPECT_EQ(rx.S.Current.Quality, 215);
    rx.Bytes(256, 0xE0);
    EXPECT_EQ(rx.S.Current.Quality, 255);
    rx.Bytes(256, 0xE0);
    EXPECT_EQ(rx.S.Current.Quality, 255);
}

// ---- Perfect minute pairs --------------------------------------------------------------------

struct TPairCase {
    std::string Name;
    TFrame First;
    TFrame Second;
    bool Follows;
    std::uint8_t Quality;
    SYSTEMTIME Utc; // of the second minute, checked when it follows
    bool Summer;
};

void PrintTo(const TPairCase& c, std::ostream* os) {
    *os << c.Name;
}

class MinutePair : public ::testing::TestWithParam<TPairCase> {};

TEST_P(MinutePair, SecondFollowsTheFirst) {
    const TPairCase& c = GetParam();
    Receiver rx;
    rx.Marker();
    rx.Minute(c.First);
    ASSERT_EQ(rx.Last().Quality, 43) << "first minute not perfect";
    EXPECT_FALSE(rx.Last().Follows) << "nothing perfect came before the first minute";
    rx.Minute(c.Second);
    const TMinuteRec& m = rx.Last();
    EXPECT_TRUE(m.FullMinute);
    EXPECT_TRUE(m.TimingOk);
    EXPECT_EQ(m.MarkerInterval, 60000);
    EXPECT_EQ(m.Follows, c.Follows);
    EXPECT_EQ(m.Quality, c.Quality);
    if (c.Follows) {
        EXPECT_EQ(m.UtcTime, c.Utc);
        EXPECT_EQ(m.Summer, c.Summer);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Minutes, MinutePair,
    ::testing::Values(
        TPairCase{"WinterMidday", Frame(2024, 1, 15, 1, 12, 34), Frame(2024, 1, 15, 1, 12, 35), true, 43,
                  Time(2024, 1, 15, 1, 12, 35), false},
        TPairCase{"WinterMonthEnd", Frame(2024, 1, 31, 3, 23, 59), Frame(2024, 2, 1, 4, 0, 0), true, 43,
                  Time(2024, 2, 1, 4, 0, 0), false},
        TPairCase{"LeapDayEnd", Frame(2024, 2, 29, 4, 23, 59), Frame(2024, 3, 1, 5, 0, 0), true, 43,
                  Time(2024, 3, 1, 5, 0, 0), false},
        TPairCase{"YearEnd", Frame(2024, 12, 31, 2, 23, 59), Frame(2025, 1, 1, 3, 0, 0), true, 43,
                  Time(2025, 1, 1, 3, 0, 0), false},
        TPairCase{"BstMidday", Frame(2024, 7, 15, 1, 12, 29, true), Frame(2024, 7, 15, 1, 12, 30, true), true,
                  43, Time(2024, 7, 15, 1, 11, 30), true},
        // UTC midnight in BST, at a month end: 00:59 and 01:00 BST on 1 July are 23:59 on
        // Sunday 30 June and 00:00 on Monday 1 July UTC.
        TPairCase{"BstUtcMidnightMonthEnd", Frame(2024, 7, 1, 1, 0, 59, true),
                  Frame(2024, 7, 1, 1, 1, 0, true), true, 43, Time(2024, 7, 1, 1, 0, 0), true},
        // Local midnight in BST at a month end: 23:00 UTC stays on Sunday 30 June.
        TPairCase{"BstLocalMidnightMonthEnd", Frame(2024, 6, 30, 0, 23, 59, true),
                  Frame(2024, 7, 1, 1, 0, 0, true), true, 43, Time(2024, 6, 30, 0, 23, 0), true},
        TPairCase{"Mar2024IntoWarningHour", Frame(2024, 3, 31, 0, 0, 59),
                  Frame(2024, 3, 31, 0, 1, 0, false, true), true, 43, Time(2024, 3, 31, 0, 1, 0), false},
        TPairCase{"Mar2024ClockChange", Frame(2024, 3, 31, 0, 1, 59, false, true),
                  Frame(2024, 3, 31, 0, 3, 0, true), true, 43, Time(2024, 3, 31, 0, 2, 0), true},
        TPairCase{"Mar2025ClockChange", Frame(2025, 3, 30, 0, 1, 59, false, true),
                  Frame(2025, 3, 30, 0, 3, 0, true), true, 43, Time(2025, 3, 30, 0, 2, 0), true},
        TPairCase{"Oct2024IntoWarningHour", Frame(2024, 10, 27, 0, 0, 59, true),
                  Frame(2024, 10, 27, 0, 1, 0, true, true), true, 43, Time(2024, 10, 27, 0, 0, 0), true},
        TPairCase{"Oct2025InWarningHour", Frame(2025, 10, 26, 0, 1, 58, true, true),
                  Frame(2025, 10, 26, 0, 1, 59, true, true), true, 43, Time(2025, 10, 26, 0, 0, 59), true},
        // The repeated hour after the October change is sent as GMT, which this decoder
        // counts as a summer-flag error.
        TPairCase{"Oct2025RepeatedHour",
                  Frame(2025, 10, 26, 0, 1, 59, true, true),
                  Frame(2025, 10, 26, 0, 1, 0),
                  false,
                  42,
                  {},
                  false},
        TPairCase{"TwoMinutesLater",
                  Frame(2024, 1, 15, 1, 12, 34),
                  Frame(2024, 1, 15, 1, 12, 36),
                  false,
                  42,
                  {},
                  false},
        TPairCase{"WrongDayOfWeek",
                  Frame(2024, 1, 15, 1, 12, 34),
                  Frame(2024, 1, 15, 2, 12, 35),
                  false,
                  42,
                  {},
                  false}),
    [](const auto& tpi) { return tpi.param.Name; });

// After any break the clock becomes settable only with the second of two further perfect minutes.
TEST(ReceiveStep, PerfectAfterImperfectAndTheQuality42Rule) {
    struct Step {
        TFrame Sent;
        unsigned BadSecond;
        std::uint8_t Quality;
        bool Follows;
    };
    const Step steps[] = {
        {Frame(2024, 1, 10, 3, 10, 0), 0, 43, false}, // nothing perfect before
        {Frame(2024, 1, 10, 3, 10, 1), 0, 43, true},
        {Frame(2024, 1, 10, 3, 10, 2), 0, 43, true},
        {Frame(2024, 1, 10, 3, 10, 3), 30, 42, false}, // one invalid pulse
        {Frame(2024, 1, 10, 3, 10, 4), 0, 43, false},  // perfect after imperfect: stays 43
        {Frame(2024, 1, 10, 3, 10, 5), 0, 43, true},
        {Frame(2024, 1, 10, 3, 10, 7), 0, 42, false}, // perfect, but not one minute later
        {Frame(2024, 1, 10, 3, 10, 8), 0, 43, false}, // the 42 cannot be followed
        {Frame(2024, 1, 10, 3, 10, 9), 0, 43, true},
    };
    Receiver rx;
    rx.Marker();
    for (const Step& s : steps) {
        rx.Minute(s.Sent, s.BadSecond);
        EXPECT_EQ(rx.Last().Quality, s.Quality) << "minute " << unsigned{s.Sent.Minute};
        EXPECT_EQ(rx.Last().Follows, s.Follows) << "minute " << unsigned{s.Sent.Minute};
    }
}

// A minute of 43 valid pulses whose marker came out of time, or after a
// byte too many, was never decoded, so it holds no time for the next
// minute to follow: the perfect minute after it keeps 43, and the one
// after that follows it.
TEST(ReceiveStep, AnUndecodedMinuteOfValidPulsesLowersNothing) {
    struct Case {
        const char* Name;
        bool MarkerBefore;    // a marker came before the first minute
        std::uint32_t LateMs; // how much later than a second the first minute's marker came
        bool ExtraByte;       // an interference byte came before that marker
    };
    const Case cases[] = {
        // The driver's first byte is second 1: its first minute is full, but
        // its interval counts from a marker tick of 0.
        {"FirstMinuteAfterStart", false, 0, false},
        {"MarkerASecondLate", true, 1001, false},
        {"MarkerASecondEarly", true, static_cast<std::uint32_t>(-1001), false},
        {"ByteTooMany", true, 0, true},
    };
    for (const Case& c : cases) {
        Receiver rx;
        if (c.MarkerBefore) {
            rx.Marker();
        }
        rx.Pulses(Frame(2024, 1, 10, 3, 10, 0));
        if (c.ExtraByte) {
            rx.Tick -= 500;
            rx.Byte(0xF8);
        }
        rx.Tick += c.LateMs;
        rx.Marker();
        ASSERT_EQ(rx.Last().Quality, 43) << c.Name;
        ASSERT_FALSE(rx.Last().TimingOk) << c.Name;
        rx.Minute(Frame(2024, 1, 10, 3, 10, 1));
        EXPECT_TRUE(rx.Last().TimingOk) << c.Name;
        EXPECT_EQ(rx.Last().Quality, 43) << c.Name;
        EXPECT_FALSE(rx.Last().Follows) << c.Name;
        rx.Minute(Frame(2024, 1, 10, 3, 10, 2));
        EXPECT_EQ(rx.Last().Quality, 43) << c.Name;
        EXPECT_TRUE(rx.Last().Follows) << c.Name;
    }
}

// ---- Timing stamps ---------------------------------------------------------------------------

TEST(CheckTiming, Bounds) {
    struct Case {
        std::uint32_t Stamp2;
        std::int32_t First, Second;
        bool Ok;
    };
    const Case cases[] = {
        {5000, 1000, 1000, true}, {5000, 900, 1200, true},    {5000, 1200, 900, true},
        {5000, 0, 1000, false},   {5000, 1000, 0, false},     {5000, 1500, 1500, false},
        {5000, 1500, 1000, true}, {5000, 1500, 1001, false},  {5000, 600, 1000, true},
        {5000, 599, 1100, false}, {5000, 1000, 1501, false},  {5000, 800, 799, false},
        {5000, 800, 800, true},   {5000, -1000, 3000, false}, {0xFFFFFC18U, 1000, 1000, true},
    };
    for (const Case& c : cases) {
        TPulseState p;
        p.Stamp2 = c.Stamp2;
        p.Stamp1 = c.Stamp2 + static_cast<std::uint32_t>(c.First);
        p.Stamp0 = p.Stamp1 + static_cast<std::uint32_t>(c.Second);
        EXPECT_EQ(CheckTiming(p), c.Ok) << c.Stamp2 << " +" << c.First << " +" << c.Second;
    }
}

TEST(RotateStamps, ReadyOnceTheOldestStampIsSet) {
    Receiver rx(0);
    rx.Bytes(3, 0xFC);
    EXPECT_EQ(rx.S.Pulse.Stamp2, 0U);
    EXPECT_EQ(rx.S.Pulse.Stamp1, 1000U);
    EXPECT_EQ(rx.S.Pulse.Stamp0, 2000U);
    EXPECT_FALSE(rx.S.Pulse.TimingReady);
    rx.Byte(0xFC);
    EXPECT_EQ(rx.S.Pulse.Stamp2, 1000U);
    EXPECT_TRUE(rx.S.Pulse.TimingReady);
    EXPECT_TRUE(CheckTiming(rx.S.Pulse));
}

TEST(InitPulseState, ResetsStampsAndLevelsOnly) {
    TPulseState p;
    p.Count = 17;
    p.RxByte = 0xF0;
    p.Bit = 1;
    p.Valid = true;
    p.Marker = true;
    p.Tick = 1234;
    p.Stamp2 = p.Stamp1 = p.Stamp0 = 99;
    p.TimingReady = true;
    p.ShownLevel = 9;
    p.Level = 3;
    InitPulseState(p);
    EXPECT_EQ(p.Stamp2 | p.Stamp1 | p.Stamp0, 0U);
    EXPECT_FALSE(p.TimingReady);
    EXPECT_EQ(p.ShownLevel, 1);
    EXPECT_EQ(p.Level, 28);
    EXPECT_EQ(p.Count, 17);
    EXPECT_EQ(p.RxByte, 0xF0);
    EXPECT_EQ(p.Bit, 1);
    EXPECT_TRUE(p.Valid);
    EXPECT_TRUE(p.Marker);
    EXPECT_EQ(p.Tick, 1234U);
}

TEST(ClearMinute, ClearsTheFlagsAndQualityOnly) {
    TMinuteRec m;
    m.Quality = 43;
    m.Follows = m.FullMinute = m.TimingOk = m.Summer = true;
    m.MarkerTick = 7;
    m.MarkerInterval = 60000;
    m.UtcTime = Time(2024, 1, 1, 1, 0, 0);
    m.Bits = {1, 2, 3, 4, 5, 6, 7};
    TMinuteRec want = m;
    want.Quality = 0;
    want.Follows = want.FullMinute = want.TimingOk = false;
    ClearMinute(m);
    EXPECT_EQ(m.Quality, want.Quality);
    EXPECT_FALSE(m.Follows || m.FullMinute || m.TimingOk);
    EXPECT_TRUE(m.Summer);
    EXPECT_EQ(m.MarkerTick, want.MarkerTick);
    EXPECT_EQ(m.MarkerInterval, want.MarkerInterval);
    EXPECT_EQ(m.UtcTime, want.UtcTime);
    EXPECT_EQ(m.Bits, want.Bits);
}

} // namespace
} // namespace tempix
