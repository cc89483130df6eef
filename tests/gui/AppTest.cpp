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
        {{"--speed", "max"}, false},
        {{"--json"}, false},
        {{"--verbose"}, false},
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
    EXPECT_EQ(options.DriverParams, (std::vector<std::string>{"-NoReg"}));
    EXPECT_TRUE(options.HaveReplay);
}

TEST(GuiInstance, ASecondDriverShowsTheMessageAndGetsNoLock) {
    TempDir dir("tempix-gui-lock");
    InstanceLock first(dir.Path(), "Tempix");
    ASSERT_TRUE(first.Acquire());
    InstanceLock second(dir.Path(), "Tempix");
    test::RecordingMessages messages;
    EXPECT_FALSE(TakeInstance(second, messages));
    ASSERT_EQ(messages.Shown.size(), 1U);
    EXPECT_EQ(messages.Shown[0].Text, "Orvik Skyvane already running");
    EXPECT_EQ(messages.Shown[0].Caption, "Orvik Clock Error");
    first.Release();
    EXPECT_TRUE(TakeInstance(second, messages));
    EXPECT_EQ(messages.Shown.size(), 1U);
}

// The environment of a run without a display: the messages go to the console.
std::vector<std::string> ConsoleEnv(const TempDir& dir) {
    return {"XDG_RUNTIME_DIR=" + dir.Path(), "TEMPIX_REGISTRY=" + dir.File("registry.reg"), "DISPLAY=",
            "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};
}

TEST(GuiProgram, ASecondInstanceExits255WithTheMessage) {
    TempDir dir("tempix-gui-second");
    InstanceLock held(dir.Path(), "Tempix");
    ASSERT_TRUE(held.Acquire());
    ChildProcess child({TEMPIX_GUI_PATH, "-NoReg"}, ConsoleEnv(dir), dir.File("out"), dir.File("err"));
    const test::ChildResult result = child.Wait();
    EXPECT_EQ(result.Status, 255);
    EXPECT_EQ(result.Err, "Orvik Clock Error: Orvik Skyvane already running\n");
}

TEST(GuiProgram, ARunningTempixdKeepsTempixOut) {
    TempDir dir("tempix-gui-daemon");
    // Without a port tempixd runs until it is told to end. (A dry-run
    // replay takes no lock, so it would not keep tempix out.)
    ChildProcess daemon({TEMPIXD_PATH, "-NoReg", "--dry-run"},
                        ConsoleEnv(dir), dir.File("dout"), dir.File("derr"));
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
        ChildProcess child({TEMPIX_GUI_PATH, "--speed", "max"}, ConsoleEnv(dir), dir.File("out"), dir.File("err"));
        const test::ChildResult result = child.Wait();
        EXPECT_EQ(result.Status, 2);
        EXPECT_NE(result.Err.find("--speed max"), std::string::npos);
    }
}

} // namespace
} // namespace tempix
