// tempix-sim's command line: every option read, every bad value named.
#include "sim/SimOptions.h"

#include <gtest/gtest.h>

namespace tempix {
namespace {

std::vector<std::string> Args(std::initializer_list<const char*> rest) {
    std::vector<std::string> a{"tempix-sim"};
    a.insert(a.end(), rest.begin(), rest.end());
    return a;
}

TEST(SimOptions, ReadsEveryOption) {
    TSimCommand c;
    std::string error;
    ASSERT_TRUE(ParseSimCommand(Args({"--start",     "2024-06-01T10:00:30Z",
                                      "--minutes",   "90",
                                      "--out",       "x.mfs",
                                      "--dut1",      "-0.3",
                                      "--bias-ms",   "-5.5",
                                      "--jitter-ms", "1.5",
                                      "--seed",      "77",
                                      "--lose",      "0.01",
                                      "--wrong",     "0.02",
                                      "--extra",     "0.03"}),
                                c, error))
        << error;
    EXPECT_EQ(c.Options.StartUtc, 1717236030);
    EXPECT_EQ(c.Options.Seconds, 5400);
    EXPECT_EQ(c.OutPath, "x.mfs");
    EXPECT_FALSE(c.Pty);
    EXPECT_EQ(c.Options.Dut1Tenths, -3);
    EXPECT_DOUBLE_EQ(c.Options.BiasMs, -5.5);
    EXPECT_DOUBLE_EQ(c.Options.JitterMs, 1.5);
    EXPECT_EQ(c.Options.Seed, 77u);
    EXPECT_DOUBLE_EQ(c.Options.Lose, 0.01);
    EXPECT_DOUBLE_EQ(c.Options.Wrong, 0.02);
    EXPECT_DOUBLE_EQ(c.Options.Extra, 0.03);

    ASSERT_TRUE(ParseSimCommand(Args({"--pty", "--start", "now", "--seconds", "5"}), c, error)) << error;
    EXPECT_TRUE(c.Pty);
    EXPECT_TRUE(c.StartNow);
    EXPECT_EQ(c.Options.Seconds, 5);
    EXPECT_EQ(c.Options.BiasMs, kDefaultBiasMs);

    ASSERT_TRUE(ParseSimCommand(Args({"--help"}), c, error));
    EXPECT_TRUE(c.Help);
    ASSERT_TRUE(ParseSimCommand(Args({"--version"}), c, error));
    EXPECT_TRUE(c.Version);
    EXPECT_FALSE(c.Help);
}

struct BadCase {
    std::vector<std::string> Args;
    const char* Names;
};

TEST(SimOptions, BadArgumentsAreNamed) {
    const std::vector<std::string> base = {"--minutes", "1", "--out", "x"};
    const auto with = [&](std::initializer_list<const char*> extra) {
        std::vector<std::string> a = Args(extra);
        a.insert(a.end(), base.begin(), base.end());
        return a;
    };
    const BadCase cases[] = {
        {Args({"--minutes", "1", "--out", "x"}), "--start is missing"},
        {Args({"--start", "now", "--out", "x"}), "--minutes is missing"},
        {Args({"--start", "now", "--minutes", "1"}), "--out FILE or --pty"},
        {Args({"--start", "now", "--minutes", "1", "--out", "x", "--pty"}), "exclude"},
        {with({"--start", "2024-06-01 10:00Z"}), "'2024-06-01 10:00Z'"},
        {with({"--start", "2024-06-01T10:00"}), "--start"},
        {with({"--start", "2023-02-29T10:00Z"}), "2023-02-29"},
        {with({"--start", "2024-06-01T24:00Z"}), "--start"},
        {with({"--start", "1998-12-31T23:00Z"}), "1999-2098"},
        {with({"--start", "2098-12-31T23:59Z"}), "1999-2098"},
        {with({"--start", "now", "--minutes", "0"}), "--minutes"},
        {with({"--start", "now", "--minutes", "1.5"}), "'1.5'"},
        {with({"--start", "now", "--dut1", "0.9"}), "--dut1"},
        {with({"--start", "now", "--dut1", "0.25"}), "--dut1"},
        {with({"--start", "now", "--jitter-ms", "-1"}), "--jitter-ms"},
        {with({"--start", "now", "--bias-ms", "abc"}), "--bias-ms"},
        {with({"--start", "now", "--lose", "1.5"}), "--lose"},
        {with({"--start", "now", "--wrong", "-0.1"}), "--wrong"},
        {with({"--start", "now", "--extra", "nan"}), "--extra"},
        {with({"--start", "now", "--seed", "-3"}), "--seed"},
        {with({"--start", "now", "--frobnicate", "1"}), "--frobnicate"},
        {with({"--start", "now", "--seed"}), "--seed needs a value"},
        {with({"--start", "now", "stray"}), "stray"},
    };
    for (const BadCase& c : cases) {
        TSimCommand command;
        std::string error;
        EXPECT_FALSE(ParseSimCommand(c.Args, command, error)) << c.Names;
        EXPECT_NE(error.find(c.Names), std::string::npos) << "error: " << error;
    }
}

TEST(SimOptions, UtcStartTexts) {
    const struct {
        const char* Text;
        bool Ok;
        std::int64_t Epoch;
    } cases[] = {
        {"2024-06-01T10:00Z", true, 1717236000}, {"2024-06-01T10:00:59Z", true, 1717236059},
        {"2024-02-29T00:00Z", true, 1709164800}, {"2000-01-01T00:00Z", true, 946684800},
        {"2024-06-01T10:60Z", false, 0},         {"2024-06-01T10:00:60Z", false, 0},
        {"2024-13-01T10:00Z", false, 0},         {"2024-06-31T10:00Z", false, 0},
        {"2024-06-01T10:00+", false, 0},         {"24-06-01T10:00Z", false, 0},
    };
    for (const auto& c : cases) {
        std::int64_t t = 0;
        EXPECT_EQ(ParseUtcStart(c.Text, t), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_EQ(t, c.Epoch) << c.Text;
            EXPECT_EQ(FormatUtc(t).substr(0, 16), std::string(c.Text).substr(0, 16));
        }
    }
}

} // namespace
} // namespace tempix
