// The robust decoder: calendar, the London recording against its markers, failure modes, bounded state.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "support/CleanStream.h"
#include "support/LondonMarkers.h"
#include "tempix/decode/RobustDecoder.h"
#include "tempix/decode/RobustFrame.h"
#include "tempix/decode/RobustGrid.h"
#include "tempix/decode/RobustSearch.h"

namespace {
// Allocations while counting is on: the decoder must make none per byte.
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
} // namespace

void* operator new(std::size_t size) {
    if (gCounting) {
        ++gAllocations;
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace tempix {
namespace {

using test::CleanStream;

const std::string kData = std::string(TEMPIX_SOURCE_DIR) + "/tests/data/";

struct TTally {
    long Labels = 0;
    long Wrong = 0;
    long FirstLabel = -1; // byte index
};

// arrivals, when not empty, holds every byte's arrival time (ns); truth
// the true markers, afterLost the pulses of second 1 after markers lost.
TTally Replay(const std::vector<std::uint8_t>& values, std::size_t from,
              const std::map<std::size_t, TMinuteNo>& truth, const std::vector<std::int64_t>& arrivals = {},
              const std::map<std::size_t, TMinuteNo>& afterLost = {}) {
    auto decoder = std::make_unique<TRobustDecoder>();
    TTally t;
    for (std::size_t i = from; i < values.size(); ++i) {
        const TRobustLabel& label =
            arrivals.empty() ? decoder->Feed(values[i], 0) : decoder->Feed(values[i], 0, arrivals[i]);
        if (!label.Labelled) {
            continue;
        }
        ++t.Labels;
        const std::map<std::size_t, TMinuteNo>& right = label.ByteSecond == 0 ? truth : afterLost;
        const auto it = right.find(i - label.Back);
        if (label.ByteSecond > 1 || it == right.end() || it->second != label.Minute) {
            ++t.Wrong;
        }
        if (t.FirstLabel < 0) {
            t.FirstLabel = static_cast<long>(i - label.Back);
        }
    }
    return t;
}

TEST(RobustFrame, CalendarAndSummerTime) {
    const TCivilMinute t = CivilOf(MinuteNoOf(TCivilMinute{2015, 8, 4, 0, 5, 11}));
    EXPECT_EQ(t.Year, 2015);
    EXPECT_EQ(t.Month, 8);
    EXPECT_EQ(t.Day, 4);
    EXPECT_EQ(t.DayOfWeek, 2); // a Tuesday
    EXPECT_EQ(t.Hour, 5);
    EXPECT_EQ(t.Minute, 11);
    EXPECT_EQ(CivilOf(MinuteNoOf(TCivilMinute{2100, 1, 1, 0, 0, 0})).DayOfWeek, 5); // a Friday
    // 2024: 31 March and 27 October at 01:00 UTC.
    const TMinuteNo start = MinuteNoOf(TCivilMinute{2024, 3, 31, 0, 1, 0});
    const TMinuteNo end = MinuteNoOf(TCivilMinute{2024, 10, 27, 0, 1, 0});
    EXPECT_FALSE(UkSummerAt(start - 1));
    EXPECT_TRUE(UkSummerAt(start));
    EXPECT_TRUE(UkSummerAt(end - 1));
    EXPECT_FALSE(UkSummerAt(end));
}

TEST(RobustFrame, ShapesOfAMinuteInSummer) {
    // 2015-08-04 05:12 UTC is 06:12 BST: hour 06, minute 12 in BCD.
    std::array<TShape, 60> s{};
    FrameShapes(MinuteNoOf(TCivilMinute{2015, 8, 4, 0, 5, 12}), s);
    EXPECT_EQ(s[0], TShape::Marker);
    EXPECT_EQ(s[5], TShape::Unknown);
    EXPECT_EQ(s[41], TShape::Short); // hour 06: bits 39..44 = 00 0110
    EXPECT_EQ(s[42], TShape::Long);
    EXPECT_EQ(s[43], TShape::Long);
    EXPECT_EQ(s[44], TShape::Short);
    EXPECT_EQ(s[52], TShape::Short);
    EXPECT_EQ(s[58], TShape::ExtraLong); // summer time
    EXPECT_EQ(s[59], TShape::Short);
}

// The evidence of clean frames whose data bits the alignment put one
// second late (the byte of second s counted at s + 1): read as it stands
// it gives some wrong time, read with the shift the true one.
TEST(RobustSearch, BitsOneSecondOffFindTheTrueTimeWithTheShift) {
    const TMinuteNo label = MinuteNoOf(TCivilMinute{2024, 10, 26, 0, 9, 20});
    const TChannelModel model = DefaultChannel();
    const auto classOf = [](TShape shape) -> std::uint8_t {
        switch (shape) {
        case TShape::Marker:
            return 8; // 0x00
        case TShape::Long:
            return 4; // 0xF0
        case TShape::ExtraLong:
            return 7; // 0x80
        default:
            return 2; // 0xFC
        }
    };
    std::vector<TMinuteEvidence> evidence(TCandidateSearch::kWindow);
    std::array<const TMinuteEvidence*, TCandidateSearch::kWindow> window{};
    std::array<TShape, 60> shapes{};
    for (std::size_t k = 0; k < evidence.size(); ++k) {
        FrameShapes(label - static_cast<TMinuteNo>(k), shapes);
        TMinuteEvidence& m = evidence[k];
        m.Minute = static_cast<std::int64_t>(1000 - k);
        for (std::size_t s = 0; s < 60; ++s) {
            // The data bits (17..58) a second late; 59 and 0..16 in place.
            const std::size_t from = s >= 18 && s <= 59 ? s - 1 : s;
            m.Classes[s][classOf(shapes[from])] = 1.0F;
        }
        window[k] = &m;
    }
    TCandidateSearch search;
    TCandidates asItStands;
    search.Run(window, model, asItStands);
    TCandidates shifted;
    search.Run(window, model, shifted, 1);
    // The search's best time stands for both offsets from UTC.
    const auto best = [&](const TCandidates& c) {
        return std::find(c.Utc.begin(), c.Utc.begin() + static_cast<std::ptrdiff_t>(c.Best), label) !=
               c.Utc.begin() + static_cast<std::ptrdiff_t>(c.Best);
    };
    EXPECT_TRUE(best(shifted));
    EXPECT_FALSE(best(asItStands));
}

TEST(RobustDecoder, LondonRecordingFromItsStart) {
    const auto values = test::ReadRecordingValues(kData + "msf-2015-08-04-london.mfs");
    const auto markers = test::ReadMarkers(kData + "msf-2015-08-04-london.markers.csv");
    const TTally t = Replay(values, 0, markers);
    EXPECT_EQ(t.Wrong, 0);
    EXPECT_GE(t.Labels, 432 * 9 / 10);
    EXPECT_GE(t.FirstLabel, 0);
    EXPECT_LE(t.FirstLabel, 6 * 60); // within five minutes of the first marker
}

// Also the noisiest hours (from about 03:25 UTC on), where bit evidence
// without re-alignment locked onto a wrong date.
TEST(RobustDecoder, LondonRecordingFromEveryHalfHourLabelsNothingWrong) {
    const auto values = test::ReadRecordingValues(kData + "msf-2015-08-04-london.mfs");
    const auto markers = test::ReadMarkers(kData + "msf-2015-08-04-london.markers.csv");
    for (std::size_t from = 1800; from < values.size(); from += 1800) {
        EXPECT_EQ(Replay(values, from, markers).Wrong, 0) << "from byte " << from;
    }
    for (const auto& [index, minute] : markers) {
        if (minute == MinuteNoOf(TCivilMinute{2015, 8, 4, 0, 3, 25})) {
            EXPECT_EQ(Replay(values, index, markers).Wrong, 0) << "from 03:25";
        }
    }
}

// A clean stream with false zeros: stretched pulses read as 0 at seconds
// 55, 57 and 58, replacing the pulse or arriving as an extra character. No
// false zero may take a label (three seconds before the real marker was a
// failure of the study), and none may count as a new minute: the labels at
// the real markers stay right.
TEST(RobustDecoder, FalseZerosTakeNoLabelAndCountNoMinute) {
    struct TCase {
        int Second;
        bool Extra;
    };
    const TCase cases[] = {{55, false}, {57, false}, {58, false}, {57, true}, {58, true}};
    const TMinuteNo first = MinuteNoOf(TCivilMinute{2024, 6, 1, 0, 9, 30});
    for (const TCase& c : cases) {
        const std::vector<std::uint8_t> clean = CleanStream(first, 40);
        std::vector<std::uint8_t> bytes;
        std::map<std::size_t, TMinuteNo> truth;
        for (std::size_t i = 0; i < clean.size(); ++i) {
            const int second = static_cast<int>(i % 60);
            const bool faulty = second == c.Second && (i / 60) % 3 == 1; // every third minute
            if (second == 0) {
                truth[bytes.size()] = first + static_cast<TMinuteNo>(i / 60);
            }
            if (faulty && c.Extra) {
                bytes.push_back(clean[i]);
                bytes.push_back(0x00);
            } else {
                bytes.push_back(faulty ? std::uint8_t{0x00} : clean[i]);
            }
        }
        const TTally t = Replay(bytes, 0, truth);
        EXPECT_EQ(t.Wrong, 0) << "second " << c.Second << (c.Extra ? " extra" : " replaced");
        EXPECT_GE(t.Labels, 25) << "second " << c.Second << (c.Extra ? " extra" : " replaced");
    }
}

// Zeros next to the marker that looked like it from the bytes alone, each
// at the marker of every third minute of a clean stream. A byte of second
// k arrives at k s + 339 ms, an extra character at 700 ms into its second.
enum class TNearZero : std::uint8_t {
    ExtraBefore,     // an extra zero just before the marker
    ExtraAfter,      // an extra zero just after it
    ReplacedAndLost, // second 58 read as a zero, 59 lost
    LostMarker,      // the marker lost, an extra zero just before it
};

struct TTimedStream {
    std::vector<std::uint8_t> Bytes;
    std::vector<std::int64_t> Arrivals;
    std::map<std::size_t, TMinuteNo> Truth;     // the true markers
    std::map<std::size_t, TMinuteNo> AfterLost; // the pulses of second 1 after the markers lost
};

TTimedStream NearZeroStream(TMinuteNo first, int minutes, TNearZero fault) {
    constexpr std::int64_t kSecond = 1000000000;
    constexpr std::int64_t kPulseAt = 339000000;
    constexpr std::int64_t kExtraAt = 700000000;
    const std::vector<std::uint8_t> clean = CleanStream(first, minutes);
    TTimedStream out;
    const auto put = [&](std::uint8_t v, std::int64_t at) {
        out.Bytes.push_back(v);
        out.Arrivals.push_back(at);
    };
    for (std::size_t i = 0; i < clean.size(); ++i) {
        const auto second = static_cast<std::int64_t>(i);
        const std::size_t inMinute = i % 60;
        // The marker i / 60 of every third minute from the fourth on.
        const bool faultyMinute = i >= 180 && (i / 60) % 3 == 1;
        const bool before = faultyMinute && inMinute == 0;
        const bool after = faultyMinute && i % 60 == 59; // the minute before the faulty marker
        const std::int64_t at = second * kSecond + kPulseAt;
        if (after && fault == TNearZero::ReplacedAndLost) {
            continue; // second 59 lost; 58 was a zero
        }
        if (faultyMinute && inMinute == 58 && fault == TNearZero::ReplacedAndLost) {
            put(0x00, at);
            continue;
        }
        if (before && (fault == TNearZero::ExtraBefore || fault == TNearZero::LostMarker)) {
            put(0x00, (second - 1) * kSecond + kExtraAt);
        }
        if (inMinute == 0) {
            if (before && fault == TNearZero::LostMarker) {
                continue;
            }
            out.Truth[out.Bytes.size()] = first + static_cast<TMinuteNo>(i / 60);
        }
        if (inMinute == 1 && faultyMinute && fault == TNearZero::LostMarker) {
            out.AfterLost[out.Bytes.size()] = first + static_cast<TMinuteNo>(i / 60);
        }
        put(clean[i], at);
        if (before && fault == TNearZero::ExtraAfter) {
            put(0x00, second * kSecond + kExtraAt);
        }
    }
    return out;
}

const char* NearZeroName(TNearZero f) {
    switch (f) {
    case TNearZero::ExtraBefore:
        return "extra zero before the marker";
    case TNearZero::ExtraAfter:
        return "extra zero after the marker";
    case TNearZero::ReplacedAndLost:
        return "58 a zero, 59 lost";
    case TNearZero::LostMarker:
        return "marker lost, extra zero before it";
    }
    return "";
}

// From the bytes alone a zero next to the marker takes no label; but a lost
// marker with an extra zero before it is the marker to the bytes, and only
// the arrival times tell them apart (the zero is off the second grid). With
// the arrival times none takes a label either; the true markers still do,
// and a minute whose marker was lost is labelled at the pulse after it.
TEST(RobustDecoder, ZerosNextToTheMarkerTakeNoLabel) {
    struct TCase {
        TNearZero Fault;
        bool Arrivals;
    };
    const TCase cases[] = {
        {TNearZero::ExtraBefore, false}, {TNearZero::ExtraAfter, false}, {TNearZero::ReplacedAndLost, false},
        {TNearZero::ExtraBefore, true},  {TNearZero::ExtraAfter, true},  {TNearZero::ReplacedAndLost, true},
        {TNearZero::LostMarker, true},
    };
    const TMinuteNo first = MinuteNoOf(TCivilMinute{2024, 6, 1, 0, 9, 30});
    for (const TCase& c : cases) {
        const TTimedStream s = NearZeroStream(first, 40, c.Fault);
        const TTally t =
            Replay(s.Bytes, 0, s.Truth, c.Arrivals ? s.Arrivals : std::vector<std::int64_t>{}, s.AfterLost);
        const std::string name = std::string(NearZeroName(c.Fault)) + (c.Arrivals ? ", arrival times" : "");
        EXPECT_EQ(t.Wrong, 0) << name;
        EXPECT_GE(t.Labels, 20) << name;
        if (c.Arrivals) {
            // Every minute from the third marker on, the faulty ones too.
            EXPECT_EQ(t.Labels, 40 - 2) << name;
        }
    }
}

// The grid locks onto the pulses' phase through extra characters, also
// across the wrap of the second and after a step of the clock (its phase
// moved from 600 ms on), and gives an off-grid byte small odds of being a
// pulse; arrival times without one phase (a port read at the poll's pace,
// say) never lock it, and every byte keeps odds 1. Locked, it counts the
// seconds: a pulse a second after the one before one more, across the
// wrap too, an extra character the second of the pulse before it. The
// first bytes after a step of the clock are far off the old grid (taken
// for extra characters); once it starts afresh no byte is timed against
// one before the step.
TEST(RobustGrid, LocksOntoThePulsesAndWeighsOffGridBytes) {
    struct TCase {
        const char* Name;
        std::int64_t PhaseMs; // of the pulses at the end; -1: none, bytes evenly spread
        std::int64_t StepMs;  // the clock's step 50 s before the end
        bool Locks;
        std::int64_t DriftMs = 0; // the pulses' phase moved by so much over the run, to the end
    };
    const TCase cases[] = {
        {"pulses at 339 ms", 339, 0, true},
        {"pulses at 995 ms, across the wrap", 995, 0, true},
        {"pulses drifting from 960 ms to 20 ms, over the wrap", 20, 0, true, 60},
        {"a step of the clock by 400 ms", 339, 400, true},
        {"no phase", -1, 0, false},
    };
    constexpr std::int64_t kMs = 1000000;
    const std::int64_t base = 1718000000LL * 1000 * kMs; // some second in 2024
    for (const TCase& c : cases) {
        TSecondGrid grid;
        int miscounted = 0;
        int timedPulses = 0;
        bool restarted = false;
        bool before = false; // the pulse before was timed
        std::int64_t last = 0;
        for (std::int64_t k = 0; k < 300; ++k) {
            // Jitter of up to +-18 ms, and an extra character every fifth second.
            const std::int64_t jitter = (k * 7) % 37 - 18;
            const std::int64_t step = k < 250 ? c.StepMs : 0;
            const std::int64_t drift = c.DriftMs * (k - 300) / 300;
            const std::int64_t at = c.PhaseMs >= 0 ? c.PhaseMs - step + drift + jitter : (k * 293) % 1000;
            grid.Place(base + k * 1000 * kMs + at * kMs);
            const TGridSeconds pulse = grid.Seconds();
            // The bytes on the old grid after the step, until it starts afresh.
            const bool afterStep = c.StepMs != 0 && k >= 250 && k < 256;
            if (pulse.Timed && !afterStep) {
                ++timedPulses;
                miscounted += before && pulse.Pulse != last + 1 ? 1 : 0;
            }
            restarted = restarted || (c.StepMs != 0 && k >= 250 && !pulse.Timed);
            before = pulse.Timed;
            last = pulse.Pulse;
            // The extra character comes at least a character's length later.
            if (k % 5 == 0) {
                grid.Place(base + k * 1000 * kMs + (at + 360 + (k * 211) % 600) * kMs);
                if (grid.Seconds().Timed && !afterStep) {
                    miscounted += grid.Seconds().Extra != last ? 1 : 0;
                }
            }
        }
        ASSERT_EQ(grid.Locked(), c.Locks) << c.Name;
        EXPECT_EQ(miscounted, 0) << c.Name;
        EXPECT_EQ(timedPulses > 200, c.Locks) << c.Name;
        EXPECT_EQ(restarted, c.StepMs != 0) << c.Name;
        const std::int64_t next = base + 300 * 1000 * kMs;
        if (!c.Locks) {
            EXPECT_EQ(grid.Place(next + 500 * kMs), 1.0F) << c.Name;
            continue;
        }
        // A drifting phase is followed some way behind.
        EXPECT_NEAR(grid.OffsetMs(static_cast<float>(c.PhaseMs)), 0.0F, c.DriftMs == 0 ? 3.0F : 20.0F)
            << c.Name;
        EXPECT_GT(grid.Place(next + ((c.PhaseMs + 5) % 1000) * kMs), 1.0F) << c.Name;
        EXPECT_LT(grid.Place(next + ((c.PhaseMs + 400) % 1000) * kMs), 1e-3F) << c.Name;
    }
}

// Clean from its first marker, over the year end: every marker is labelled
// from the third on (after two whole minutes, when the strict rule has its
// first perfect pair), none wrong.
TEST(RobustDecoder, CleanStreamLabelsEveryMinuteFromTheThirdMarkerOn) {
    const TMinuteNo first = MinuteNoOf(TCivilMinute{2024, 12, 31, 0, 23, 40});
    const std::vector<std::uint8_t> bytes = CleanStream(first, 40);
    std::map<std::size_t, TMinuteNo> truth;
    for (std::size_t i = 0; i < bytes.size(); i += 60) {
        truth[i] = first + static_cast<TMinuteNo>(i / 60);
    }
    const TTally t = Replay(bytes, 0, truth);
    EXPECT_EQ(t.Wrong, 0);
    EXPECT_EQ(t.FirstLabel, 2 * 60);
    EXPECT_EQ(t.Labels, 40 - 2);
}

// The same with the bytes' arrival times: the second grid locks within the
// first minute, and the first label comes at the third marker too, also
// where the stream begins within a minute (the third marker is then the
// second whole minute's end).
TEST(RobustDecoder, CleanTimedStreamLabelsEveryMinuteFromTheThirdMarkerOn) {
    constexpr std::int64_t kSecond = 1000000000;
    const TMinuteNo first = MinuteNoOf(TCivilMinute{2024, 12, 31, 0, 23, 40});
    struct TCase {
        std::size_t From; // the first byte fed
        long FirstLabel;  // byte of the first label
    };
    const TCase cases[] = {{0, 2 * 60}, {20, 3 * 60}};
    for (const TCase& c : cases) {
        const std::vector<std::uint8_t> bytes = CleanStream(first, 40);
        std::vector<std::int64_t> arrivals;
        std::map<std::size_t, TMinuteNo> truth;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            arrivals.push_back(static_cast<std::int64_t>(i) * kSecond + 339000000);
            if (i % 60 == 0) {
                truth[i] = first + static_cast<TMinuteNo>(i / 60);
            }
        }
        const TTally t = Replay(bytes, c.From, truth, arrivals);
        EXPECT_EQ(t.Wrong, 0) << "from byte " << c.From;
        EXPECT_EQ(t.FirstLabel, c.FirstLabel) << "from byte " << c.From;
        EXPECT_EQ(t.Labels, 40 - c.FirstLabel / 60) << "from byte " << c.From;
    }
}

// With the arrival times the seconds between bytes are counted: every
// fifth marker byte garbled (0xF8, a short pulse's byte) and the pulse of
// second 59 of every seventh minute lost with second 58 read as a zero
// (to the bytes alone the marker, a second early). On the grid the garbled
// markers are labelled as well and the early zero never; from the bytes
// alone neither.
TEST(RobustDecoder, OnTheSecondGridGarbledMarkersAreLabelledAndEarlyZerosNot) {
    constexpr std::int64_t kSecond = 1000000000;
    const TMinuteNo first = MinuteNoOf(TCivilMinute{2024, 6, 1, 0, 9, 30});
    const std::vector<std::uint8_t> clean = CleanStream(first, 40);
    std::vector<std::uint8_t> bytes;
    std::vector<std::int64_t> arrivals;
    std::map<std::size_t, TMinuteNo> truth;
    long garbled = 0;
    for (std::size_t i = 0; i < clean.size(); ++i) {
        const std::size_t minute = i / 60;
        const std::size_t second = i % 60;
        std::uint8_t b = clean[i];
        if (minute % 7 == 3 && second == 59) {
            continue; // lost
        }
        if (minute % 7 == 3 && second == 58) {
            b = 0x00;
        }
        if (second == 0) {
            truth[bytes.size()] = first + static_cast<TMinuteNo>(minute);
            if (minute % 5 == 2) {
                b = 0xF8;
                garbled += minute >= 10 ? 1 : 0;
            }
        }
        bytes.push_back(b);
        arrivals.push_back(static_cast<std::int64_t>(i) * kSecond + 339000000);
    }
    const TTally timed = Replay(bytes, 0, truth, arrivals);
    const TTally alone = Replay(bytes, 0, truth);
    EXPECT_EQ(timed.Wrong, 0);
    EXPECT_EQ(alone.Wrong, 0);
    // On the grid every minute from the fourth marker on.
    EXPECT_EQ(timed.FirstLabel, 3 * 60);
    EXPECT_EQ(timed.Labels, 40 - 3);
    EXPECT_LE(alone.Labels, 40 - garbled);
}

// The label comes at the third byte after its marker and carries that
// byte's second: with the pulses of seconds 1 and 2 lost the third byte is
// the pulse of second 5 (with the marker and seconds 2 and 3 lost, the
// third after second 1 is second 6), and on the grid the label says so.
TEST(RobustDecoder, ALabelAfterLostPulsesCarriesTheSecondOfItsByte) {
    constexpr std::int64_t kSecond = 1000000000;
    const TMinuteNo first = MinuteNoOf(TCivilMinute{2024, 6, 1, 0, 9, 30});
    const std::vector<std::uint8_t> clean = CleanStream(first, 14);
    struct TCase {
        const char* Name;
        std::vector<std::size_t> Lost; // seconds of minute 10
        std::size_t Second;            // of the byte the label comes at
        std::size_t ByteSecond;
    };
    const TCase cases[] = {
        {"seconds 1 and 2 lost", {1, 2}, 5, 0},
        {"the marker and seconds 2 and 3 lost", {0, 2, 3}, 6, 1},
    };
    for (const TCase& c : cases) {
        auto decoder = std::make_unique<TRobustDecoder>();
        bool seen = false;
        for (std::size_t i = 0; i < clean.size(); ++i) {
            if (i / 60 == 10 && std::find(c.Lost.begin(), c.Lost.end(), i % 60) != c.Lost.end()) {
                continue;
            }
            const TRobustLabel& label =
                decoder->Feed(clean[i], 0, static_cast<std::int64_t>(i) * kSecond + 339000000);
            if (label.Labelled && label.Minute == first + 10) {
                seen = true;
                EXPECT_EQ(i % 60, c.Second) << c.Name;
                EXPECT_EQ(label.Utc.Second, c.Second) << c.Name;
                EXPECT_EQ(label.ByteSecond, c.ByteSecond) << c.Name;
            }
        }
        EXPECT_TRUE(seen) << c.Name;
    }
}

// Streams of another layout get no label: a station whose minute is
// marked by a second without a pulse (59 pulses of 100 and 200 ms), the
// time code with the fields of every minute in another order, and a test
// pattern of the time code's pulses in turn. Each from the bytes alone
// and with arrival times, clean.
TEST(RobustDecoder, StreamsOfAnotherLayoutGetNoLabel) {
    constexpr std::int64_t kSecond = 1000000000;
    const TMinuteNo first = MinuteNoOf(TCivilMinute{2024, 6, 1, 0, 9, 30});
    const std::vector<std::uint8_t> msf = CleanStream(first, 40);
    struct TCase {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
        std::vector<std::int64_t> Arrivals;
    };
    TCase gap{"a second without a pulse marks the minute", {}, {}};
    TCase reordered{"the fields in another order", {}, {}};
    TCase pattern{"a test pattern", {}, {}};
    const std::uint8_t shapes[] = {0xFC, 0xF0, 0x80, 0x9C};
    for (std::size_t i = 0; i < msf.size(); ++i) {
        const std::size_t s = i % 60;
        const std::int64_t at = static_cast<std::int64_t>(i) * kSecond + 339000000;
        if (s != 59) {
            // The bits of the time code's own minute and hour fields, in another code.
            gap.Bytes.push_back(msf[i - s + 17 + (s * 7) % 43] == 0xF0 ? 0xF0 : 0xFC);
            gap.Arrivals.push_back(at);
        }
        // Seconds 17..59 taken from the same minute in another order.
        reordered.Bytes.push_back(s < 17 ? msf[i] : msf[i - s + 17 + ((s - 17) * 19) % 43]);
        reordered.Arrivals.push_back(at);
        pattern.Bytes.push_back(s == 0 ? 0x00 : shapes[(i / 60 + s) % 4]);
        pattern.Arrivals.push_back(at);
    }
    for (const TCase* c : {&gap, &reordered, &pattern}) {
        const TTally alone = Replay(c->Bytes, 0, {});
        const TTally timed = Replay(c->Bytes, 0, {}, c->Arrivals);
        EXPECT_EQ(alone.Labels, 0) << c->Name;
        EXPECT_EQ(timed.Labels, 0) << c->Name << " with arrival times";
    }
}

// A simulated week: the state is of fixed size and feeding makes no allocation.
TEST(RobustDecoder, BoundedStateOverAWeek) {
    const TMinuteNo first = MinuteNoOf(TCivilMinute{2024, 3, 27, 0, 0, 0});
    auto decoder = std::make_unique<TRobustDecoder>();
    std::vector<std::uint8_t> day = CleanStream(first, 1440);
    long labels = 0;
    gAllocations = 0;
    gCounting = true;
    for (int d = 0; d < 7; ++d) {
        if (d > 0) {
            gCounting = false;
            day = CleanStream(first + d * 1440, 1440);
            gCounting = true;
        }
        for (std::uint8_t b : day) {
            labels += decoder->Feed(b, 0).Labelled ? 1 : 0;
        }
    }
    gCounting = false;
    EXPECT_EQ(gAllocations.load(), 0);
    EXPECT_GT(labels, 7 * 1440 * 8 / 10);
    EXPECT_LT(sizeof(TRobustDecoder), std::size_t{1} << 20);
}

} // namespace
} // namespace tempix
