// The tempix program: its options, the single-instance rule, and runs of the program itself.
#include "gui/App.h"
#include "host/GuiOptions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "GuiDriver.h"
#include "platform/FileRegistry.h"
#include "platform/InstanceLock.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "tempix/settings/OptChange.h"
#include "tempix/settings/Reg.h"

namespace tempix {
namespace {

using test::ChildProcess;
using test::TempDir;

TEST(GuiOptions, SharesTheDaemonsOptionsAndRefusesWhatNeedsAConsole) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
    };
    const Case cases[] = {
        {{"--replay", "x.mfs", "--dry-run", "--speed", "20"}, true},
        {{"--start-time", "2024-06-01T10:00Z", "--dry-run", "--refuse-set"}, true},
        {{"--registry", "r.reg", "-NoReg", "-PSet,1,28,"}, true},
        {{"--robust", "--replay", "x.mfs"}, true},
        {{"--speed", "max"}, false},
        {{"--every-poll"}, false}, // a choice of virtual time
        {{"--json"}, false},
        {{"--verbose"}, false},
        {{"--chrony-sock", "/run/chrony.tempix.sock"}, false}, // the window feeds no time service
        {{"--ntp-shm", "2"}, false},
        {{"--receiver-delay", "5"}, false},
        {{"--precise-set", "--receiver-delay", "5"}, true}, // the delay is taken off the setting
        {{"--precise-set", "--replay", "x.mfs"}, false},
        {{"--refuse-set"}, false}, // needs --dry-run, as in tempixd
        {{"--bogus"}, false},
    };
    for (const Case& c : cases) {
        THostOptions options;
        std::string error;
        EXPECT_EQ(ParseGuiOptions(c.args, options, error), c.ok) << c.args.front();
        EXPECT_EQ(error.empty(), c.ok) << c.args.front() << ": " << error;
    }
    THostOptions options;
    std::string error;
    ASSERT_TRUE(ParseGuiOptions({"--replay", "x.mfs", "--speed", "20", "-NoReg"}, options, error));
    EXPECT_EQ(options.Speed, 20.0);
    EXPECT_EQ(options.DriverParams, std::vector<std::string>{"-NoReg"});
    EXPECT_TRUE(options.HaveReplay);
    EXPECT_EQ(options.ReplayFile, "x.mfs");
    EXPECT_FALSE(options.Robust);
    THostOptions robust;
    ASSERT_TRUE(ParseGuiOptions({"--robust"}, robust, error)) << error;
    EXPECT_TRUE(robust.Robust);
}

TEST(GuiInstance, ASecondDriverShowsTheMessageAndGetsNoLock) {
    TempDir dir("tempix-gui-lock");
    InstanceLock first(dir.Path(), "Tempix");
    ASSERT_TRUE(first.Acquire());
    InstanceLock second(dir.Path(), "Tempix");
    test::RecordingMessages messages;
    // The result is an exit status: 255 when another driver holds the lock, 0 when the lock was
    // taken, and 1 when it cannot be taken at all, as the next test shows.
    EXPECT_EQ(TakeInstance(second, messages), 255);
    EXPECT_EQ(messages.Shown, std::vector<std::string>{"Orvik Clock Error: Orvik Skyvane already running"});
    first.Release();
    EXPECT_EQ(TakeInstance(second, messages), 0);
    // The count stays at 1 because the successful second try adds no message.
    EXPECT_EQ(messages.Shown.size(), 1U);
}

TEST(GuiInstance, ALockThatCannotBeTakenIsSaidWithItsFile) {
    InstanceLock lock("/nonexistent-tempix-folder", "Tempix");
    test::RecordingMessages messages;
    // The folder does not exist, so the failure cannot come from another holder, and the status
    // has to differ from 255.
    EXPECT_EQ(TakeInstance(lock, messages), 1);
    ASSERT_EQ(messages.Shown.size(), 1U);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the text begins with this prefix.
    EXPECT_EQ(messages.Shown[0].rfind("Orvik Clock Error: ", 0), 0U) << messages.Shown[0];
    EXPECT_NE(messages.Shown[0].find("/nonexistent-tempix-folder"), std::string::npos) << messages.Shown[0];
}

// The environment of a run without a display, where the messages go to
// the console; or with the given Qt platform.
std::vector<std::string> ConsoleEnv(const TempDir& dir, const std::string& platform = "") {
    return {"XDG_RUNTIME_DIR=" + dir.Path(), "TEMPIX_REGISTRY=" + dir.File("registry.reg"),
            "DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=" + platform};
}

