// The simulated log file: the driver's row format, header lines, replacing files whole, noise.
#include "sim/SimLog.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "SimTestUtil.h"
#include "sim/SimOptions.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace tempix {
namespace {

namespace fs = std::filesystem;
using simtest::RunChars;
using test::ReadFile;

class SimLog : public ::testing::Test {
  protected:
    void SetUp() override { simtest::UseLondon(); }
    test::TempDir tmp_{"tempix-simlog"};
    fs::path dir_ = tmp_.Path();
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) {
            lines.push_back(text.substr(pos) + "<no line end>");
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

TEST(LogRows, TwentyValuesToARowAndTextLinesOnTheirOwn) {
    std::string out;
    TLogRows rows(out);
    rows.Text("head");
    for (unsigned i = 0; i < 45; ++i) {
        rows.Value(static_cast<std::uint8_t>(i == 0 ? 255 : 7));
    }
    rows.Text("");
    rows.Text("tail");
    rows.Value(0);
    rows.Finish();
    const std::vector<std::string> lines = Lines(out);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "* head");
    std::string sevens;
    for (int i = 0; i < 20; ++i) {
        sevens += "7,";
    }
    EXPECT_EQ(lines[1], "255," + sevens.substr(2));
    EXPECT_EQ(lines[2], sevens);
    EXPECT_EQ(lines[3], "7,7,7,7,7,");
    EXPECT_EQ(lines[4], "* ");
    EXPECT_EQ(lines[5], "* tail");
    EXPECT_EQ(lines[6], "0,");
}

TEST_F(SimLog, FileHoldsHeaderThenEveryCharacterInRows) {
    TSimCommand command;
    ASSERT_TRUE(ParseUtcStart("2024-06-01T10:00Z", command.Options.StartUtc));
    command.Options.Seconds = 125;
    command.Options.JitterMs = 1.0;
    const std::string path = (dir_ / "run.mfs").string();
    TSimLogStats stats;
    std::string error;
    ASSERT_TRUE(WriteSimLog(command.Options, SimLogHeader(command), path, stats, error)) << error;
    EXPECT_FALSE(fs::exists(path + ".part"));

    const std::string text = ReadFile(path);
    EXPECT_EQ(stats.Bytes, text.size());
    const std::vector<std::string> lines = Lines(text);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "* Simulated MSF reception made by tempix-sim, not a real recording");
    EXPECT_EQ(lines[1], "* Start 2024-06-01T10:00:00Z, 125 seconds");
    std::vector<std::uint8_t> values;
    for (const std::string& line : lines) {
        if (line.rfind("* ", 0) == 0) {
            EXPECT_TRUE(values.empty()) << "text line after values: " << line;
            continue;
        }
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), ',') << line;
        unsigned inRow = 0;
        unsigned value = 0;
        unsigned digits = 0;
        for (const char ch : line) {
            if (ch == ',') {
                ASSERT_GT(digits, 0u) << line;
                ASSERT_LE(value, 255u) << line;
                values.push_back(static_cast<std::uint8_t>(value));
                value = digits = 0;
                ++inRow;
            } else {
                ASSERT_TRUE(ch >= '0' && ch <= '9') << line;
                ASSERT_FALSE(digits > 0 && value == 0) << "leading zero: " << line;
                value = value * 10 + static_cast<unsigned>(ch - '0');
                ++digits;
            }
        }
        EXPECT_LE(inRow, 20u);
    }
    std::vector<std::uint8_t> want;
    for (const TSimChar& c : RunChars(command.Options)) {
        want.push_back(c.Value);
    }
    EXPECT_EQ(values, want);
    EXPECT_EQ(stats.Values, want.size());
    EXPECT_EQ(want.size(), 125u);
}

TEST_F(SimLog, FailedWriteNamesTheFileAndLeavesTheOldOneAlone) {
    TSimOptions o;
    o.StartUtc = 1717236000; // 2024-06-01T10:00Z
    o.Seconds = 60;
    TSimLogStats stats;
    std::string error;
    const std::string missing = (dir_ / "no-such-dir" / "run.mfs").string();
    EXPECT_FALSE(WriteSimLog(o, {}, missing, stats, error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;

    // A path that is a directory: the part file is written, the rename fails.
    const fs::path target = dir_ / "taken";
    fs::create_directories(target / "inside");
    error.clear();
    EXPECT_FALSE(WriteSimLog(o, {}, target.string(), stats, error));
    EXPECT_NE(error.find("taken"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    EXPECT_FALSE(fs::exists(target.string() + ".part"));
}

struct NoiseCase {
    const char* Name;
    double Lose, Wrong, Extra;
    std::size_t MinCount, MaxCount;
    std::size_t MinChanged, MaxChanged;
};

// One hour with a fixed seed: the character count and the number of values
// that differ from a clean run move the way each noise option says.
TEST(SimNoise, EachOptionDoesWhatItSays) {
    simtest::UseLondon();
    TSimOptions clean;
    clean.StartUtc = 1717236000;
    clean.Seconds = 3600;
    const std::vector<TSimChar> base = RunChars(clean);
    ASSERT_EQ(base.size(), 3600u);
    const NoiseCase cases[] = {
        {"none", 0, 0, 0, 3600, 3600, 0, 0},
        {"lose 10%", 0.1, 0, 0, 3100, 3400, 0, 3600},
        {"wrong 10%", 0, 0.1, 0, 3600, 3600, 250, 450},
        {"extra 10%", 0, 0, 0.1, 3800, 4100, 0, 3600},
    };
    for (const NoiseCase& c : cases) {
        TSimOptions o = clean;
        o.Seed = 42;
        o.Lose = c.Lose;
        o.Wrong = c.Wrong;
        o.Extra = c.Extra;
        const std::vector<TSimChar> got = RunChars(o);
        EXPECT_GE(got.size(), c.MinCount) << c.Name;
        EXPECT_LE(got.size(), c.MaxCount) << c.Name;
        if (got.size() == base.size()) {
            std::size_t changed = 0;
            for (std::size_t i = 0; i < got.size(); ++i) {
                changed += got[i].Value != base[i].Value ? 1 : 0;
            }
            EXPECT_GE(changed, c.MinChanged) << c.Name;
            EXPECT_LE(changed, c.MaxChanged) << c.Name;
        }
        for (std::size_t i = 1; i < got.size(); ++i) {
            EXPECT_LE(got[i - 1].AtMs, got[i].AtMs + 1e-9) << c.Name << " out of order at " << i;
        }
    }
}

TEST(SimNoise, SameSeedSameRunOtherSeedOtherJitter) {
    simtest::UseLondon();
    TSimOptions o;
    o.StartUtc = 1717236000;
    o.Seconds = 600;
    o.JitterMs = 5.0;
    o.Seed = 1;
    const std::vector<TSimChar> a = RunChars(o);
    const std::vector<TSimChar> b = RunChars(o);
    o.Seed = 2;
    const std::vector<TSimChar> c = RunChars(o);
    ASSERT_EQ(a.size(), b.size());
    bool same = true;
    bool differs = a.size() != c.size();
    for (std::size_t i = 0; i < a.size(); ++i) {
        same = same && a[i].Value == b[i].Value && a[i].AtMs == b[i].AtMs;
        differs = differs || (i < c.size() && a[i].AtMs != c[i].AtMs);
    }
    EXPECT_TRUE(same);
    EXPECT_TRUE(differs);
}

} // namespace
} // namespace tempix
