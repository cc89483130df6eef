// The robust decoder: calendar, the London recording against its markers, failure modes, bounded state.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "support/LondonMarkers.h"
#include "tempix/decode/RobustDecoder.h"
#include "tempix/decode/RobustFrame.h"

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

const std::string kData = std::string(TEMPIX_SOURCE_DIR) + "/tests/data/";

struct TTally {
    long Labels = 0;
    long Wrong = 0;
    long FirstLabel = -1; // byte index
};

TTally Replay(const std::vector<std::uint8_t>& values, std::size_t from,
              const std::map<std::size_t, TMinuteNo>& truth) {
    auto decoder = std::make_unique<TRobustDecoder>();
    TTally t;
    for (std::size_t i = from; i < values.size(); ++i) {
        const TRobustLabel& label = decoder->Feed(values[i], 0);
        if (!label.Labelled) {
            continue;
        }
        ++t.Labels;
        const auto it = truth.find(i - label.Back);
        if (it == truth.end() || it->second != label.Minute) {
            ++t.Wrong;
        }
        if (t.FirstLabel < 0) {
            t.FirstLabel = static_cast<long>(i - label.Back);
        }
    }
    return t;
}

// A clean byte stream of the time code from a UTC minute on: one byte per
// second as the receiver gives it for each pulse shape.
std::vector<std::uint8_t> CleanStream(TMinuteNo first, int minutes) {
    std::vector<std::uint8_t> bytes;
    std::array<TShape, 60> shapes{};
    for (int m = 0; m < minutes; ++m) {
        FrameShapes(first + m + 1, shapes); // sent during a minute, it describes the next
        for (TShape s : shapes) {
            switch (s) {
            case TShape::Marker:
                bytes.push_back(0x00);
                break;
            case TShape::Long:
                bytes.push_back(0xF0);
                break;
            case TShape::ExtraLong:
                bytes.push_back(0x80);
                break;
            default:
                bytes.push_back(0xFC);
                break;
            }
        }
    }
    return bytes;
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

// Clean from its first marker, over the year end: every marker is labelled
// from the fifth on (after four whole minutes), none wrong.
TEST(RobustDecoder, CleanStreamLabelsEveryMinuteFromTheFifthMarkerOn) {
    const TMinuteNo first = MinuteNoOf(TCivilMinute{2024, 12, 31, 0, 23, 40});
    const std::vector<std::uint8_t> bytes = CleanStream(first, 40);
    std::map<std::size_t, TMinuteNo> truth;
    for (std::size_t i = 0; i < bytes.size(); i += 60) {
        truth[i] = first + static_cast<TMinuteNo>(i / 60);
    }
    const TTally t = Replay(bytes, 0, truth);
    EXPECT_EQ(t.Wrong, 0);
    EXPECT_EQ(t.FirstLabel, 4 * 60);
    EXPECT_EQ(t.Labels, 40 - 4);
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
