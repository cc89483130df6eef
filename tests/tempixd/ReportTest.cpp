// What tempixd prints for a minute marker: the JSON line's fields.
#include "tempixd/Report.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/CleanStream.h"
#include "support/JsonLine.h"
#include "support/Times.h"
#include "tempix/decode/RobustDecoder.h"

namespace tempix {
namespace {

using test::Field;

// The line the report writes for a marker that closed the given minute.
// All a temporary file holds, closing it.
std::string ReadAndClose(std::FILE* out) {
    std::string text(static_cast<std::size_t>(std::ftell(out)), '\0');
    std::rewind(out);
    const std::size_t got = std::fread(text.data(), 1, text.size(), out);
    std::fclose(out);
    text.resize(got);
    return text;
}

std::string JsonFor(const TMinuteRec& minute) {
    std::FILE* out = std::tmpfile();
    if (out == nullptr) {
        ADD_FAILURE() << "no temporary file";
        return "";
    }
    TDaemonReport report(out, true);
    TDecoderState state;
    state.Previous = minute;
    state.Pulse.Marker = true;
    report.ByteDone(state, TClockOutcome::None);
    return ReadAndClose(out);
}

// The readable line of a setting names the time the clock was set to: the
// received second plus 150 ms, or with --precise-set the time the setting
// byte's arrival gave, which the driver keeps.
TEST(DaemonReport, TheSettingLineNamesTheTimeSet) {
    const SYSTEMTIME received = test::MakeTime(2024, 6, 1, 10, 2, 0, 150);
    const SYSTEMTIME precise = test::MakeTime(2024, 6, 1, 10, 2, 0, 463);
    for (const bool shown : {false, true}) {
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        TDaemonReport report(out, false);
        if (shown) {
            report.ShowSetTimeFrom(&precise);
        }
        TDecoderState state;
        state.Previous.Quality = 43;
        state.Previous.FullMinute = true;
        state.Previous.TimingOk = true;
        state.Previous.Follows = true;
        state.Previous.UtcTime = received;
        state.Pulse.Marker = true;
        report.ByteDone(state, TClockOutcome::Set);
        const std::string text = ReadAndClose(out);
        EXPECT_NE(text.find(shown ? "Clock set to 2024-06-01 10:02:00.463 UTC"
                                  : "Clock set to 2024-06-01 10:02:00.150 UTC"),
                  std::string::npos)
            << text;
    }
}

// The times appear only for a minute that was decoded; a minute whose
// pulses were all valid but whose marker came out of time has none.
TEST(DaemonReport, TimesOnlyForADecodedMinute) {
    const struct {
        const char* What;
        bool TimingOk;
        std::uint8_t Quality;
        bool Times;
    } cases[] = {
        {"decoded", true, 43, true},
        {"timing failed, every pulse valid", false, 43, false},
        {"decoded with an error", true, 42, false},
        {"neither", false, 30, false},
    };
    for (const auto& c : cases) {
        TMinuteRec m;
        m.FullMinute = true;
        m.TimingOk = c.TimingOk;
        m.Quality = c.Quality;
        if (c.TimingOk) {
            m.MarkerInterval = 60000;
            m.UtcTime = test::MakeTime(2024, 6, 1, 10, 2, 0, 150, 6);
            m.LocalTime = test::MakeTime(2024, 6, 1, 11, 2, 0, 0, 6);
            m.Summer = true;
        }
        const std::string line = JsonFor(m);
        EXPECT_EQ(Field(line, "Quality"), std::to_string(c.Quality)) << c.What;
        EXPECT_EQ(Field(line, "LocalTime").has_value(), c.Times) << c.What << ": " << line;
        EXPECT_EQ(Field(line, "UtcTime").has_value(), c.Times) << c.What << ": " << line;
        EXPECT_EQ(Field(line, "Summer").has_value(), c.Times) << c.What << ": " << line;
        EXPECT_EQ(line.find("0000-00-00"), std::string::npos) << c.What << ": " << line;
        if (c.Times) {
            EXPECT_EQ(Field(line, "LocalTime"), "2024-06-01T11:02");
            EXPECT_EQ(Field(line, "UtcTime"), "2024-06-01T10:02");
            EXPECT_EQ(Field(line, "Summer"), "true");
        }
    }
}

// Fields at the ends of their ranges: single digits padded, the widest
// numbers whole, and the line complete.
TEST(DaemonReport, FieldsAtTheEndsOfTheirRanges) {
    TMinuteRec m;
    m.FullMinute = true;
    m.TimingOk = true;
    m.Quality = 43;
    m.MarkerInterval = INT32_MIN;
    m.UtcTime = test::MakeTime(2000, 1, 2, 3, 4);
    m.LocalTime = test::MakeTime(2099, 12, 31, 23, 59);
    const std::string line = JsonFor(m);
    EXPECT_EQ(Field(line, "MarkerInterval"), "-2147483648") << line;
    EXPECT_EQ(Field(line, "UtcTime"), "2000-01-02T03:04") << line;
    EXPECT_EQ(Field(line, "LocalTime"), "2099-12-31T23:59") << line;
    ASSERT_GE(line.size(), 2U);
    EXPECT_EQ(line.substr(line.size() - 2), "}\n") << line;
}

// A clean timed stream whose marker bytes of minutes 10 and 11 came
// garbled and whose marker of minute 12 was lost: the strict decoder sees
// no marker there, the robust one labels them on the second grid. Those
// labels get lines of their own, with the second of the byte they were
// given at, the marker byte as it came (or that it was lost) and the clock
// setting made then; every other label stays on its marker's line.
TEST(DaemonReport, ARobustLabelWithoutAMarkerLineGetsALineOfItsOwn) {
    constexpr std::int64_t kSecond = 1000000000;
    const TMinuteNo first = MinuteNoOf(TCivilMinute{2024, 6, 1, 0, 10, 0});
    std::vector<std::uint8_t> bytes = test::CleanStream(first, 14);
    bytes[10 * 60] = 0xF8;
    bytes[11 * 60] = 0xF8;
    for (const bool json : {true, false}) {
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        auto robust = std::make_unique<TRobustDecoder>();
        TDaemonReport report(out, json, nullptr, robust.get());
        TDecoderState state;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (i == 12 * 60) {
                continue; // lost
            }
            const TRobustLabel& label = robust->Feed(bytes[i], 0, static_cast<std::int64_t>(i) * kSecond);
            state.Pulse.Marker = bytes[i] == 0;
            report.ByteDone(state,
                            label.Labelled && label.Follows ? TClockOutcome::Set : TClockOutcome::None);
        }
        report.Flush();
        std::istringstream text(ReadAndClose(out));
        std::vector<std::string> own;
        int markerLines = 0;
        for (std::string line; std::getline(text, line);) {
            const bool hasN = json ? Field(line, "n").has_value() : line.rfind("Minute ", 0) == 0;
            markerLines += hasN ? 1 : 0;
            // In text a label's line of its own says what came of the marker.
            if (json ? !hasN : line.find(" (its marker") != std::string::npos) {
                own.push_back(line);
            }
        }
        EXPECT_EQ(markerLines, 14 - 3) << (json ? "json" : "text");
        ASSERT_EQ(own.size(), 3U) << (json ? "json" : "text");
        if (json) {
            EXPECT_EQ(Field(own[0], "RobustUtcTime"), "2024-06-01T10:10") << own[0];
            EXPECT_EQ(Field(own[0], "RobustSecond"), "3") << own[0];
            EXPECT_EQ(Field(own[0], "RobustMarkerByte"), "248") << own[0];
            EXPECT_EQ(Field(own[0], "Clock"), "set") << own[0];
            EXPECT_EQ(Field(own[1], "RobustUtcTime"), "2024-06-01T10:11") << own[1];
            EXPECT_EQ(Field(own[2], "RobustUtcTime"), "2024-06-01T10:12") << own[2];
            EXPECT_EQ(Field(own[2], "RobustSecond"), "4") << own[2];
            EXPECT_EQ(Field(own[2], "RobustMarkerLost"), "true") << own[2];
            EXPECT_FALSE(Field(own[2], "RobustMarkerByte").has_value()) << own[2];
        } else {
            EXPECT_EQ(own[0].substr(0, 40), "Robust label: 2024-06-01T10:10 UTC, marg") << own[0];
            EXPECT_NE(own[0].find("(its marker byte came as 0xF8)"), std::string::npos) << own[0];
            EXPECT_NE(own[2].find("(its marker was lost)"), std::string::npos) << own[2];
        }
    }
}

} // namespace
} // namespace tempix
