// What tempixd prints for a minute marker: the JSON line's fields.
#include "tempixd/Report.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "support/JsonLine.h"
#include "support/Times.h"

namespace tempix {
namespace {

using test::Field;

// The line the report writes for a marker that closed the given minute.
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
    std::string text(static_cast<std::size_t>(std::ftell(out)), '\0');
    std::rewind(out);
    const std::size_t got = std::fread(text.data(), 1, text.size(), out);
    std::fclose(out);
    text.resize(got);
    return text;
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

} // namespace
} // namespace tempix