// What each program says of options it refuses, cannot read or does not
// know: the whole message on standard error and exit status 2, before
// anything else runs (no lock, no display, no port). Where several things
// are wrong, a wrong value or unknown option comes first, then what a
// combination lacks, and only then what the window program leaves to
// tempixd.
TEST(ProgramOptions, EachProgramSaysExactlyWhatIsWrongWithItsCommandLine) {
    struct Case {
        const char* program;
        std::vector<std::string> args;
        std::string said; // after "PROGRAM: ", before " (see PROGRAM --help)"
    };
    const std::string timeService =
        "--chrony-sock, --ntp-shm and --receiver-delay feed a time service: they are options of tempixd "
        "(--receiver-delay also goes with --precise-set)";
    const std::string console = "--json and --verbose write to the console: they are options of tempixd";
    const std::string virtualTime =
        "--speed max runs on virtual time, which only tempixd has; give a factor such as --speed 20";
    const std::string needsDryRun = "--start-time and --refuse-set need --dry-run";
    const std::string serviceLive =
        "--chrony-sock and --ntp-shm need the live port: a replay has no arrival times";
    const std::string preciseLive = "--precise-set needs the live port: a replay has no arrival times";
    const std::string shmValue = "--ntp-shm wants a unit number from 0 to 255, not \"300\"";
    const Case cases[] = {
        // Options of tempixd that the window program refuses.
        {TEMPIX_GUI_PATH, {"--ntp-shm", "300"}, shmValue},
        {TEMPIX_GUI_PATH, {"--ntp-shm", "2"}, timeService},
        {TEMPIX_GUI_PATH, {"--chrony-sock", "/run/x.sock"}, timeService},
        {TEMPIX_GUI_PATH,
         {"--chrony-sock", ""},
         "--chrony-sock wants a socket path of 1 to 107 characters, not \"\""},
        {TEMPIX_GUI_PATH, {"--receiver-delay", "5"}, timeService},
        {TEMPIX_GUI_PATH, {"--json"}, console},
        {TEMPIX_GUI_PATH, {"--verbose", "--receiver-delay", "3"}, console},
        {TEMPIX_GUI_PATH, {"--json", "--chrony-sock", "/x"}, console},
        {TEMPIX_GUI_PATH, {"--speed", "max"}, virtualTime},
        {TEMPIX_GUI_PATH, {"--json", "--speed", "max"}, virtualTime},
        {TEMPIX_GUI_PATH, {"--every-poll"}, "--every-poll works on virtual time, which only tempixd has"},
        {TEMPIX_GUI_PATH, {"--every-poll", "--speed", "max"}, virtualTime},
        {TEMPIX_GUI_PATH,
         {"--json", "--every-poll"},
         "--every-poll works on virtual time, which only tempixd has"},
        {TEMPIX_GUI_PATH, {"--json", "--refuse-set", "--dry-run", "--help"}, console},
        // What comes before the refusal.
        {TEMPIX_GUI_PATH, {"--json", "--bogus"}, "unknown option --bogus"},
        {TEMPIX_GUI_PATH, {"--ntp-shm"}, "option --ntp-shm needs a value"},
        {TEMPIX_GUI_PATH, {"--json", "--ntp-shm", "300"}, shmValue},
        {TEMPIX_GUI_PATH, {"--json", "--refuse-set"}, needsDryRun},
        {TEMPIX_GUI_PATH, {"--chrony-sock", "/run/x.sock", "--replay", "a.mfs"}, serviceLive},
        {TEMPIX_GUI_PATH, {"--ntp-shm", "2", "--precise-set", "--replay", "a.mfs"}, serviceLive},
        // The options both programs take, said the same way by both.
        {TEMPIX_GUI_PATH, {"--bogus"}, "unknown option --bogus"},
        {TEMPIX_GUI_PATH, {"--help", "--bogus"}, "unknown option --bogus"},
        {TEMPIX_GUI_PATH, {"--speed"}, "option --speed needs a value"},
        {TEMPIX_GUI_PATH,
         {"--speed", "warp"},
         "--speed wants max or a number from 0.001 to 1000000, not \"warp\""},
        {TEMPIX_GUI_PATH, {"--start-time", "2024-06-01T10:00Z"}, needsDryRun},
        {TEMPIX_GUI_PATH,
         {"--start-time", "x", "--dry-run"},
         "--start-time wants YYYY-MM-DDTHH:MM[:SS]Z, not \"x\""},
        {TEMPIX_GUI_PATH, {"--precise-set", "--replay", "a.mfs"}, preciseLive},
        {TEMPIX_GUI_PATH,
         {"--receiver-delay", "2000"},
         "--receiver-delay wants milliseconds from -1000 to 1000, not \"2000\""},
        {TEMPIX_GUI_PATH, {"--registry"}, "option --registry needs a value"},
        {TEMPIXD_PATH, {"--bogus"}, "unknown option --bogus"},
        {TEMPIXD_PATH, {"--json", "--bogus"}, "unknown option --bogus"},
        {TEMPIXD_PATH, {"--replay"}, "option --replay needs a value"},
        {TEMPIXD_PATH, {"--speed", "0"}, "--speed wants max or a number from 0.001 to 1000000, not \"0\""},
        {TEMPIXD_PATH, {"--json", "--refuse-set"}, needsDryRun},
        {TEMPIXD_PATH, {"--json", "--start-time", "2024-06-01T10:00Z"}, needsDryRun},
        {TEMPIXD_PATH, {"--precise-set", "--replay", "a.mfs"}, preciseLive},
        {TEMPIXD_PATH, {"--receiver-delay"}, "option --receiver-delay needs a value"},
        // tempixd's own options.
        {TEMPIXD_PATH, {"--ntp-shm", "300"}, shmValue},
        {TEMPIXD_PATH, {"--json", "--ntp-shm", "300"}, shmValue},
        {TEMPIXD_PATH, {"--ntp-shm=x"}, "--ntp-shm wants a unit number from 0 to 255, not \"x\""},
        {TEMPIXD_PATH, {"--chrony-sock"}, "option --chrony-sock needs a value"},
        {TEMPIXD_PATH,
         {"--chrony-sock", std::string(108, 'a')},
         "--chrony-sock wants a socket path of 1 to 107 characters, not \"" + std::string(108, 'a') + "\""},
        {TEMPIXD_PATH, {"--chrony-sock", "/run/x.sock", "--replay", "a.mfs"}, serviceLive},
        {TEMPIXD_PATH, {"--ntp-shm", "2", "--precise-set", "--replay", "a.mfs"}, serviceLive},
    };
    TempDir dir("tempix-options");
    for (const Case& c : cases) {
        std::vector<std::string> argv = {c.program};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ChildProcess child(argv, ConsoleEnv(dir), dir.File("out"), dir.File("err"));
        const test::ChildResult result = child.Wait();
        const std::string name = std::string(c.program) == TEMPIXD_PATH ? "tempixd" : "tempix";
        EXPECT_EQ(result.Status, 2) << name << " " << c.args.front();
        EXPECT_EQ(result.Err, name + ": " + c.said + " (see " + name + " --help)\n") << c.args.front();
        EXPECT_EQ(result.Out, "") << c.args.front();
    }
    // Virtual time without a recording is found only once the driver has
    // read its parameters (-ReFile may ask for one): said without the hint.
    ChildProcess daemon({TEMPIXD_PATH, "-NoReg", "--speed", "max", "--dry-run"}, ConsoleEnv(dir),
                        dir.File("out"), dir.File("err"));
    const test::ChildResult result = daemon.Wait();
    EXPECT_EQ(result.Status, 2);
    EXPECT_EQ(result.Err,
              "tempixd: --speed max runs on virtual time and needs a replay file (--replay FILE)\n");
}

