// Tests of the signal-quality history ring.
#include "tempix/decode/SQArr.h"

#include <gtest/gtest.h>

#include <vector>

namespace tempix {
namespace {

TQualityHistory Pushed(const std::vector<std::uint8_t>& qualities) {
    TQualityHistory h;
    ResetHistory(h);
    for (const std::uint8_t q : qualities) {
        PushQuality(h, q);
    }
    return h;
}

TEST(QualityHistory, EmptyAfterReset) {
    TQualityHistory h = Pushed({43, 20, 7});
    ResetHistory(h);
    EXPECT_EQ(h.Index, 1);
    for (unsigned n = 1; n <= 60; ++n) {
        EXPECT_EQ(QualityAt(h, static_cast<std::uint8_t>(n)), 0) << n;
    }
    EXPECT_EQ(AverageQuality(h), 0.0);
}

TEST(QualityHistory, NewestFirstAndAverageOfFilledEntries) {
    const TQualityHistory h = Pushed({43, 1});
    EXPECT_EQ(QualityAt(h, 1), 1);
    EXPECT_EQ(QualityAt(h, 2), 43);
    EXPECT_EQ(QualityAt(h, 3), 0);
    EXPECT_EQ(QualityAt(h, 60), 0);
    EXPECT_DOUBLE_EQ(AverageQuality(h), 22.0);
}

TEST(QualityHistory, WritesDownwardsFromPosition60) {
    TQualityHistory h = Pushed({});
    PushQuality(h, 11);
    EXPECT_EQ(h.Index, 60);
    EXPECT_EQ(h.Entries[59], 11);
    PushQuality(h, 12);
    EXPECT_EQ(h.Index, 59);
    EXPECT_EQ(h.Entries[58], 12);
}

// 61 pushes: the first is gone, the second is now the oldest; every position reads back in order.
TEST(QualityHistory, KeepsTheLastSixty) {
    std::vector<std::uint8_t> pushes;
    for (unsigned i = 1; i <= 61; ++i) {
        pushes.push_back(static_cast<std::uint8_t>(i));
    }
    const TQualityHistory h = Pushed(pushes);
    EXPECT_EQ(QualityAt(h, 60), 2);
    for (unsigned n = 1; n <= 60; ++n) {
        EXPECT_EQ(QualityAt(h, static_cast<std::uint8_t>(n)), 62 - n) << n;
    }
    double sum = 0;
    for (unsigned q = 2; q <= 61; ++q) {
        sum += q;
    }
    EXPECT_DOUBLE_EQ(AverageQuality(h), sum / 60);
}

// Position 0 does not exist; asking for it must not read outside the ring.
TEST(QualityHistory, NoEntryBeforeTheNewest) {
    EXPECT_EQ(QualityAt(Pushed({}), 0), 0);
    EXPECT_EQ(QualityAt(Pushed({5, 6}), 0), 0);
}

} // namespace
} // namespace tempix
