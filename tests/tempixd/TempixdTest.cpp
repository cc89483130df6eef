// tempixd as a whole: recordings from the simulator replayed to a set clock.
#include <gtest/gtest.h>

#include <regex>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileRegistry.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/JsonLine.h"
#include "support/TempDir.h"
#include "tempix/settings/OptChange.h"
#include "tempix/settings/Reg.h"
#include "tempix/view/ShowImag.h"

namespace {

const std::string LondonRecording = std::string(TEMPIX_SOURCE_DIR) + "/tests/data/msf-2015-08-04-london.mfs";

using tempix::test::ChildProcess;
using tempix::test::ChildResult;
using tempix::test::Field;
using tempix::test::Lines;
using tempix::test::ReadFile;

// The folder of one test's runs. Its lock and settings live there too, so
// that tests can run side by side.
class RunDir : public tempix::test::TempDir {
  public:
    RunDir() : TempDir("tempixd-test") {
        // Every port names a device that is not there, so that no run
        // touches the serial ports of the machine the tests run on, nor
        // meets another test holding them.
        std::ofstream reg(File("registry.reg"), std::ios::binary);
        reg << "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn\\Tempix\\Ports]\r\n";
        for (int n = 1; n <= 20; ++n) {
            reg << "\"COM" << n << "\"=\"" << Path() << "/no-port-" << n << "\"\r\n";
        }
    }

    // Starts a program with its output going to files of its own here, or
    // its standard output to the file given, and its instance lock in this
    // folder unless another one is given.
    ChildProcess Start(const std::vector<std::string>& argv, const std::string& runtimeDir = "",
                       const std::string& out = "") {
        const std::string run = std::to_string(runs_++);
        return ChildProcess(
            argv,
            std::vector<std::string>{"XDG_RUNTIME_DIR=" + (runtimeDir.empty() ? Path() : runtimeDir),
                                     "TEMPIX_REGISTRY=" + File("registry.reg")},
            out.empty() ? File("out-" + run + ".txt") : out, File("err-" + run + ".txt"));
    }

  private:
    int runs_ = 0;
};

ChildResult RunProgram(RunDir& dir, const std::vector<std::string>& argv) {
    return dir.Start(argv).Wait();
}

// "YYYY-MM-DDTHH:MM" of a UTC instant, and of UK civil time.
std::string IsoMinute(std::time_t t, bool uk) {
    static const bool londonZone = [] {
        setenv("TZ", "Europe/London", 1);
        tzset();
        return true;
    }();
    (void)londonZone;
    std::tm tm{};
    if (uk) {
        localtime_r(&t, &tm); // the tests run with TZ=Europe/London
    } else {
        gmtime_r(&t, &tm);
    }
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M", &tm);
    return buf;
}

std::time_t Epoch(int y, int mo, int d, int h, int mi) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    return timegm(&tm);
}

std::string Simulate(RunDir& dir, const std::string& name, const std::string& start, int minutes,
                     const std::vector<std::string>& extra = {}) {
    const std::string path = dir / name;
    std::vector<std::string> argv = {SIM_PATH, "--start", start, "--minutes", std::to_string(minutes),
                                     "--out",  path};
    argv.insert(argv.end(), extra.begin(), extra.end());
    const ChildResult r = RunProgram(dir, argv);
    EXPECT_EQ(r.Status, 0) << r.Err;
    return path;
}