TEST(GuiProgram, ASecondInstanceExits255WithTheMessage) {
    TempDir dir("tempix-gui-second");
    // This lock stays in scope to the end of the test, so the dry run further down also runs while
    // the lock is taken.
    InstanceLock held(dir.Path(), "Tempix");
    ASSERT_TRUE(held.Acquire());
    ChildProcess child({TEMPIX_GUI_PATH, "-NoReg"}, ConsoleEnv(dir), dir.File("out"), dir.File("err"));
    const test::ChildResult result = child.Wait();
    EXPECT_EQ(result.Status, 255);
    EXPECT_EQ(result.Err, "Orvik Clock Error: Orvik Skyvane already running\n");
    // A dry-run replay takes no lock: it meets no other driver (and here,
    // without a display, ends for want of one).
    ChildProcess dry(
        {TEMPIX_GUI_PATH, "-NoReg", "--replay", test::SamplePath("clean-2024-06-01.mfs"), "--dry-run"},
        ConsoleEnv(dir), dir.File("out"), dir.File("err"));
    const test::ChildResult dryResult = dry.Wait();
    // Status 1 instead of 255 shows that the run got past the instance check and ended for another
    // reason.
    EXPECT_EQ(dryResult.Status, 1);
    EXPECT_EQ(dryResult.Err.find("already running"), std::string::npos) << dryResult.Err;
}

