// setup on an X display (Xvfb): it asks in a Qt message box, and a key pressed on the box answers it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <thread>
#include <unistd.h>

#include "platform/FileRegistry.h"
#include "setup/Programs.h"
#include "setup/Setup.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace tempix {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool Installed(const char* program) {
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/"}) {
        if (::access((std::string(dir) + program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

// An X server of its own for the test. It picks a free display number
// itself and writes it to a pipe once it accepts clients (-displayfd), so
// that tests running at the same time never meet.
class XServer {
  public:
    explicit XServer(const test::TempDir& dir) {
        int fds[2];
        if (::pipe(fds) != 0) {
            return;
        }
        // The write end without close-on-exec: the server inherits it.
        server_ = std::make_unique<test::ChildProcess>(
            // -noreset: a bare server resets when its last client leaves, as
            // setup's probe does just before setup connects; a desktop's
            // server always has its window manager and panels connected.
            std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten",
                                     "tcp", "-noreset", "-screen", "0", "800x600x24"},
            std::vector<std::string>{}, dir / "xvfb.out", dir / "xvfb.err");
        ::close(fds[1]);
        // One line with the number; 20 s without it is a server that failed.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (number.find('\n') == std::string::npos && ::poll(&p, 1, 20'000) == 1 &&
               ::read(fds[0], &c, 1) == 1) {
            number += c;
        }
        ::close(fds[0]);
        if (number.size() > 1 && number.back() == '\n') {
            name_ = ":" + number.substr(0, number.size() - 1);
        }
    }
    // SIGTERM and a wait, not the child's SIGKILL: the server removes its
    // socket and lock file on the way out.
    ~XServer() {
        if (server_) {
            server_->Signal(SIGTERM);
            server_->Wait();
        }
    }
    bool Ready() const { return !name_.empty(); }
    const std::string& Name() const { return name_; }

  private:
    std::string name_;
    std::unique_ptr<test::ChildProcess> server_;
};

class SetupOnADisplay : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!Installed("Xvfb") || !Installed("xdotool")) {
            GTEST_SKIP() << "needs Xvfb and xdotool (tools/install-deps.sh)";
        }
        fs::create_directories(dir_ / "c");
        test::WriteFile(dir_ / "registry.reg",
                        "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn\\Tempix\\Drives]\n\"C:\"=\"" +
                            (dir_ / "c") + "\"\n");
        fs::copy(TEMPIX_RELEASE_DIR, dir_ / "release", fs::copy_options::recursive);
    }

    // xdotool on the test's display; its standard output.
    std::string XDo(const XServer& x, const std::vector<std::string>& args) {
        std::vector<std::string> argv = {"/usr/bin/xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        return test::RunIn(dir_, dir_.Path(), argv, "", {"DISPLAY=" + x.Name()}).Out;
    }

    // The visible window named "Tempix Setup" other than gone; empty when
    // there is none.
    std::string Box(const XServer& x, const std::string& gone) {
        std::string found = XDo(x, {"search", "--onlyvisible", "--name", "^Tempix Setup$"});
        found = found.substr(0, found.find('\n'));
        return found == gone ? std::string() : found;
    }

    // Starts setup on the display and answers its boxes, one key each, as
    // each comes up; the boxes' window titles and setup's result.
    std::pair<std::vector<std::string>, test::ChildResult> AnswerWith(const std::vector<std::string>& keys) {
        XServer x(dir_);
        EXPECT_TRUE(x.Ready());
        test::WriteFile(dir_ / "stdin", "");
        // Under the leak checker: fontconfig and D-Bus, below Qt, keep their
        // caches to the end of the process.
        test::WriteFile(dir_ / "lsan.supp", "leak:libfontconfig.so\nleak:libdbus-1.so\n");
        test::ChildProcess setup({dir_ / "release/setup"},
                                 {"DISPLAY=" + x.Name(), "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                  "TEMPIX_REGISTRY=" + (dir_ / "registry.reg"),
                                  "XDG_DATA_DIRS=" + (dir_ / "share"), "XDG_DATA_HOME=" + (dir_ / "home"),
                                  "LSAN_OPTIONS=suppressions=" + (dir_ / "lsan.supp")},
                                 dir_ / "setup.out", dir_ / "setup.err", dir_ / "stdin", dir_ / "release");
        std::vector<std::string> titles;
        std::string last;
        for (const std::string& key : keys) {
            std::string window;
            for (int i = 0; i < 200 && window.empty() && setup.Poll() < 0; ++i) {
                window = Box(x, last);
                if (window.empty()) {
                    std::this_thread::sleep_for(50ms);
                }
            }
            if (window.empty()) {
                break;
            }
            titles.push_back(XDo(x, {"getwindowname", window}));
            XDo(x, {"windowfocus", "--sync", window});
            XDo(x, {"key", key});
            last = window;
        }
        for (int i = 0; i < 400 && setup.Poll() < 0; ++i) {
            std::this_thread::sleep_for(50ms);
        }
        if (setup.Poll() < 0) {
            setup.Signal(SIGTERM); // a box nobody answered
        }
        return {titles, setup.Wait()};
    }

    std::string InstPath() {
        FileRegistry reg(dir_ / "registry.reg");
        std::string value;
        if (reg.OpenKey(InstallPathKey, false)) {
            reg.ReadString(InstallPathValue, value);
        }
        return value;
    }

    test::TempDir dir_{"tempix-setup-x"};
};

TEST_F(SetupOnADisplay, ReturnTakesOkAndTheReleaseIsInstalled) {
    // The question, then the word that the install succeeded.
    const auto [titles, run] = AnswerWith({"Return", "Return"});
    EXPECT_EQ(titles, (std::vector<std::string>{"Tempix Setup\n", "Tempix Setup\n"}));
    EXPECT_EQ(run.Status, 0) << run.Err;
    // No question went to the terminal.
    EXPECT_EQ(run.Out.find("[OK/Cancel]"), std::string::npos) << run.Out;
    EXPECT_EQ(InstPath(), "C:\\opt\\Tempix");
    EXPECT_TRUE(fs::exists(dir_ / "c/opt/Tempix/tempixd"));
}

TEST_F(SetupOnADisplay, AFailedInstallIsSaidInABox) {
    fs::remove(dir_ / "release/tempixd");
    const auto [titles, run] = AnswerWith({"Return", "Return"});
    EXPECT_EQ(titles, (std::vector<std::string>{"Tempix Setup\n", "Tempix Setup\n"}));
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_FALSE(fs::exists(dir_ / "c/opt/Tempix"));
}

TEST_F(SetupOnADisplay, EscapeCancels) {
    const auto [titles, run] = AnswerWith({"Escape", "Return"});
    EXPECT_EQ(titles, std::vector<std::string>{"Tempix Setup\n"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(InstPath(), "C:\\opt\\Tempix");
    EXPECT_FALSE(fs::exists(dir_ / "c/opt"));
}

} // namespace
} // namespace tempix