ChildResult Replay(RunDir& dir, const std::string& file, const std::string& startTime,
                   const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv = {TEMPIXD_PATH, "-NoReg",    "--replay",     file,      "--speed",
                                     "max",        "--dry-run", "--start-time", startTime, "--json"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return RunProgram(dir, argv);
}

// Every minute that a clean recording's replay reports, checked against
// the true time: the clock is set from the second consecutive perfect
// minute on, and only ever to the true UTC time. The recording runs
// through the last hour of summer time (the change warning) into the
// repeated hour after the change to winter time.
TEST(TempixdReplay, CleanRecordingSetsTheClockAtTheSecondPerfectMinute) {
    RunDir dir;
    const std::time_t start = Epoch(2024, 10, 27, 0, 20);
    const std::time_t change = Epoch(2024, 10, 27, 1, 0);
    const std::string file = Simulate(dir, "clean.mfs", "2024-10-27T00:20Z", 70, {"--seed", "7"});
    const ChildResult r = Replay(dir, file, "2024-10-27T01:00Z");
    ASSERT_EQ(r.Status, 0) << r.Err;
    const std::vector<std::string> lines = Lines(r.Out);
    ASSERT_EQ(lines.size(), 70U);
    int sets = 0;
    int firstSet = 0;
    for (const std::string& line : lines) {
        const int n = std::stoi(*Field(line, "n"));
        // Marker n ends the minute begun at start + (n - 1) minutes and
        // opens the next: that is the minute the frame described.
        const std::time_t begun = start + 60 * (n - 1);
        if (n >= 2 && begun < change) {
            EXPECT_EQ(Field(line, "Quality"), "43") << line;
        }
        if (begun >= change) {
            // 01:00 to 01:59 GMT right after the change carries no warning
            // and no summer flag, which the decoder counts as one error:
            // the repeated hour never sets the clock.
            EXPECT_EQ(Field(line, "Quality"), "42") << line;
        }
        if (Field(line, "Quality") == "43") {
            EXPECT_EQ(Field(line, "UtcTime"), IsoMinute(begun, false)) << line;
            EXPECT_EQ(Field(line, "LocalTime"), IsoMinute(begun, true)) << line;
            EXPECT_EQ(Field(line, "Summer"), "true") << line;
        }
        if (Field(line, "Clock")) {
            EXPECT_EQ(Field(line, "Clock"), "set") << line;
            EXPECT_EQ(Field(line, "Follows"), "true") << line;
            EXPECT_EQ(Field(line, "UtcTime"), IsoMinute(begun, false)) << line;
            if (sets++ == 0) {
                firstSet = n;
            }
        }
    }
    // Markers 2 and 3 close the first two perfect minutes.
    EXPECT_EQ(firstSet, 3);
    EXPECT_EQ(sets, 38); // the minutes begun 00:22 to 00:59 UTC
}

TEST(TempixdReplay, RefusedAndFailedSettingsLeaveTheDriverRunning) {
    RunDir dir;
    const std::string file = Simulate(dir, "hour.mfs", "2024-06-01T10:00Z", 8, {"--seed", "3"});
    struct Case {
        std::string startTime;
        std::vector<std::string> extra;
        std::string clock;
    };
    const Case cases[] = {
        // The first setting comes with marker 3, 124.2 s of virtual time
        // after the start, for the minute 10:02.
        {"2024-06-01T11:59:56Z", {}, "set"},     // the clock shows 12:02: 120 minutes off
        {"2024-06-01T12:00:56Z", {}, "refused"}, // 12:03: 121 minutes off
        {"2024-06-01T10:30Z", {"--refuse-set"}, "failed"},
    };
    for (const Case& c : cases) {
        const ChildResult r = Replay(dir, file, c.startTime, c.extra);
        ASSERT_EQ(r.Status, 0) << r.Err;
        std::vector<std::string> clocks;
        for (const std::string& line : Lines(r.Out)) {
            if (auto clock = Field(line, "Clock")) {
                clocks.push_back(*clock);
            }
        }
        ASSERT_FALSE(clocks.empty()) << c.startTime;
        EXPECT_EQ(clocks.front(), c.clock) << c.startTime;
        // The driver went on to the end: every later minute tried again.
        EXPECT_EQ(clocks.size(), 6U) << c.startTime;
    }
}

TEST(TempixdReplay, ReadableOutputHasTheMinuteReportAndTheSetting) {
    RunDir dir;
    const std::string file = Simulate(dir, "short.mfs", "2024-06-01T10:00Z", 4, {"--seed", "5"});
    const ChildResult r = RunProgram(dir, {TEMPIXD_PATH, "-NoReg", "--replay", file, "--speed", "max",
                                           "--dry-run", "--start-time", "2024-06-01T10:00Z"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("Minute 2: Startbit found !  Received 1 correct Minute. Looking for the next one "
                         "Time of this minute is : 11:01, 01/06/2024GMT+1"),
              std::string::npos)
        << r.Out;
    EXPECT_NE(r.Out.find("Minute 3: Startbit found !  Two Times are following ! Received Time is11:02, "
                         "01/06/2024GMT+1"),
              std::string::npos)
        << r.Out;
    EXPECT_NE(r.Out.find("Clock set to 2024-06-01 10:02:00.150 UTC"), std::string::npos) << r.Out;
}

TEST(TempixdReplay, NoisyRealRecordingRunsToTheEndAndAcceptsOnlyItsOwnDate) {
    RunDir dir;
    const ChildResult r = Replay(dir, LondonRecording, "2015-08-04T12:00Z");
    ASSERT_EQ(r.Status, 0) << r.Err;
    const std::vector<std::string> lines = Lines(r.Out);
    // About seven hours: one report per marker found, false ones included.
    EXPECT_GT(lines.size(), 300U);
    int perfect = 0;
    for (const std::string& line : lines) {
        const bool decoded = Field(line, "Quality") == "43" && Field(line, "TimingOk") == "true";
        EXPECT_EQ(Field(line, "LocalTime").has_value(), decoded) << line;
        if (decoded) {
            ++perfect;
            EXPECT_EQ(Field(line, "LocalTime")->substr(0, 10), "2015-08-04") << line;
        }
        if (Field(line, "Clock") == "set") {
            EXPECT_EQ(Field(line, "UtcTime")->substr(0, 10), "2015-08-04") << line;
        }
    }
    EXPECT_GT(perfect, 0);
}

TEST(TempixdReplay, SameResultsOnScaledRealTimeAsOnVirtualTime) {
    RunDir dir;
    const std::string file = Simulate(dir, "four.mfs", "2024-06-01T10:00Z", 4, {"--seed", "9"});
    const ChildResult fast = Replay(dir, file, "2024-06-01T10:00Z");
    const ChildResult scaled = RunProgram(dir, {TEMPIXD_PATH, "-NoReg", "--replay", file, "--speed", "40",
                                                "--dry-run", "--start-time", "2024-06-01T10:00Z", "--json"});
    ASSERT_EQ(fast.Status, 0) << fast.Err;
    ASSERT_EQ(scaled.Status, 0) << scaled.Err;
    // Marker intervals may differ by a poll; what was decoded and set may not.
    auto strip = [](const std::string& out) {
        std::string s;
        for (const std::string& line : Lines(out)) {
            std::string l = line;
            const std::size_t at = l.find(",\"MarkerInterval\":");
            const std::size_t end = l.find(',', at + 1);
            l.erase(at, end - at);
            s += l + "\n";
        }
        return s;
    };
    EXPECT_EQ(strip(fast.Out), strip(scaled.Out));
}

// On virtual time the loop jumps over polls that would change nothing.
// Over a noisy year (lost, extra and wrong characters: minutes of other
// lengths, failed timing, a timing level that moves) the output, the timing
// level at every marker and the log are exactly those of running every
// poll.
TEST(TempixdReplay, JumpingOverIdlePollsChangesNothing) {
    RunDir dir;
    const std::string year =
        Simulate(dir, "year.mfs", "2024-01-01T00:00Z", 366 * 24 * 60,
                 {"--seed", "4", "--jitter-ms", "20", "--lose", "0.002", "--extra", "0.002"});
    const ChildResult jumped = Replay(dir, year, "2024-01-01T00:00Z", {"--verbose"});
    const ChildResult every = Replay(dir, year, "2024-01-01T00:00Z", {"--verbose", "--every-poll"});
    ASSERT_EQ(jumped.Status, 0);
    ASSERT_EQ(every.Status, 0);
    EXPECT_EQ(Lines(jumped.Out).size(), Lines(every.Out).size());
    EXPECT_TRUE(jumped.Out == every.Out);
    EXPECT_EQ(Lines(jumped.Err).size(), Lines(jumped.Out).size());
    EXPECT_TRUE(jumped.Err == every.Err);

    // A day with its log: every value and text line the same.
    const std::string day = Simulate(dir, "day.mfs", "2024-03-30T12:00Z", 24 * 60,
                                     {"--seed", "5", "--lose", "0.01", "--extra", "0.01", "--wrong", "0.01"});
    const ChildResult a =
        Replay(dir, day, "2024-03-30T12:00Z", {"--verbose", "-PSet,1,28,0," + (dir / "a.log") + ","});
    const ChildResult b = Replay(dir, day, "2024-03-30T12:00Z",
                                 {"--verbose", "--every-poll", "-PSet,1,28,0," + (dir / "b.log") + ","});
    ASSERT_EQ(a.Status, 0) << a.Err;
    ASSERT_EQ(b.Status, 0) << b.Err;
    EXPECT_EQ(a.Out, b.Out);
    EXPECT_EQ(a.Err, b.Err);
    const std::string logA = ReadFile(dir / "a.log");
    EXPECT_GT(logA.size(), 300000U);
    EXPECT_TRUE(logA == ReadFile(dir / "b.log"));
}

// Settings saved to the file by one program are what the next run of
// tempixd starts with: here the one-sync mode, which ends the replay at
// the first good setting, and a difference guard of 10 minutes.
TEST(TempixdSettings, StoredSettingsLoadAtStartUp) {
    RunDir dir;
    const std::string file = Simulate(dir, "eight.mfs", "2024-06-01T10:00Z", 8, {"--seed", "4"});
    tempix::TOptRec rec;
    tempix::SetDefaults(rec);
    rec.OneSync = true;
    rec.Diff = 10;
    tempix::TColorSet colors;
    tempix::InitColors(colors, tempix::RGBColour(240, 240, 240));
    tempix::FileRegistry store(dir / "registry.reg"); // where the run looks (TEMPIX_REGISTRY)
    ASSERT_TRUE(tempix::SaveSettings(store, rec, colors)) << store.LastError();

    struct Case {
        std::vector<std::string> args;
        std::string startTime;
        std::size_t lines;
        std::string firstClock;
    };
    const Case cases[] = {
        {{}, "2024-06-01T10:00Z", 3U, "set"},         // one-sync: closes after marker 3
        {{}, "2024-06-01T10:15Z", 8U, "refused"},     // 13 minutes off: over 10
        {{"-NoReg"}, "2024-06-01T10:15Z", 8U, "set"}, // defaults: 120 minutes allowed
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {TEMPIXD_PATH, "--replay",     file,        "--speed", "max",
                                         "--dry-run",  "--start-time", c.startTime, "--json"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ChildResult r = RunProgram(dir, argv);
        ASSERT_EQ(r.Status, 0) << r.Err;
        const std::vector<std::string> lines = Lines(r.Out);
        EXPECT_EQ(lines.size(), c.lines) << c.startTime << r.Out;
        ASSERT_GE(lines.size(), 3U);
        EXPECT_EQ(Field(lines[2], "Clock"), c.firstClock) << lines[2];
    }
}

// How many times the text stands in the output.
std::size_t Count(const std::string& out, const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) {
        ++n;
    }
    return n;
}

TEST(TempixdSettings, CheckValueThatDoesNotMatchIsSaidOnce) {
    RunDir dir;
    const std::string file = Simulate(dir, "three.mfs", "2024-06-01T10:00Z", 3, {"--seed", "4"});
    tempix::TOptRec rec;
    tempix::SetDefaults(rec);
    rec.Diff = 10;
    tempix::TColorSet colors;
    tempix::InitColors(colors, tempix::RGBColour(240, 240, 240));
    tempix::FileRegistry store(dir / "registry.reg");
    ASSERT_TRUE(tempix::SaveSettings(store, rec, colors)) << store.LastError();
    const std::vector<std::string> argv = {TEMPIXD_PATH, "--replay",  file,           "--speed",
                                           "max",        "--dry-run", "--start-time", "2024-06-01T10:00Z"};
    const std::string said = "tempixd: stored settings ignored: their check value does not match\n";

    ChildResult r = RunProgram(dir, argv);
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(Count(r.Err, said), 0U) << r.Err;

    std::string text = ReadFile(dir / "registry.reg");
    const std::string diff = "\"Diff\"=dword:0000000a";
    ASSERT_NE(text.find(diff), std::string::npos) << text;
    text.replace(text.find(diff), diff.size(), "\"Diff\"=dword:0000000b");
    std::ofstream(dir / "registry.reg", std::ios::binary | std::ios::trunc) << text;
    r = RunProgram(dir, argv);
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(Count(r.Err, said), 1U) << r.Err;
    EXPECT_EQ(Count(r.Err, "\n"), 1U) << r.Err;

    std::vector<std::string> noReg = argv;
    noReg.push_back("-NoReg");
    r = RunProgram(dir, noReg);
    EXPECT_EQ(Count(r.Err, said), 0U) << r.Err;
}

// Something that is no settings file in its place: said, and the defaults
// apply (no hang on a FIFO, no endless read of /dev/zero).
TEST(TempixdSettings, NoSettingsFileInItsPlaceIsSaidAndTheDefaultsApply) {
    RunDir dir;
    const std::string file = Simulate(dir, "three.mfs", "2024-06-01T10:00Z", 3, {"--seed", "4"});
    const std::string fifo = dir / "fifo.reg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    for (const std::string& registry : {std::string("/dev/zero"), fifo}) {
        const ChildResult r =
            RunProgram(dir, {TEMPIXD_PATH, "--registry", registry, "--replay", file, "--speed", "max",
                             "--dry-run", "--start-time", "2024-06-01T10:00Z", "--json"});
        ASSERT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(r.Err, "tempixd: cannot read " + registry + ": not a regular file but " +
                             (registry == fifo ? "a FIFO" : "a character device") + "; it is not read\n");
        EXPECT_EQ(Lines(r.Out).size(), 3U) << r.Out;
    }
}

TEST(TempixdErrors, ExitCodesAndMessages) {
    RunDir dir;
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string inErr;
    };
    const Case cases[] = {
        {{"--replay", dir / "missing.mfs", "--speed", "max", "--dry-run"}, 1, "No such file or directory"},
        {{"--replay", dir / "missing.mfs", "--speed", "max", "--dry-run"}, 1, "missing.mfs"},
        {{"--speed", "max", "--dry-run"}, 2, "--replay"},
        {{"--speed", "warp"}, 2, "--speed"},
        {{"--bogus"}, 2, "--bogus"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {TEMPIXD_PATH, "-NoReg"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ChildResult r = RunProgram(dir, argv);
        EXPECT_EQ(r.Status, c.status) << c.args[0];
        EXPECT_NE(r.Err.find(c.inErr), std::string::npos) << r.Err;
    }
    const ChildResult help = RunProgram(dir, {TEMPIXD_PATH, "--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("--replay FILE"), std::string::npos);
}

// Both programs name their version and their licence, the one the LICENSE
// file holds.
TEST(TempixdErrors, VersionSaysTheLicence) {
    RunDir dir;
    const std::string licence = "License GPL-3.0-or-later: GNU GPL version 3 or later";
    const std::pair<const char*, const char*> programs[] = {{TEMPIXD_PATH, "tempixd v1.0.1\n"},
                                                            {SIM_PATH, "tempix-sim v1.0.1\n"}};
    for (const auto& [path, first] : programs) {
        const ChildResult version = RunProgram(dir, {path, "--version"});
        EXPECT_EQ(version.Status, 0) << path;
        EXPECT_EQ(version.Out.rfind(first, 0), 0u) << version.Out;
        EXPECT_NE(version.Out.find("\n" + licence), std::string::npos) << version.Out;
        EXPECT_NE(version.Out.find("NO WARRANTY"), std::string::npos) << version.Out;
    }
    const std::string text = ReadFile(std::string(TEMPIX_SOURCE_DIR) + "/LICENSE");
    EXPECT_NE(text.find("GNU GENERAL PUBLIC LICENSE"), std::string::npos);
    EXPECT_NE(text.find("Version 3, 29 June 2007"), std::string::npos);
    EXPECT_NE(ReadFile(std::string(TEMPIX_SOURCE_DIR) + "/README.md").find(licence), std::string::npos);
}

TEST(TempixdErrors, ReFileWithoutATerminalIsACancelledChoice) {
    RunDir dir;
    const ChildResult r = RunProgram(dir, {TEMPIXD_PATH, "-NoReg", "-ReFile", "--dry-run"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "");
}

// Waits, without sleeping blindly, until the file holds the text.
bool WaitForText(const std::string& path, const std::string& text) {
    for (int i = 0; i < 500; ++i) {
        if (ReadFile(path).find(text) != std::string::npos) {
            return true;
        }
        ::poll(nullptr, 0, 20);
    }
    return false;
}

TEST(TempixdInstance, SecondInstanceLeavesAndTermClosesTheLogProperly) {
    RunDir dir;
    const std::string log = dir / "run.log";
    // Port 1 cannot be opened here, so the driver idles with its log open.
    ChildProcess first = dir.Start({TEMPIXD_PATH, "-NoReg", "-PSet,1,28,0," + log + ",", "--dry-run"});
    ASSERT_TRUE(WaitForText(log, "~~~ Settings !!! ~~~"));
    const ChildResult second = RunProgram(dir, {TEMPIXD_PATH, "-NoReg", "--dry-run"});
    EXPECT_EQ(second.Status, 255);
    EXPECT_EQ(second.Err, "Orvik Skyvane already running\n");
    first.Signal(SIGTERM);
    const ChildResult r = first.Wait();
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(ReadFile(log).find("* --- Programm has closed !---\r\n"), std::string::npos);
}

// A dry-run replay touches neither the port nor the real clock, so it
// runs while the driver does; any other second start still leaves.
TEST(TempixdInstance, DryRunReplayRunsBesideARunningDriver) {
    RunDir dir;
    const std::string file = Simulate(dir, "short.mfs", "2024-06-01T10:00Z", 4, {"--seed", "5"});
    const std::string log = dir / "run.log";
    ChildProcess first = dir.Start({TEMPIXD_PATH, "-NoReg", "-PSet,1,28,0," + log + ",", "--dry-run"});
    ASSERT_TRUE(WaitForText(log, "~~~ Settings !!! ~~~"));
    const ChildResult replay = Replay(dir, file, "2024-06-01T10:00Z");
    EXPECT_EQ(replay.Status, 0) << replay.Err;
    EXPECT_EQ(Lines(replay.Out).size(), 4U) << replay.Out;
    EXPECT_NE(replay.Out.find("\"Clock\":\"set\""), std::string::npos);
    // Replay on the real clock (no --dry-run) would set it: it takes the lock.
    const ChildResult real = RunProgram(dir, {TEMPIXD_PATH, "-NoReg", "--replay", file, "--speed", "max"});
    EXPECT_EQ(real.Status, 255);
    EXPECT_EQ(real.Err, "Orvik Skyvane already running\n");
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait().Status, 0);
}

// A lock that cannot be taken at all is said with its reason; it is not
// another instance running.
TEST(TempixdInstance, ALockThatCannotBeTakenIsSaidAsSuch) {
    RunDir dir;
    const ChildResult r = dir.Start({TEMPIXD_PATH, "-NoReg", "--dry-run"}, dir / "missing").Wait();
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find(dir / "missing/Tempix.lock"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("No such file or directory"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("already running"), std::string::npos) << r.Err;
}

// --replay works whatever the number of parameters before it; the driver's
// own are scanned up to the 255th.
TEST(TempixdReplay, ReplayWorksBehindManyParameters) {
    RunDir dir;
    const std::string file = Simulate(dir, "short.mfs", "2024-06-01T10:00Z", 3, {"--seed", "5"});
    for (const std::size_t filler : {254U, 300U}) {
        std::vector<std::string> argv = {TEMPIXD_PATH, "-NoReg"};
        argv.insert(argv.end(), filler, "x");
        for (const char* a : {"--replay", file.c_str(), "--speed", "max", "--dry-run", "--start-time",
                              "2024-06-01T10:00Z", "--json"}) {
            argv.emplace_back(a);
        }
        const ChildResult r = RunProgram(dir, argv);
        EXPECT_EQ(r.Status, 0) << filler << ": " << r.Err;
        EXPECT_EQ(Lines(r.Out).size(), 3U) << filler << ": " << r.Out;
    }
}

TEST(TempixdLog, FailingLogIsReportedOnceAndReplayGoesOn) {
    RunDir dir;
    const std::string file = Simulate(dir, "short.mfs", "2024-06-01T10:00Z", 4, {"--seed", "5"});
    const ChildResult r = Replay(dir, file, "2024-06-01T10:00Z", {"-PSet,1,28,0,/dev/full,"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_NE(r.Err.find("/dev/full"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("No space left on device"), std::string::npos) << r.Err;
    // Said once, and nothing else: a dry-run replay leaves port 1 alone.
    EXPECT_EQ(Lines(r.Err).size(), 1U) << r.Err;
    EXPECT_NE(r.Out.find("\"Clock\":\"set\""), std::string::npos);
}

// --- Hostile input and bad luck -------------------------------------------

const std::string ClosingBlock = "* --- Programm has closed !---\r\n* -------------------------------\r\n";

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A figure of /proc/<pid>/<file>: the number after the label, 0 if none.
long long ProcFigure(pid_t pid, const std::string& file, const std::string& label) {
    const std::string text = ReadFile("/proc/" + std::to_string(pid) + "/" + file);
    const std::size_t at = text.find(label);
    return at == std::string::npos ? 0 : std::atoll(text.c_str() + at + label.size());
}

// Waits for the end of a program that was told to close; one that does not
// end within a minute is a failure, not a hang. Its standard output is not
// read (it may be a device that never ends).
ChildResult WaitForEnd(ChildProcess& child) {
    for (int i = 0; i < 3000 && child.Poll() < 0; ++i) {
        ::poll(nullptr, 0, 20);
    }
    if (child.Poll() < 0) {
        ADD_FAILURE() << "the program did not close";
        child.Signal(SIGKILL);
    }
    while (child.Poll() < 0) {
        ::poll(nullptr, 0, 20);
    }
    return {child.Poll(), "", child.Err()};
}

// Whatever the driver waits for (an endless source, a FIFO without a writer
// in its open), a termination signal closes it the normal way, and its
// memory stays flat on a source without line ends.
TEST(TempixdHostile, TerminationSignalsCloseWhateverTheDriverWaitsFor) {
    RunDir dir;
    const std::string fifo = dir / "replay.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string replay;
        int signal;
    };
    const Case cases[] = {{"/dev/zero", SIGTERM}, {fifo, SIGINT}, {fifo, SIGHUP}, {fifo, SIGTERM}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replay + " " + std::to_string(c.signal));
        const std::string log =
            dir / ("run-" + std::to_string(c.signal) + c.replay.substr(c.replay.size() - 4) + ".log");
        ChildProcess child = dir.Start({TEMPIXD_PATH, "-NoReg", "-PSet,1,28,0," + log + ",", "--replay",
                                        c.replay, "--speed", "max", "--dry-run", "--json"});
        ASSERT_TRUE(WaitForText(log, "~~~ Settings !!! ~~~"));
        if (c.replay == "/dev/zero") {
            // Half a gigabyte of one endless line read, and still a few MiB.
            const pid_t pid = child.Pid();
            for (int i = 0; i < 3000 && ProcFigure(pid, "io", "rchar: ") < (512LL << 20); ++i) {
                ::poll(nullptr, 0, 20);
            }
            EXPECT_GE(ProcFigure(pid, "io", "rchar: "), 512LL << 20);
            EXPECT_LT(ProcFigure(pid, "status", "VmHWM:"), 64 * 1024) << "KiB";
        }
        child.Signal(c.signal);
        const ChildResult r = WaitForEnd(child);
        EXPECT_EQ(r.Status, 0) << r.Err;
        EXPECT_TRUE(EndsWith(ReadFile(log), ClosingBlock));
        if (c.replay == "/dev/zero") {
            EXPECT_NE(r.Err.find("replay file \"/dev/zero\": 1 line is no log format; the first is line 1: "
                                 "\"\\x00\\x00"),
                      std::string::npos)
                << r.Err;
        } else {
            EXPECT_EQ(r.Err.find("no log format"), std::string::npos) << r.Err;
        }
    }
}

// On virtual time the polls of a replay run back to back between two looks
// at the signals, up to a minute marker: a source that never gives one (a
// writer that goes on for ever) still ends the runs, and a termination
// signal closes the program.
TEST(TempixdHostile, ATerminationSignalClosesAFastReplayWithoutMarkers) {
    RunDir dir;
    const std::string fifo = dir / "endless.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ChildProcess writer = dir.Start({"/bin/sh", "-c", "exec yes 255, > '" + fifo + "'"});
    ChildProcess child =
        dir.Start({TEMPIXD_PATH, "-NoReg", "--replay", fifo, "--speed", "max", "--dry-run", "--json"});
    // A good many polls' worth read (16 MiB: over four million values).
    const pid_t pid = child.Pid();
    for (int i = 0; i < 3000 && ProcFigure(pid, "io", "rchar: ") < (16LL << 20); ++i) {
        ::poll(nullptr, 0, 20);
    }
    ASSERT_GE(ProcFigure(pid, "io", "rchar: "), 16LL << 20);
    child.Signal(SIGTERM);
    const ChildResult r = WaitForEnd(child);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err.find("no log format"), std::string::npos) << r.Err;
    writer.Signal(SIGKILL);
}

// The values of a log or a recording, in order, its text lines skipped.
std::vector<int> LoggedValues(const std::string& text) {
    std::vector<int> values;
    for (const std::string& line : Lines(text)) {
        if (line.empty() || line[0] == '*') {
            continue;
        }
        std::size_t at = 0;
        for (std::size_t comma = line.find(','); comma != std::string::npos; comma = line.find(',', at)) {
            values.push_back(std::atoi(line.c_str() + at));
            at = comma + 1;
        }
    }
    return values;
}

// A termination signal ends the driver within half a second whatever it is
// doing (a fast replay, every poll run, the second decoder, a wait for a
// FIFO's writer on virtual or scaled time) with the log's closing block, and
// the log holds only values the source gave, in order: never a byte made up
// for a read that gave way to the signal. The source is a FIFO that a
// writer fills with the recording again and again, so the replay is still
// running when the signal comes, however fast the machine is.
TEST(TempixdHostile, ATerminationSignalEndsEveryModeAtOnceAndMakesUpNoValue) {
    RunDir dir;
    const std::vector<int> recording = LoggedValues(ReadFile(LondonRecording));
    ASSERT_GT(recording.size(), 20000U);
    struct Case {
        std::string name;
        std::vector<std::string> args;
        bool writer; // an endless writer, or none at all
        int waitMs;  // how long to let it run
    };
    // On real and scaled time the first value falls due 4 s of the loop's
    // time after the start.
    const Case cases[] = {
        {"max", {"--speed", "max"}, true, 500},
        {"every-poll", {"--speed", "max", "--every-poll"}, true, 500},
        {"robust", {"--speed", "max", "--robust"}, true, 500},
        {"max-no-writer", {"--speed", "max"}, false, 200},
        {"scaled", {"--speed", "10"}, true, 1000},
        {"scaled-no-writer", {"--speed", "10"}, false, 1000},
        {"real-no-writer", {}, false, 4500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string fifo = dir / (c.name + ".fifo");
        const std::string log = dir / (c.name + ".log");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const std::string feed = "while cat '" + LondonRecording + "'; do :; done > '" + fifo + "'";
        ChildProcess writer = dir.Start({"/bin/sh", "-c", c.writer ? feed : "exit 0"});
        std::vector<std::string> argv = {
            TEMPIXD_PATH, "-NoReg", "-PSet,1,28,0," + log + ",", "--replay", fifo, "--dry-run", "--json"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ChildProcess child = dir.Start(argv);
        ASSERT_TRUE(WaitForText(log, "~~~ Settings !!! ~~~"));
        ::poll(nullptr, 0, c.waitMs);
        ASSERT_LT(child.Poll(), 0) << "ended before the signal: " << child.Err();
        timespec t0{};
        ::clock_gettime(CLOCK_MONOTONIC, &t0);
        child.Signal(SIGTERM);
        const ChildResult r = WaitForEnd(child);
        timespec t1{};
        ::clock_gettime(CLOCK_MONOTONIC, &t1);
        const double seconds =
            static_cast<double>(t1.tv_sec - t0.tv_sec) + static_cast<double>(t1.tv_nsec - t0.tv_nsec) / 1e9;
        EXPECT_LT(seconds, 0.5);
        EXPECT_EQ(r.Status, 0) << r.Err;
        const std::string written = ReadFile(log);
        EXPECT_TRUE(EndsWith(written, ClosingBlock));
        const std::vector<int> values = LoggedValues(written);
        std::size_t same = 0;
        while (same < values.size() && values[same] == recording[same % recording.size()]) {
            ++same;
        }
        EXPECT_EQ(same, values.size())
            << values.size() << " values logged, the first that the source did not give "
            << "is number " << same;
        if (!c.writer) {
            EXPECT_TRUE(values.empty());
        }
        writer.Signal(SIGKILL);
    }
}

TEST(TempixdHostile, ReplayFromAPipeGivesWhatTheFileGives) {
    RunDir dir;
    const std::string file = Simulate(dir, "pipe.mfs", "2024-06-01T10:00Z", 5, {"--seed", "2"});
    const ChildResult direct = Replay(dir, file, "2024-06-01T10:00Z");
    const ChildResult piped = RunProgram(
        dir,
        {"/bin/sh", "-c",
         "cat '" + file + "' | '" + TEMPIXD_PATH +
             "' -NoReg --replay /dev/stdin --speed max --dry-run --start-time 2024-06-01T10:00Z --json"});
    ASSERT_EQ(direct.Status, 0) << direct.Err;
    EXPECT_EQ(piped.Status, 0) << piped.Err;
    EXPECT_EQ(Lines(piped.Out).size(), 5U);
    EXPECT_EQ(piped.Out, direct.Out);
}

// Lines that are no log format are summed up once, at the end.
TEST(TempixdHostile, LinesThatAreNoLogFormatAreSaidOnceAtTheEnd) {
    RunDir dir;
    const std::string file = dir / "mixed.mfs";
    tempix::test::WriteFile(file, "* a log\r\n1,2,\r\nhello, world\r\n3,\r\n4;5,\r\n" +
                                      std::string(300, '#') + "\r\n");
    const ChildResult r = Replay(dir, file, "2024-06-01T10:00Z");
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "tempixd: replay file \"" + file +
                         "\": 3 lines are no log format; the first is line 3: \"hello, world\"\n");
}

// A log path that names the replay file or the settings file, by any name,
// leaves that file as it was; one that cannot be made says why. The run
// goes on without a log.
TEST(TempixdHostile, ALogThatWouldDestroyAFileOrCannotBeMadeIsRefusedAndSaid) {
    RunDir dir;
    const std::string file = Simulate(dir, "keep.mfs", "2024-06-01T10:00Z", 3, {"--seed", "6"});
    const std::string recording = ReadFile(file);
    const std::string settings = ReadFile(dir / "registry.reg");
    ASSERT_EQ(::link(file.c_str(), (dir / "hard.mfs").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "registry.reg").c_str(), (dir / "settings.lnk").c_str()), 0);
    const std::string fifo = dir / "log.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string log;
        std::string said;
    };
    const Case cases[] = {
        {file, "The log file \"" + file + "\" is the replay file \"" + file + "\""},
        {dir / "hard.mfs", "The log file \"" + dir / "hard.mfs" + "\" is the replay file \"" + file + "\""},
        {dir / "settings.lnk", "The log file \"" + dir / "settings.lnk" + "\" is the settings file \"" +
                                   dir / "registry.reg" + "\""},
        {dir / "no-dir/x.log",
         "The log file \"" + dir / "no-dir/x.log" + "\" could not be created: No such file or directory"},
        {fifo, "The log file \"" + fifo + "\" could not be created: No such device or address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        const ChildResult r = Replay(dir, file, "2024-06-01T10:00Z", {"-PSet,1,28,0," + c.log + ","});
        EXPECT_EQ(r.Status, 0) << r.Err;
        EXPECT_NE(r.Err.find("tempixd: " + c.said), std::string::npos) << r.Err;
        EXPECT_EQ(Lines(r.Out).size(), 3U);
        EXPECT_EQ(ReadFile(file), recording);
        EXPECT_EQ(ReadFile(dir / "registry.reg"), settings);
    }
}

// Output that cannot be written (a full disk, a reader that went away) is
// said once with the reason; the driver closes the normal way, exit 1.
TEST(TempixdHostile, FailingStandardOutputEndsTheRunWithStatusOne) {
    RunDir dir;
    const std::string file = Simulate(dir, "long.mfs", "2024-06-01T10:00Z", 600, {"--seed", "8"});
    const std::string log = dir / "full.log";
    ChildProcess full = dir.Start({TEMPIXD_PATH, "-NoReg", "-PSet,1,28,0," + log + ",", "--replay", file,
                                   "--speed", "max", "--dry-run", "--json"},
                                  "", "/dev/full");
    const ChildResult r = WaitForEnd(full);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err.find("cannot write to standard output"), r.Err.rfind("cannot write to standard output"));
    EXPECT_NE(r.Err.find("tempixd: cannot write to standard output: No space left on device\n"),
              std::string::npos)
        << r.Err;
    EXPECT_TRUE(EndsWith(ReadFile(log), ClosingBlock));

    for (const char* speed : {"max", "100000"}) {
        SCOPED_TRACE(speed);
        const std::string status = dir / "status";
        const ChildResult piped = RunProgram(
            dir, {"/bin/sh", "-c",
                  std::string("{ '") + TEMPIXD_PATH + "' -NoReg --replay '" + file + "' --speed " + speed +
                      " --dry-run --json; echo $? > '" + status + "'; } | head -c 1 > /dev/null"});
        EXPECT_EQ(ReadFile(status), "1\n");
        EXPECT_NE(piped.Err.find("tempixd: cannot write to standard output: Broken pipe\n"),
                  std::string::npos)
            << piped.Err;
    }
}

// A log on a full disk ends with its last whole entry, whatever byte the
// disk filled at (a file size limit stands in for the full disk).
TEST(TempixdHostile, AFullDiskLeavesTheLogEndingWithAWholeEntry) {
    RunDir dir;
    const std::string file = Simulate(dir, "fill.mfs", "2024-06-01T10:00Z", 10, {"--seed", "1"});
    for (rlim_t limit = 2001; limit <= 2004; ++limit) {
        SCOPED_TRACE(limit);
        const std::string log = dir / ("fill-" + std::to_string(limit) + ".log");
        rlimit old{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit limited = old;
        limited.rlim_cur = limit;
        void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN); // kept by the child
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        ChildProcess child = dir.Start({TEMPIXD_PATH, "-NoReg", "-PSet,1,28,0," + log + ",", "--replay", file,
                                        "--speed", "max", "--dry-run", "--json"});
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        const ChildResult r = child.Wait();
        EXPECT_EQ(r.Status, 0) << r.Err;
        EXPECT_NE(r.Err.find(log), std::string::npos) << r.Err;
        EXPECT_NE(r.Err.find("File too large"), std::string::npos) << r.Err;
        const std::string text = ReadFile(log);
        EXPECT_LE(text.size(), limit);
        EXPECT_GT(text.size(), limit - 100);
        EXPECT_TRUE(EndsWith(text, ",") || EndsWith(text, "\r\n")) << text.substr(text.size() - 10);
    }
}

// A log whose folder goes away is said once, and logging stops.
TEST(TempixdHostile, ALogWhoseFolderIsRemovedIsSaidAndSwitchedOff) {
    RunDir dir;
    const std::string file = Simulate(dir, "gone.mfs", "2024-06-01T10:00Z", 30, {"--seed", "3"});
    const std::string folder = dir / "logs";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string log = folder + "/run.log";
    ChildProcess child = dir.Start({TEMPIXD_PATH, "-NoReg", "-PSet,1,28,0," + log + ",", "--replay", file,
                                    "--speed", "1000", "--dry-run", "--json"});
    ASSERT_TRUE(WaitForText(log, "~~~ Settings !!! ~~~"));
    std::filesystem::remove_all(folder);
    bool said = false;
    for (int i = 0; i < 3000 && !said; ++i) {
        said = child.Err().find("it was removed") != std::string::npos;
        ::poll(nullptr, 0, 20);
    }
    EXPECT_TRUE(said) << child.Err();
    child.Signal(SIGTERM);
    const ChildResult r = WaitForEnd(child);
    EXPECT_EQ(r.Status, 0) << r.Err;
    const std::string message = "The log file \"" + log + "\" could not be written";
    EXPECT_NE(r.Err.find(message), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find(message), r.Err.rfind(message)) << r.Err; // once
    EXPECT_NE(r.Err.find("Logging is switched off"), std::string::npos) << r.Err;
}

} // namespace

// From the bytes alone no moment is sure enough for the robust labels to
// set the clock (a zero may stand in for the marker, and the bytes that
// would tell come after it): a replay under --robust sets it where the
// strict rule's perfect pair does, to the same time, each setting once.
TEST(TempixdReplay, RobustFromTheBytesAloneSetsTheClockAsTheStrictRule) {
    RunDir dir;
    const auto clockLines = [](const std::string& out) {
        std::vector<std::string> kept;
        for (const std::string& line : Lines(out)) {
            if (line.rfind("Clock ", 0) == 0) {
                kept.push_back(line);
            }
        }
        return kept;
    };
    for (const char* name : {"clean-2024-06-01", "noisy-2024-06-01"}) {
        SCOPED_TRACE(name);
        const std::string file = std::string(TEMPIX_SOURCE_DIR) + "/samples/" + name + ".mfs";
        std::vector<std::string> args = {TEMPIXD_PATH, "-NoReg",       "--replay",
                                         file,         "--speed",      "max",
                                         "--dry-run",  "--start-time", "2024-06-01T10:00Z"};
        const ChildResult plain = RunProgram(dir, args);
        args.emplace_back("--robust");
        const ChildResult robust = RunProgram(dir, args);
        ASSERT_EQ(plain.Status, 0) << plain.Err;
        ASSERT_EQ(robust.Status, 0) << robust.Err;
        const std::vector<std::string> strict = clockLines(plain.Out);
        EXPECT_GE(strict.size(), 10U);
        EXPECT_EQ(clockLines(robust.Out), strict);
    }
}

// --robust adds its labels and takes over the clock, and changes nothing
// else: with the robust fields and every clock outcome taken out, the
// strict decoder's lines are the same with and without it, in JSON and as text.
TEST(TempixdReplay, RobustLeavesTheStrictOutputsAsTheyAre) {
    RunDir dir;
    const std::regex robustFields(R"(,"RobustUtcTime":"[0-9T:-]+","RobustMargin":[0-9.]+)");
    const std::regex clockField(R"(,"Clock":"[a-z]+")");
    const auto strictJson = [&](const std::string& out) {
        return std::regex_replace(std::regex_replace(out, robustFields, ""), clockField, "");
    };
    const ChildResult plain = Replay(dir, LondonRecording, "2015-08-03T23:20Z");
    const ChildResult robust = Replay(dir, LondonRecording, "2015-08-03T23:20Z", {"--robust"});
    ASSERT_EQ(plain.Status, 0) << plain.Err;
    ASSERT_EQ(robust.Status, 0) << robust.Err;
    EXPECT_EQ(strictJson(plain.Out), strictJson(robust.Out));
    std::size_t labelled = 0;
    for (const std::string& line : Lines(robust.Out)) {
        const bool hasLabel = line.find("\"RobustUtcTime\"") != std::string::npos;
        // From the bytes alone no robust label sets the clock (no moment is
        // sure enough), and the strict rule, which sets it there, never
        // finds two perfect minutes in a row in this recording.
        EXPECT_EQ(line.find("\"Clock\""), std::string::npos) << line;
        labelled += hasLabel ? 1 : 0;
    }
    EXPECT_GE(labelled, 389U);

    const auto strictText = [](const std::string& out) {
        std::string kept;
        for (const std::string& line : Lines(out)) {
            if (line.rfind("Robust label: ", 0) != 0 && line.rfind("Clock ", 0) != 0) {
                kept += line + "\n";
            }
        }
        return kept;
    };
    const std::vector<std::string> textArgs = {TEMPIXD_PATH,    "-NoReg",       "--replay",
                                               LondonRecording, "--speed",      "max",
                                               "--dry-run",     "--start-time", "2015-08-03T23:20Z"};
    std::vector<std::string> robustArgs = textArgs;
    robustArgs.emplace_back("--robust");
    const ChildResult plainText = RunProgram(dir, textArgs);
    const ChildResult robustText = RunProgram(dir, robustArgs);
    EXPECT_EQ(strictText(plainText.Out), strictText(robustText.Out));
    for (const std::string& line : Lines(robustText.Out)) {
        EXPECT_NE(line.rfind("Clock ", 0), 0U) << line;
    }
    EXPECT_NE(robustText.Out.find("Robust label: 2015-08-04T05:12 UTC, margin "), std::string::npos);
}
