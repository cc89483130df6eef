// Tests of the system clock: calendar conversions, the simulated clock and the Linux backend.
#include "platform/SystemClock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "platform/TickClock.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "support/Times.h"

extern char** environ;

#ifndef TEMPIX_SETTIME_PROBE
#define TEMPIX_SETTIME_PROBE TEMPIX_BINARY_DIR "/tests/platform/preload/settime_probe"
#endif
#ifndef TEMPIX_FAKE_SETTIME_LIB
#define TEMPIX_FAKE_SETTIME_LIB TEMPIX_BINARY_DIR "/tests/platform/preload/libfake_settime.so"
#endif

namespace tempix {

// Readable failure messages for SYSTEMTIME comparisons.
static void PrintTo(const SYSTEMTIME& t, std::ostream* os) {
    *os << t.Year << '-' << t.Month << '-' << t.Day << ' ' << t.Hour << ':' << t.Minute << ':' << t.Second
        << '.' << t.Milliseconds << " dow " << t.DayOfWeek;
}

namespace {

using test::MakeTime;

std::int64_t RealtimeMs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

// Pins TZ for the test and puts back what was there before.
class ScopedTz {
  public:
    explicit ScopedTz(const char* tz) {
        const char* old = std::getenv("TZ");
        hadOld_ = old != nullptr;
        if (hadOld_) {
            old_ = old;
        }
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~ScopedTz() {
        if (hadOld_) {
            ::setenv("TZ", old_.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

  private:
    bool hadOld_ = false;
    std::string old_;
};

// ---------------------------------------------------------------------------
// Calendar conversions

struct ConversionCase {
    const char* Name;
    SYSTEMTIME Utc; // with its day of week
    std::int64_t EpochMs;
};

const ConversionCase kConversions[] = {
    {"Epoch", MakeTime(1970, 1, 1, 0, 0, 0, 0, 4), 0},
    {"LastMsBeforeEpoch", MakeTime(1969, 12, 31, 23, 59, 59, 999, 3), -1},
    {"LeapDay2000", MakeTime(2000, 2, 29, 12, 0, 0, 0, 2), 951'825'600'000},
    {"AfterLeapDay2000", MakeTime(2000, 3, 1, 0, 0, 0, 0, 3), 951'868'800'000},
    {"End of Feb 1900 (no leap year)", MakeTime(1900, 2, 28, 23, 59, 59, 0, 3), -2'203'891'201'000},
    {"Mar 1900", MakeTime(1900, 3, 1, 0, 0, 0, 0, 4), -2'203'891'200'000},
    {"Feb 28 2100 (no leap year)", MakeTime(2100, 2, 28, 12, 30, 0, 0, 0), 4'107'501'000'000},
    {"Mar 1 2100", MakeTime(2100, 3, 1, 0, 0, 0, 0, 1), 4'107'542'400'000},
    {"LeapDay2024LastMs", MakeTime(2024, 2, 29, 23, 59, 59, 999, 4), 1'709'251'199'999},
    {"Past 32-bit seconds", MakeTime(2038, 1, 19, 3, 14, 8, 0, 2), 2'147'483'648'000},
    {"Windows epoch", MakeTime(1601, 1, 1, 0, 0, 0, 0, 1), -11'644'473'600'000},
    {"LeapDay2400", MakeTime(2400, 2, 29, 6, 7, 8, 9, 2), 13'574'585'228'009},
    {"Year 9999 end", MakeTime(9999, 12, 31, 23, 59, 59, 999, 5), 253'402'300'799'999},
    {"Received minute", MakeTime(2026, 12, 22, 5, 33, 51, 150, 2), 1'797'917'631'150},
    {"Year 1", MakeTime(1, 1, 1, 0, 0, 0, 0, 1), -62'135'596'800'000},
};

TEST(SystemClockConversion, UtcToEpochMsTable) {
    for (const auto& c : kConversions) {
        EXPECT_EQ(UtcToEpochMs(c.Utc), c.EpochMs) << c.Name;
    }
}

TEST(SystemClockConversion, EpochMsToUtcTableWithDayOfWeek) {
    for (const auto& c : kConversions) {
        EXPECT_EQ(EpochMsToUtc(c.EpochMs), c.Utc) << c.Name;
    }
}

TEST(SystemClockConversion, UtcToEpochMsIgnoresDayOfWeek) {
    SYSTEMTIME t = MakeTime(2026, 12, 22, 5, 33, 51, 150, 6);
    EXPECT_EQ(UtcToEpochMs(t), 1'797'917'631'150);
}

// Every day from 1600 to 2400: the conversion round-trips, the weekday steps
// by one, and each year has 366 days exactly when the Gregorian rule says so.
TEST(SystemClockConversion, EveryDayOfEightCenturies) {
    const std::int64_t dayMs = 86'400'000;
    const std::int64_t first = UtcToEpochMs(MakeTime(1600, 1, 1, 0, 0, 0, 0));
    const std::int64_t last = UtcToEpochMs(MakeTime(2400, 12, 31, 0, 0, 0, 0));
    SYSTEMTIME previous = EpochMsToUtc(first - dayMs);
    EXPECT_EQ(previous, MakeTime(1599, 12, 31, 0, 0, 0, 0, 5));
    int daysInYear = 0;
    int failures = 0;
    for (std::int64_t ms = first; ms <= last && failures < 5; ms += dayMs) {
        // An odd time of day checks the split into hours, minutes and ms too.
        const std::int64_t at = ms + 45'296'789; // 12:34:56.789
        const SYSTEMTIME t = EpochMsToUtc(at);
        bool ok = UtcToEpochMs(t) == at && t.Hour == 12 && t.Minute == 34 && t.Second == 56 &&
                  t.Milliseconds == 789 && t.DayOfWeek == (previous.DayOfWeek + 1) % 7;
        if (t.Year != previous.Year) {
            const int y = previous.Year;
            const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
            ok = ok && (y == 1599 || daysInYear == (leap ? 366 : 365)) && t.Month == 1 && t.Day == 1;
            daysInYear = 0;
        }
        ++daysInYear;
        if (!ok) {
            ++failures;
            ADD_FAILURE() << "day after " << ::testing::PrintToString(previous) << " is "
                          << ::testing::PrintToString(t);
        }
        previous = t;
    }
    EXPECT_EQ(previous, MakeTime(2400, 12, 31, 12, 34, 56, 789, 0));
}

// ---------------------------------------------------------------------------
// Local time (the zone pinned to the UK)

struct LocalCase {
    const char* Name;
    std::int64_t EpochMs;
    SYSTEMTIME Local;
};

const LocalCase kLondon[] = {
    {"Last winter ms before spring change", 1'774'745'999'500, MakeTime(2026, 3, 29, 0, 59, 59, 500, 0)},
    {"Spring change", 1'774'746'000'000, MakeTime(2026, 3, 29, 2, 0, 0, 0, 0)},
    {"Last summer ms before autumn change", 1'792'889'999'999, MakeTime(2026, 10, 25, 1, 59, 59, 999, 0)},
    {"Autumn change", 1'792'890'000'000, MakeTime(2026, 10, 25, 1, 0, 0, 0, 0)},
    {"Summer evening is next day locally", 1'782'948'600'000, MakeTime(2026, 7, 2, 0, 30, 0, 0, 4)},
    {"Winter equals UTC", 1'798'759'800'000, MakeTime(2026, 12, 31, 23, 30, 0, 0, 4)},
    // 1968 to 1971 the UK kept GMT+1 all year; a negative instant rounds
    // down to its second.
    {"Before the epoch", -1, MakeTime(1970, 1, 1, 0, 59, 59, 999, 4)},
};

TEST(SystemClockLocal, EpochMsToLocalInLondon) {
    ScopedTz tz("Europe/London");
    for (const auto& c : kLondon) {
        EXPECT_EQ(EpochMsToLocal(c.EpochMs), c.Local) << c.Name;
    }
}

TEST(SystemClockLocal, FollowsAChangedZone) {
    const std::int64_t summer = 1'782'948'600'000; // 2026-07-01 23:30 UTC
    {
        ScopedTz tz("Europe/London");
        EXPECT_EQ(EpochMsToLocal(summer).Hour, 0);
    }
    {
        ScopedTz tz("UTC");
        EXPECT_EQ(EpochMsToLocal(summer).Hour, 23);
    }
}

TEST(SystemClockLocal, ZoneNameIsTheStandardNameAlsoInSummer) {
    ScopedTz tz("Europe/London");
    ManualTickClock ticks;
    SimulatedSystemClock summer(ticks, 1'782'948'600'000);
    EXPECT_EQ(summer.TimeZoneName(), "GMT");
    LinuxSystemClock real;
    EXPECT_EQ(real.TimeZoneName(), "GMT");
}

TEST(SystemClockLocal, ZoneNameIsCutTo32Characters) {
    ScopedTz tz("<ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijkl>-3");
    const std::string full = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijkl";
    ASSERT_STREQ(tzname[0], full.c_str()) << "the C library did not take the long zone name";
    LinuxSystemClock real;
    EXPECT_EQ(real.TimeZoneName(), full.substr(0, 32));
}

// ---------------------------------------------------------------------------
// Simulated clock

TEST(SimulatedSystemClock, FollowsTheTicksAcrossTheTickWrap) {
    ManualTickClock ticks(0xFFFF'F000u);
    const std::int64_t start = 1'797'917'631'150;
    SimulatedSystemClock clock(ticks, start);
    EXPECT_EQ(clock.NowMs(), start);
    ticks.Advance(0x2000); // wraps past 2^32
    EXPECT_EQ(clock.NowMs(), start + 0x2000);
    EXPECT_EQ(clock.GetSystemTime(), EpochMsToUtc(start + 0x2000));
}

TEST(SimulatedSystemClock, RunsLongerThanTheTickRange) {
    // 60 days of hourly readings: more than 2^32 ms in all.
    ManualTickClock ticks(123);
    const std::int64_t start = 1'797'917'631'150;
    SimulatedSystemClock clock(ticks, start);
    for (int hour = 0; hour < 60 * 24; ++hour) {
        ticks.Advance(3'600'000);
        clock.NowMs();
    }
    EXPECT_EQ(clock.NowMs(), start + std::int64_t{60} * 86'400'000);
}

TEST(SimulatedSystemClock, ATickClockSetBackMovesItBack) {
    ManualTickClock ticks(5000);
    SimulatedSystemClock clock(ticks, 1'000'000);
    ticks.Set(2000);
    EXPECT_EQ(clock.NowMs(), 997'000);
}

TEST(SimulatedSystemClock, SettingRebasesAndIsRecorded) {
    ManualTickClock ticks(77);
    SimulatedSystemClock clock(ticks, 0);
    ticks.Advance(500);
    const SYSTEMTIME received = MakeTime(2026, 12, 22, 5, 34, 0, 150, 2);
    ASSERT_TRUE(clock.SetSystemTime(received));
    EXPECT_EQ(clock.SetCount(), 1);
    EXPECT_EQ(clock.LastSet(), received);
    EXPECT_EQ(clock.GetSystemTime(), received);
    ticks.Advance(61'000);
    EXPECT_EQ(clock.GetSystemTime(), MakeTime(2026, 12, 22, 5, 35, 1, 150, 2));
}

TEST(SimulatedSystemClock, RefusingLeavesTheTimeButCountsTheAsk) {
    ManualTickClock ticks;
    SimulatedSystemClock clock(ticks, 1'000'000);
    const SYSTEMTIME first = MakeTime(2026, 1, 1, 0, 0, 0, 150, 4);
    ASSERT_TRUE(clock.SetSystemTime(first));
    clock.SetRefuse(true);
    EXPECT_FALSE(clock.SetSystemTime(MakeTime(2027, 1, 1, 0, 0, 0, 150)));
    EXPECT_EQ(clock.SetCount(), 2);
    EXPECT_EQ(clock.LastSet(), first);
    EXPECT_EQ(clock.GetSystemTime(), first);
    clock.SetRefuse(false);
    EXPECT_TRUE(clock.SetSystemTime(MakeTime(2027, 1, 1, 0, 0, 0, 150)));
    EXPECT_EQ(clock.GetSystemTime().Year, 2027);
}

TEST(SimulatedSystemClock, RefusesTimesThatDoNotExist) {
    const struct {
        const char* Name;
        SYSTEMTIME Time;
    } invalid[] = {
        {"month 0", MakeTime(2026, 0, 1, 0, 0, 0, 0)},
        {"month 13", MakeTime(2026, 13, 1, 0, 0, 0, 0)},
        {"day 0", MakeTime(2026, 1, 0, 0, 0, 0, 0)},
        {"Feb 29 in 2100", MakeTime(2100, 2, 29, 0, 0, 0, 0)},
        {"Feb 30 in 2000", MakeTime(2000, 2, 30, 0, 0, 0, 0)},
        {"Apr 31", MakeTime(2026, 4, 31, 0, 0, 0, 0)},
        {"hour 24", MakeTime(2026, 1, 1, 24, 0, 0, 0)},
        {"minute 60", MakeTime(2026, 1, 1, 0, 60, 0, 0)},
        {"second 60", MakeTime(2026, 1, 1, 0, 0, 60, 0)},
        {"ms 1000", MakeTime(2026, 1, 1, 0, 0, 0, 1000)},
    };
    ManualTickClock ticks;
    SimulatedSystemClock clock(ticks, 1'000'000);
    for (const auto& c : invalid) {
        EXPECT_FALSE(clock.SetSystemTime(c.Time)) << c.Name;
        EXPECT_EQ(clock.NowMs(), 1'000'000) << c.Name;
    }
    EXPECT_TRUE(clock.SetSystemTime(MakeTime(2000, 2, 29, 23, 59, 59, 999)));
}

TEST(SimulatedSystemClock, LocalTimeComesFromTheZone) {
    ScopedTz tz("Europe/London");
    ManualTickClock ticks;
    SimulatedSystemClock clock(ticks, 1'782'948'600'000); // 2026-07-01 23:30 UTC
    EXPECT_EQ(clock.GetLocalTime(), MakeTime(2026, 7, 2, 0, 30, 0, 0, 4));
}

// ---------------------------------------------------------------------------
// Linux backend: reading

// The reading lies between two readings of CLOCK_REALTIME taken around it.
TEST(LinuxSystemClock, ReadsTheRealtimeClock) {
    LinuxSystemClock clock;
    const std::int64_t before = RealtimeMs();
    const SYSTEMTIME utc = clock.GetSystemTime();
    const std::int64_t after = RealtimeMs();
    const std::int64_t got = UtcToEpochMs(utc);
    EXPECT_GE(got, before);
    EXPECT_LE(got, after);
    EXPECT_EQ(utc, EpochMsToUtc(got)); // day of week filled in
}

TEST(LinuxSystemClock, LocalTimeIsTheRealtimeClockInTheZone) {
    ScopedTz tz("Europe/London");
    LinuxSystemClock clock;
    const std::int64_t before = RealtimeMs();
    const SYSTEMTIME local = clock.GetLocalTime();
    const std::int64_t after = RealtimeMs();
    bool matched = false;
    for (std::int64_t ms = before; ms <= after && !matched; ++ms) {
        matched = EpochMsToLocal(ms) == local;
    }
    EXPECT_TRUE(matched) << ::testing::PrintToString(local);
}

// ---------------------------------------------------------------------------
// Linux backend: setting, through the probe program. The test process itself
// never calls SetSystemTime of the real clock: CI runs as root.

struct RunResult {
    bool Started = false;
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// Runs a program with the given environment, collecting its output; gives
// up (and kills it) after 20 s without output.
RunResult RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    RunResult result;
    int out[2];
    int err[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        return result;
    }
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);

    std::vector<std::string> argStore = args;
    std::vector<std::string> envStore = env;
    std::vector<char*> argv;
    for (auto& a : argStore) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : envStore) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (rc == 0) {
        result.Started = true;
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        std::string* sinks[2] = {&result.Out, &result.Err};
        int open = 2;
        while (open > 0) {
            const int ready = ::poll(fds, 2, 20'000);
            if (ready <= 0) {
                ::kill(pid, SIGKILL);
                break;
            }
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd >= 0 && fds[i].revents != 0) {
                    char buffer[512];
                    const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                    if (n > 0) {
                        sinks[i]->append(buffer, static_cast<std::size_t>(n));
                    } else {
                        fds[i].fd = -1;
                        --open;
                    }
                }
            }
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    ::close(out[0]);
    ::close(err[0]);
    return result;
}

// This process's environment without anything that would load or steer the
// fake clock_settime.
std::vector<std::string> CleanEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("LD_PRELOAD=", 0) == 0 || entry.rfind("TEMPIX_FAKE_SETTIME_", 0) == 0) {
            continue;
        }
        env.push_back(entry);
    }
    return env;
}

std::vector<std::string> FakeEnvironment(const std::string& log, int failErrno) {
    std::vector<std::string> env;
    std::string asan = "verify_asan_link_order=0";
    for (auto& entry : CleanEnvironment()) {
        if (entry.rfind("ASAN_OPTIONS=", 0) == 0) {
            asan = entry.substr(13) + ":" + asan;
        } else {
            env.push_back(entry);
        }
    }
    env.push_back("LD_PRELOAD=" TEMPIX_FAKE_SETTIME_LIB);
    // A sanitised probe would stop because its runtime is not loaded first.
    env.push_back("ASAN_OPTIONS=" + asan);
    env.push_back("TEMPIX_FAKE_SETTIME_LOG=" + log);
    if (failErrno != 0) {
        env.push_back("TEMPIX_FAKE_SETTIME_ERRNO=" + std::to_string(failErrno));
    }
    return env;
}

std::vector<std::string> ProbeArgs(const SYSTEMTIME& t) {
    return {TEMPIX_SETTIME_PROBE,          "fake",
            std::to_string(t.Year),        std::to_string(t.Month),
            std::to_string(t.Day),         std::to_string(t.Hour),
            std::to_string(t.Minute),      std::to_string(t.Second),
            std::to_string(t.Milliseconds)};
}

std::string Expected(int result, int error) {
    return "result=" + std::to_string(result) + " errno=" + std::to_string(error) + "\n";
}

class LinuxSystemClockSet : public ::testing::Test {
  protected:
    void SetUp() override {
        if (::access(TEMPIX_SETTIME_PROBE, X_OK) != 0 || ::access(TEMPIX_FAKE_SETTIME_LIB, R_OK) != 0) {
            GTEST_SKIP() << "probe or fake library not built: " TEMPIX_SETTIME_PROBE;
        }
    }

    // Runs the probe with the capability dropped, as nobody if that can
    // reach the probe, else as root without CAP_SYS_TIME. Skips when setpriv
    // cannot do it here.
    RunResult RunWithoutCapability(std::vector<std::string> probeArgs) {
        const std::vector<std::vector<std::string>> wrappers = {
            {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--inh-caps=-all",
             "--bounding-set=-sys_time"},
            {"setpriv", "--inh-caps=-all", "--bounding-set=-sys_time"},
        };
        std::string why;
        for (const auto& wrapper : wrappers) {
            std::vector<std::string> args = wrapper;
            args.insert(args.end(), probeArgs.begin(), probeArgs.end());
            RunResult r = RunProgram(args, CleanEnvironment());
            if (r.Started && r.Out.rfind("result=", 0) == 0) {
                return r;
            }
            // The probe's own guard refusing in "fake" mode is a result too.
            if (r.Started && probeArgs[1] == "fake" && r.ExitCode == 3) {
                return r;
            }
            why += wrapper[1] + ": exit " + std::to_string(r.ExitCode) + " " + r.Err + "; ";
        }
        skipReason_ = "cannot run the probe without CAP_SYS_TIME: " + why;
        return {};
    }

    test::TempDir dir_{"tempix-platform"};
    std::string skipReason_;
};

TEST_F(LinuxSystemClockSet, PassesTheTimeToClockSettime) {
    const SYSTEMTIME cases[] = {
        MakeTime(2026, 12, 22, 5, 34, 0, 150),
        MakeTime(2000, 2, 29, 23, 59, 59, 999),
        MakeTime(2100, 3, 1, 0, 0, 0, 0),
        MakeTime(2038, 1, 19, 3, 14, 8, 1),
    };
    int n = 0;
    for (const auto& t : cases) {
        const std::string log = dir_.File("settime" + std::to_string(n++) + ".log");
        const RunResult r = RunProgram(ProbeArgs(t), FakeEnvironment(log, 0));
        ASSERT_TRUE(r.Started);
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_EQ(r.Out, Expected(1, 0));
        const std::int64_t ms = UtcToEpochMs(t);
        std::ostringstream want;
        want << CLOCK_REALTIME << ' ' << ms / 1000 << ' ' << (ms % 1000) * 1'000'000 << '\n';
        EXPECT_EQ(test::ReadFile(log), want.str()) << ::testing::PrintToString(t);
    }
}

TEST_F(LinuxSystemClockSet, AFailedSettingIsFalse) {
    const std::string log = dir_.File("settime.log");
    const RunResult r =
        RunProgram(ProbeArgs(MakeTime(2026, 12, 22, 5, 34, 0, 150)), FakeEnvironment(log, EPERM));
    ASSERT_TRUE(r.Started);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, Expected(0, EPERM));
    EXPECT_FALSE(test::ReadFile(log).empty());
}

TEST_F(LinuxSystemClockSet, ATimeThatDoesNotExistIsNotPassedOn) {
    const std::string log = dir_.File("settime.log");
    const RunResult r = RunProgram(ProbeArgs(MakeTime(2100, 2, 29, 0, 0, 0, 0)), FakeEnvironment(log, 0));
    ASSERT_TRUE(r.Started);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, Expected(0, EINVAL));
    EXPECT_EQ(test::ReadFile(log), "");
}

TEST_F(LinuxSystemClockSet, RefusedWithoutTheRightToSetTheClock) {
    const RunResult r = RunWithoutCapability({TEMPIX_SETTIME_PROBE, "nocap"});
    if (!skipReason_.empty()) {
        GTEST_SKIP() << skipReason_;
    }
    EXPECT_EQ(r.Out, Expected(0, EPERM)) << r.Err;
}

// The probe's own guard: asked to use the fake while it is not loaded, it
// calls nothing. Run without the capability so that a broken guard could
// not move the clock either.
TEST_F(LinuxSystemClockSet, ProbeRefusesToRunWithoutTheFake) {
    const RunResult r = RunWithoutCapability(ProbeArgs(MakeTime(2026, 12, 22, 5, 34, 0, 150)));
    if (!skipReason_.empty()) {
        GTEST_SKIP() << skipReason_;
    }
    EXPECT_EQ(r.ExitCode, 3);
    EXPECT_EQ(r.Out, "");
}

} // namespace
} // namespace tempix