TEST(GuiProgram, ARunningTempixdKeepsTempixOut) {
    TempDir dir("tempix-gui-daemon");
    // Without a port tempixd polls nothing and runs until it is stopped.
    ChildProcess daemon({TEMPIXD_PATH, "-NoReg"}, ConsoleEnv(dir), dir.File("dout"), dir.File("derr"));
    InstanceLock probe(dir.Path(), "Tempix");
    // Wait until the daemon holds the lock (the probe fails to take it).
    bool held = false;
    // Up to 500 tries with 10 ms between them give the daemon about five seconds to start.
    for (int i = 0; i < 500 && !held; ++i) {
        if (probe.Acquire()) {
            // The probe gives the lock back before it sleeps; keeping it would shut out the daemon
            // being waited for.
            probe.Release();
            ::usleep(10000);
        } else {
            held = true;
        }
    }
    ASSERT_TRUE(held) << "tempixd never took the lock";
    ChildProcess gui({TEMPIX_GUI_PATH}, ConsoleEnv(dir), dir.File("out"), dir.File("err"));
    const test::ChildResult result = gui.Wait();
    EXPECT_EQ(result.Status, 255);
    EXPECT_EQ(result.Err, "Orvik Clock Error: Orvik Skyvane already running\n");
}

// The whole program on the offscreen platform: a replay with a log, ended
// by SIGTERM, which closes the normal way with the log's closing block.
TEST(GuiProgram, AReplayRunsUntilStoppedAndClosesTheLog) {
    TempDir dir("tempix-gui-run");
    const std::vector<std::string> env = ConsoleEnv(dir, "offscreen");
    const std::string log = dir.File("run.mfs");
    ChildProcess child({TEMPIX_GUI_PATH, "-NoReg", "-PSet,1,28,0," + log + ",", "--replay",
                        test::SamplePath("clean-2024-06-01.mfs"), "--dry-run", "--speed", "50"},
                       env, dir.File("out"), dir.File("err"));
    // Up once the log holds its settings block.
    bool started = false;
    // Up to 1000 tries of 10 ms allow about ten seconds; the first line break in the log ends the
    // wait.
    for (int i = 0; i < 1000 && !started; ++i) {
        started = test::ReadFile(log).find("\n") != std::string::npos;
        if (!started) {
            ::usleep(10000);
        }
    }
    ASSERT_TRUE(started) << child.Err();
    // Poll gives -1 while the child runs. This has to be checked before the signal, or a program
    // that ended by itself would pass as one that was stopped.
    EXPECT_EQ(child.Poll(), -1) << "still running: " << child.Err();
    child.Signal(SIGTERM);
    const test::ChildResult result = child.Wait();
    EXPECT_EQ(result.Status, 0) << result.Err;
    // The log is read only after Wait, when the child has ended and its closing block must be
    // there.
    const std::string written = test::ReadFile(log);
    EXPECT_NE(written.find("Programm has closed !"), std::string::npos)
        << written.substr(written.size() > 400 ? written.size() - 400 : 0);
}

// How often text occurs in what.
std::size_t Count(const std::string& what, const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = what.find(text); at != std::string::npos; at = what.find(text, at + text.size())) {
        ++n;
    }
    return n;
}

// Stored settings ignored for their check value and a log that cannot be
// created: the window says each once (a message box, and standard error)
// instead of running on as if all were well.
TEST(GuiProgram, IgnoredStoredSettingsAndALogThatCannotBeCreatedAreSaidOnce) {
    TempDir dir("tempix-gui-notices");
    const std::string settings = dir.File("registry.reg");
    {
        FileRegistry store(settings);
        TOptRec stored;
        SetDefaults(stored);
        TColorSet colours;
        InitColors(colours, TPrec1::RecQualColor);
        ASSERT_TRUE(SaveSettings(store, stored, colours));
        // A value edited by hand: the check value no longer matches.
        ASSERT_TRUE(store.OpenKey("\\SOFTWARE\\Valdorn\\Tempix", false));
        ASSERT_TRUE(store.WriteInteger("Diff", 5));
        store.CloseKey();
    }
    const std::string log = dir.File("no-folder/run.mfs");
    ChildProcess child({TEMPIX_GUI_PATH, "-PSet,1,28,0," + log + ",", "--replay",
                        test::SamplePath("clean-2024-06-01.mfs"), "--dry-run"},
                       ConsoleEnv(dir, "offscreen"), dir.File("out"), dir.File("err"));
    const std::string ignored = "Tempix: " + std::string(TPrec1::CheckMismatchNotice) + "\n";
    const std::string noLog = "Tempix: The log file \"" + log + "\" could not be created";
    bool said = false;
    for (int i = 0; i < 1000 && !said && child.Poll() == -1; ++i) {
        const std::string err = child.Err();
        said = err.find(ignored) != std::string::npos && err.find(noLog) != std::string::npos;
        if (!said) {
            ::usleep(10000);
        }
    }
    EXPECT_TRUE(said) << child.Err();
    EXPECT_EQ(child.Poll(), -1) << "still running";
    child.Signal(SIGTERM);
    const test::ChildResult result = child.Wait();
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(Count(result.Err, ignored), 1U) << result.Err;
    EXPECT_EQ(Count(result.Err, noLog), 1U) << result.Err;
}

