// The simulator live on a pseudo-terminal, tempixd reading it as COM1.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/JsonLine.h"
#include "support/LiveSim.h"
#include "support/TempDir.h"

namespace {

using tempix::test::ChildProcess;
using tempix::test::Field;
using tempix::test::Lines;
using tempix::test::TempDir;

// A program with its standard output and error in files named after it,
// its runtime folder being the test's own.
ChildProcess Start(const std::vector<std::string>& argv, const TempDir& dir, const std::string& name) {
    return ChildProcess(argv, {"XDG_RUNTIME_DIR=" + dir.Path()}, dir / (name + ".out"),
                        dir / (name + ".err"));
}

std::time_t ParseIsoUtc(const std::string& text) {
    std::tm tm{};
    strptime(text.c_str(), "%Y-%m-%dT%H:%M", &tm);
    return timegm(&tm);
}

// Runs the simulator live for four minutes from now and tempixd on its
// terminal through the real serial backend, COM1 being mapped to the
// terminal in a settings file of the test's own.
TEST(LivePort, ClockIsSetFromTheSignalOnARealDeviceNode) {
    const TempDir dir("tempix-live");

    // Start by second 44 of a minute: the driver, started just after the
    // simulator, then has 15 s or more to open the port before the first
    // marker. On a busy machine a marker sent before it listens waits in the
    // terminal's queue, is stamped with the first poll's tick, and the next
    // minute's interval fails, however well the driver does its work.
    for (int i = 0; i < 200; ++i) {
        const std::time_t now = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&now, &utc);
        if (utc.tm_sec < 45) {
            break;
        }
        ::poll(nullptr, 0, 100);
    }
    ChildProcess sim =
        Start({SIM_PATH, "--start", "now", "--minutes", "4", "--pty", "--jitter-ms", "3", "--seed", "11"},
              dir, "sim");
    const std::string slave = tempix::test::SimPtyPath(sim);
    ASSERT_FALSE(slave.empty()) << sim.Err();

    const std::string registry = dir / "registry.reg";
    tempix::test::WriteCom1Registry(registry, slave);

    ChildProcess driver = Start(
        {TEMPIXD_PATH, "-NoReg", "-PSet,1,28,", "--dry-run", "--json", "--verbose", "--registry", registry},
        dir, "tempixd");

    // Each JSON line is stamped with the real time at which it was read.
    struct Seen {
        std::string Line;
        std::time_t At;
    };
    std::vector<Seen> seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(6);
    while (sim.Poll() < 0 && std::chrono::steady_clock::now() < deadline) {
        const std::vector<std::string> lines = Lines(driver.Out());
        for (std::size_t i = seen.size(); i < lines.size(); ++i) {
            seen.push_back({lines[i], std::time(nullptr)});
        }
        ::poll(nullptr, 0, 100);
        ASSERT_LT(driver.Poll(), 0) << driver.Err();
    }
    ASSERT_EQ(sim.Poll(), 0) << sim.Err();
    // The simulator has closed its terminal: like a receiver pulled out,
    // which the driver says once and survives.
    const std::string gone = "COM1 (" + slave + "): the device is gone";
    for (int i = 0; i < 500 && driver.Err().find(gone) == std::string::npos; ++i) {
        ::poll(nullptr, 0, 20);
    }
    ::poll(nullptr, 0, 1000);
    ASSERT_LT(driver.Poll(), 0) << driver.Err();
    driver.Signal(SIGTERM);
    while (driver.Poll() < 0) {
        ::poll(nullptr, 0, 20);
    }
    EXPECT_EQ(driver.Poll(), 0);
    const std::vector<std::string> lines = Lines(driver.Out());
    for (std::size_t i = seen.size(); i < lines.size(); ++i) {
        seen.push_back({lines[i], std::time(nullptr)});
    }
    ASSERT_GE(seen.size(), 3U) << driver.Err();

    // Every minute after the first (begun before the driver listened) is
    // perfect: no byte dropped, no marker missed.
    int firstSet = 0;
    for (std::size_t i = 1; i < seen.size(); ++i) {
        const std::string& line = seen[i].Line;
        EXPECT_EQ(Field(line, "FullMinute"), "true") << line;
        EXPECT_EQ(Field(line, "TimingOk"), "true") << line;
        EXPECT_EQ(Field(line, "Quality"), "43") << line;
        if (Field(line, "Clock")) {
            EXPECT_EQ(Field(line, "Clock"), "set") << line;
            // The true time: the minute that began at this marker, seen
            // within a few seconds of its start.
            const std::time_t utc = ParseIsoUtc(*Field(line, "UtcTime"));
            EXPECT_GE(seen[i].At, utc) << line;
            EXPECT_LE(seen[i].At, utc + 5) << line;
            if (firstSet == 0) {
                firstSet = static_cast<int>(i) + 1;
            }
        }
    }
    // The first perfect minute is closed by marker 2, the second by marker 3.
    EXPECT_EQ(firstSet, 3);

    // The signal timing level is at its maximum once the clock is set.
    const std::vector<std::string> status = Lines(driver.Err());
    int levels = 0;
    for (const std::string& s : status) {
        const std::size_t at = s.find("signal timing level ");
        const std::size_t marker = s.find("marker ");
        if (at != std::string::npos && marker != std::string::npos && std::stoi(s.substr(marker + 7)) >= 3) {
            EXPECT_EQ(s.substr(at + 20), "30") << s;
            ++levels;
        }
    }
    EXPECT_GE(levels, 1);
    int goneLines = 0;
    for (const std::string& s : status) {
        goneLines += s.find(gone) != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(goneLines, 1) << driver.Err();
}

} // namespace
