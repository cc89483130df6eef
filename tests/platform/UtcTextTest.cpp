// Moments in UTC as the command lines write them.
#include "platform/UtcText.h"

#include <gtest/gtest.h>

namespace tempix {
namespace {

TEST(UtcText, ParsesOnlyRealMoments) {
    struct Case {
        const char* text;
        bool ok;
        std::int64_t ms;
    };
    const Case cases[] = {
        {"1970-01-01T00:00Z", true, 0},     {"2024-02-29T23:59:59Z", true, 1709251199000},
        {"2023-02-29T00:00Z", false, 0},    {"2024-13-01T00:00Z", false, 0},
        {"2024-06-01T24:00Z", false, 0},    {"2024-06-01T10:00", false, 0},
        {"2024-06-01T10:00:60Z", false, 0}, {"2024-06-31T10:00Z", false, 0},
        {"1969-12-31T23:59Z", false, 0},    {"2024-06-01T10:00+", false, 0},
    };
    for (const Case& c : cases) {
        std::int64_t ms = -1;
        EXPECT_EQ(ParseUtcText(c.text, ms), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(ms, c.ms) << c.text;
            EXPECT_EQ(FormatUtcText(ms).substr(0, 16), std::string(c.text).substr(0, 16));
        }
    }
}

} // namespace
} // namespace tempix