// A termination signal ends the program while a box waits for its answer
// before the main loop (the second instance's message, the choice of the
// replay file), as it does once the window is up: the box is answered as
// cancelled and the program leaves the way it then would, at once.
TEST(GuiProgram, ASignalEndsTheProgramWhileABoxWaitsBeforeTheMainLoop) {
    struct Case {
        std::string name;
        bool secondInstance; // else the replay file is asked for
        int signal;
        int status;
    };
    const Case cases[] = {
        {"already running, SIGTERM", true, SIGTERM, 255},
        {"already running, SIGINT", true, SIGINT, 255},
        {"already running, SIGHUP", true, SIGHUP, 255},
        {"replay file choice, SIGTERM", false, SIGTERM, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir("tempix-gui-box");
        InstanceLock held(dir.Path(), "Tempix");
        if (c.secondInstance) {
            ASSERT_TRUE(held.Acquire());
        }
        const std::string log = dir.File("run.mfs");
        const std::vector<std::string> argv =
            c.secondInstance ? std::vector<std::string>{TEMPIX_GUI_PATH, "-NoReg"}
                             : std::vector<std::string>{TEMPIX_GUI_PATH, "-NoReg",
                                                        "-PSet,1,28,0," + log + ",", "-ReFile", "--dry-run"};
        ChildProcess child(argv, ConsoleEnv(dir, "offscreen"), dir.File("out"), dir.File("err"));
        // The message goes to the console just before its box opens; the
        // log is made by the command line, just before the file is asked
        // for. A signal that comes before the box is up closes it as well.
        bool waiting = false;
        for (int i = 0; i < 1000 && !waiting && child.Poll() < 0; ++i) {
            waiting = c.secondInstance ? child.Err().find("already running") != std::string::npos
                                       : std::ifstream(log).good();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(waiting) << child.Err();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_EQ(child.Poll(), -1) << "the box did not wait: " << child.Err();
        const auto sent = std::chrono::steady_clock::now();
        child.Signal(c.signal);
        for (int i = 0; i < 1000 && child.Poll() < 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - sent;
        if (child.Poll() == -1) {
            ADD_FAILURE() << "still running 10 s after the signal"; // killed as the case ends
            continue;
        }
        EXPECT_LT(took.count(), 2.0);
        const test::ChildResult result = child.Wait();
        EXPECT_EQ(result.Status, c.status) << result.Err;
        if (!c.secondInstance) {
            EXPECT_NE(test::ReadFile(log).find("Programm has closed !"), std::string::npos);
        }
    }
}

TEST(GuiProgram, HelpAndVersionNeedNoDisplay) {
    TempDir dir("tempix-gui-help");
    {
        ChildProcess child({TEMPIX_GUI_PATH, "--help"}, ConsoleEnv(dir), dir.File("out"), dir.File("err"));
        const test::ChildResult result = child.Wait();
        EXPECT_EQ(result.Status, 0);
        EXPECT_NE(result.Out.find("--replay FILE"), std::string::npos);
        EXPECT_NE(result.Out.find("-ReFile"), std::string::npos);
    }
    {
        ChildProcess child({TEMPIX_GUI_PATH, "--version"}, ConsoleEnv(dir), dir.File("out"), dir.File("err"));
        const test::ChildResult result = child.Wait();
        EXPECT_EQ(result.Status, 0);
        EXPECT_EQ(result.Out.rfind("tempix v1.0.1\n", 0), 0U) << result.Out;
    }
    {
        ChildProcess child({TEMPIX_GUI_PATH, "--speed", "max"}, ConsoleEnv(dir), dir.File("out"),
                           dir.File("err"));
        const test::ChildResult result = child.Wait();
        // A refused option ends with status 2, which differs from the 1 and 255 of the lock
        // failures.
        EXPECT_EQ(result.Status, 2);
        EXPECT_NE(result.Err.find("--speed max"), std::string::npos);
    }
}

} // namespace
} // namespace tempix
