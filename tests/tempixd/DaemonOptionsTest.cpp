// tempixd's own options and what it leaves for the driver's scan.
#include "tempixd/DaemonOptions.h"

#include <gtest/gtest.h>

namespace tempix {
namespace {

TEST(DaemonOptions, ParsesAndLeavesDriverParameters) {
    TDaemonOptions o;
    std::string error;
    ASSERT_TRUE(ParseDaemonOptions({"-NoReg", "--replay", "a.mfs", "--speed", "max", "--dry-run",
                                    "--start-time=2024-06-01T10:00Z", "--json", "-PSet,1,28,"},
                                   o, error))
        << error;
    EXPECT_TRUE(o.HaveReplay);
    EXPECT_EQ(o.ReplayFile, "a.mfs");
    EXPECT_TRUE(o.SpeedMax);
    EXPECT_TRUE(o.DryRun);
    EXPECT_TRUE(o.Json);
    EXPECT_FALSE(o.Robust);
    EXPECT_EQ(o.StartTimeMs, 1717236000000);
    // Neither the file name nor --replay is handed to the scan.
    EXPECT_EQ(o.DriverParams, (std::vector<std::string>{"-NoReg", "-PSet,1,28,"}));
}

TEST(DaemonOptions, TimeServiceOutputs) {
    TDaemonOptions o;
    std::string error;
    EXPECT_FALSE(o.TimeService());
    ASSERT_TRUE(ParseDaemonOptions({"--chrony-sock", "/run/chrony.tempix.sock", "--ntp-shm=2",
                                    "--receiver-delay", "12.5", "-PSet,1,28,"},
                                   o, error))
        << error;
    EXPECT_TRUE(o.TimeService());
    EXPECT_EQ(o.ChronySock, "/run/chrony.tempix.sock");
    EXPECT_EQ(o.NtpShmUnit, 2);
    EXPECT_DOUBLE_EQ(o.ReceiverDelayMs, 12.5);
    EXPECT_EQ(o.DriverParams, (std::vector<std::string>{"-PSet,1,28,"}));
}

TEST(DaemonOptions, RobustIsAnOptionOfItsOwn) {
    TDaemonOptions o;
    std::string error;
    ASSERT_TRUE(ParseDaemonOptions({"--robust", "--json"}, o, error)) << error;
    EXPECT_TRUE(o.Robust);
    EXPECT_TRUE(o.Json);
    EXPECT_TRUE(o.DriverParams.empty());
}

TEST(DaemonOptions, PreciseSetGoesWithTheReceiverDelay) {
    TDaemonOptions o;
    std::string error;
    ASSERT_TRUE(ParseDaemonOptions({"--precise-set", "--receiver-delay", "4.5"}, o, error)) << error;
    EXPECT_TRUE(o.PreciseSet);
    EXPECT_EQ(o.ReceiverDelayMs, 4.5);
    TDaemonOptions plain;
    ASSERT_TRUE(ParseDaemonOptions({}, plain, error)) << error;
    EXPECT_FALSE(plain.PreciseSet) << "the received minute plus 150 ms stays the default";
}

TEST(DaemonOptions, RejectsWhatIsWrongAndSaysWhat) {
    struct Case {
        std::vector<std::string> args;
        const char* wordInError;
    };
    const Case cases[] = {
        {{"--speed", "fast"}, "--speed"},
        {{"--speed", "0"}, "--speed"},
        {{"--speed", "1e-300"}, "--speed"},
        {{"--speed", "0.0009"}, "--speed"},
        {{"--speed", "nan"}, "--speed"},
        {{"--speed", "inf"}, "--speed"},
        {{"--speed", "-inf"}, "--speed"},
        {{"--speed", "1e7"}, "--speed"},
        {{"--speed"}, "needs a value"},
        {{"--replay"}, "needs a value"},
        {{"--dry-run", "--start-time", "2024-06-01 10:00"}, "--start-time"},
        {{"--start-time", "2024-06-01T10:00Z"}, "--dry-run"},
        {{"--refuse-set"}, "--dry-run"},
        {{"--frobnicate"}, "--frobnicate"},
        {{"--chrony-sock"}, "needs a value"},
        {{"--chrony-sock", ""}, "--chrony-sock"},
        {{"--chrony-sock", std::string(108, 'a')}, "107"},
        {{"--ntp-shm", "256"}, "--ntp-shm"},
        {{"--ntp-shm", "-1"}, "--ntp-shm"},
        {{"--ntp-shm", "two"}, "--ntp-shm"},
        {{"--receiver-delay", "5ms"}, "--receiver-delay"},
        {{"--receiver-delay", "2000"}, "--receiver-delay"},
        {{"--chrony-sock", "/run/x.sock", "--replay", "a.mfs"}, "live port"},
        {{"--ntp-shm", "2", "--replay", "a.mfs"}, "live port"},
        {{"--precise-set", "--replay", "a.mfs"}, "live port"},
    };
    for (const Case& c : cases) {
        TDaemonOptions o;
        std::string error;
        EXPECT_FALSE(ParseDaemonOptions(c.args, o, error)) << c.args[0];
        EXPECT_NE(error.find(c.wordInError), std::string::npos) << error;
    }
}

TEST(DaemonOptions, SpeedsAtTheEndsOfTheRangeAreTaken) {
    for (const char* speed : {"0.001", "1", "1000000"}) {
        TDaemonOptions o;
        std::string error;
        EXPECT_TRUE(ParseDaemonOptions({"--speed", speed}, o, error)) << speed << ": " << error;
        EXPECT_FALSE(o.SpeedMax);
    }
}

} // namespace
} // namespace tempix
