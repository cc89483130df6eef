// The tempix program: its options, the single-instance rule, and runs of the program itself.
#include "gui/App.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "GuiDriver.h"
#include "platform/InstanceLock.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "tempixd/Options.h"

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
        TDaemonOptions options;
        std::string error;
        EXPECT_EQ(ParseGuiOptions(c.args, options, error), c.ok) << c.args.front();
        EXPECT_EQ(error.empty(), c.ok) << c.args.front() << ": " << error;
    }
    TDaemonOptions options;
    std::string error;
    ASSERT_TRUE(ParseGuiOptions({"--replay", "x.mfs", "--speed", "20", "-NoReg"}, options, error));
    EXPECT_EQ(options.Speed, 20.0);
    EXPECT_EQ(options.DriverParams, std::vector<std::string>{"-NoReg"});
    EXPECT_TRUE(options.HaveReplay);
    EXPECT_EQ(options.ReplayFile, "x.mfs");
    EXPECT_FALSE(options.Robust);
    TDaemonOptions robust;
    ASSERT_TRUE(ParseGuiOptions({"--robust"}, robust, error)) << error;
    EXPECT_TRUE(robust.Robust);
}

TEST(GuiInstance, ASecondDriverShowsTheMessageAndGetsNoLock) {
    TempDir dir("tempix-gui-lock");
    InstanceLock first(dir.Path(), "Tempix");
    ASSERT_TRUE(first.Acquire());
    InstanceLock second(dir.Path(), "Tempix");
    test::RecordingMessages messages;
    EXPECT_EQ(TakeInstance(second, messages), 255);
    EXPECT_EQ(messages.Shown, std::vector<std::string>{"Orvik Clock Error: Orvik Skyvane already running"});
    first.Release();
    EXPECT_EQ(TakeInstance(second, messages), 0);
    EXPECT_EQ(messages.Shown.size(), 1U);
}

TEST(GuiInstance, ALockThatCannotBeTakenIsSaidWithItsFile) {
    InstanceLock lock("/nonexistent-tempix-folder", "Tempix");
    test::RecordingMessages messages;
    EXPECT_EQ(TakeInstance(lock, messages), 1);
    ASSERT_EQ(messages.Shown.size(), 1U);
    EXPECT_EQ(messages.Shown[0].rfind("Orvik Clock Error: ", 0), 0U) << messages.Shown[0];
    EXPECT_NE(messages.Shown[0].find("/nonexistent-tempix-folder"), std::string::npos) << messages.Shown[0];
}

// The environment of a run without a display, where the messages go to
// the console; or with the given Qt platform.
std::vector<std::string> ConsoleEnv(const TempDir& dir, const std::string& platform = "") {
    return {"XDG_RUNTIME_DIR=" + dir.Path(), "TEMPIX_REGISTRY=" + dir.File("registry.reg"),
            "DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=" + platform};
}

TEST(GuiProgram, ASecondInstanceExits255WithTheMessage) {
    TempDir dir("tempix-gui-second");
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
    for (int i = 0; i < 500 && !held; ++i) {
        if (probe.Acquire()) {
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
    for (int i = 0; i < 1000 && !started; ++i) {
        started = test::ReadFile(log).find("\n") != std::string::npos;
        if (!started) {
            ::usleep(10000);
        }
    }
    ASSERT_TRUE(started) << child.Err();
    EXPECT_EQ(child.Poll(), -1) << "still running: " << child.Err();
    child.Signal(SIGTERM);
    const test::ChildResult result = child.Wait();
    EXPECT_EQ(result.Status, 0) << result.Err;
    const std::string written = test::ReadFile(log);
    EXPECT_NE(written.find("Programm has closed !"), std::string::npos)
        << written.substr(written.size() > 400 ? written.size() - 400 : 0);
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
        EXPECT_EQ(result.Status, 2);
        EXPECT_NE(result.Err.find("--speed max"), std::string::npos);
    }
}

} // namespace
} // namespace tempix
