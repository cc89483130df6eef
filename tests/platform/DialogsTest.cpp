// Tests of the dialogs without windows: fixed answers, the console prompt and message.
#include "platform/Dialogs.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "support/Files.h"
#include "support/TempDir.h"

namespace tempix {
namespace {

TEST(FixedOpenDialog, ConfirmGivesThePath) {
    FixedOpenDialog dialog(true, "/var/log/tempix/replay.log");
    std::string name = "old";
    EXPECT_TRUE(dialog.Execute(name));
    EXPECT_EQ(name, "/var/log/tempix/replay.log");
    EXPECT_EQ(dialog.Calls(), 1);
}

TEST(FixedOpenDialog, CancelLeavesTheNameAlone) {
    FixedOpenDialog dialog(false, "/var/log/tempix/replay.log");
    std::string name = "old";
    EXPECT_FALSE(dialog.Execute(name));
    EXPECT_FALSE(dialog.Execute(name));
    EXPECT_EQ(name, "old");
    EXPECT_EQ(dialog.Calls(), 2);
}

using test::ReadUntilEof;

struct ConsoleAnswer {
    bool Started = false;
    bool Result = false;
    std::string Name;
    std::string Prompt; // what went to standard error
};

// Runs ConsoleOpenDialog in a child whose standard input is a terminal (a
// pseudo-terminal) or a pipe, typing the given input into it; or, with
// terminate, sending SIGTERM (blocked in the child, as the driver does)
// once the question is out.
ConsoleAnswer AskInChild(bool terminal, const std::string& typed, bool terminate = false) {
    ConsoleAnswer answer;
    int input = -1;   // where the test types
    int childIn = -1; // the child's standard input
    if (terminal) {
        input = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (input < 0 || ::grantpt(input) != 0 || ::unlockpt(input) != 0) {
            return answer;
        }
        childIn = ::open(::ptsname(input), O_RDWR | O_NOCTTY);
    } else {
        int p[2];
        if (::pipe(p) != 0) {
            return answer;
        }
        childIn = p[0];
        input = p[1];
        // The pipe holds the typed text before the child starts. Written
        // later, it could meet a child that has already left without
        // reading (it asks nothing without a terminal), and the write
        // would raise SIGPIPE in the test.
        if (::write(input, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) {
            return answer;
        }
    }
    int result[2];
    int err[2];
    if (childIn < 0 || ::pipe(result) != 0 || ::pipe(err) != 0) {
        return answer;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        sigprocmask(SIG_BLOCK, &set, nullptr);
        ::dup2(childIn, STDIN_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::close(input);
        ::close(result[0]);
        ::close(err[0]);
        ConsoleOpenDialog dialog;
        std::string name = "unchanged";
        const bool ok = dialog.Execute(name);
        const std::string report = (ok ? "1" : "0") + name;
        (void)!::write(result[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(childIn);
    ::close(result[1]);
    ::close(err[1]);
    if (pid > 0) {
        std::string prompt;
        if (terminate) {
            char asked[13] = {}; // "Replay file: "
            if (::read(err[0], asked, sizeof asked) == static_cast<ssize_t>(sizeof asked)) {
                prompt.assign(asked, sizeof asked);
            }
            ::kill(pid, SIGTERM);
        } else if (terminal) {
            (void)!::write(input, typed.data(), typed.size());
        }
        const std::string report = ReadUntilEof(result[0]);
        answer.Prompt = prompt + ReadUntilEof(err[0]);
        ::waitpid(pid, nullptr, 0);
        answer.Started = !report.empty();
        answer.Result = !report.empty() && report[0] == '1';
        answer.Name = report.empty() ? "" : report.substr(1);
    }
    ::close(input);
    ::close(result[0]);
    ::close(err[0]);
    return answer;
}

TEST(ConsoleOpenDialog, Answers) {
    const struct {
        const char* Name;
        bool Terminal;
        std::string Typed;
        bool Result;
        std::string FileName;
        std::string Prompt;
    } cases[] = {
        {"a path", true, "samples/msf.log\n", true, "samples/msf.log", "Replay file: "},
        {"spaces are kept", true, "My Logs/a b.log\n", true, "My Logs/a b.log", "Replay file: "},
        {"an empty line cancels", true, "\n", false, "unchanged", "Replay file: "},
        {"end of input cancels", true, "\x04", false, "unchanged", "Replay file: "},
        {"a last line without line end", true, "x.log\x04\x04", true, "x.log", "Replay file: "},
        {"no terminal cancels without asking", false, "samples/msf.log\n", false, "unchanged", ""},
    };
    for (const auto& c : cases) {
        const ConsoleAnswer a = AskInChild(c.Terminal, c.Typed);
        ASSERT_TRUE(a.Started) << c.Name;
        EXPECT_EQ(a.Result, c.Result) << c.Name;
        EXPECT_EQ(a.Name, c.FileName) << c.Name;
        EXPECT_EQ(a.Prompt, c.Prompt) << c.Name;
    }
}

// The driver blocks the termination signals to take them between ticks; one
// that comes while the question waits for an answer cancels it.
TEST(ConsoleOpenDialog, ATerminationSignalCancelsTheQuestion) {
    const ConsoleAnswer a = AskInChild(true, "", true);
    ASSERT_TRUE(a.Started);
    EXPECT_FALSE(a.Result);
    EXPECT_EQ(a.Name, "unchanged");
    EXPECT_EQ(a.Prompt, "Replay file: \n");
}

TEST(ConsoleMessageBox, WritesCaptionAndTextToStandardError) {
    test::TempDir dir("tempix-platform");
    const std::string path = dir.File("stderr.txt");
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file, STDERR_FILENO);
    ConsoleMessageBox box;
    box.Show("Orvik Skyvane already running", "Orvik Clock Error", MessageIcon::Error);
    box.Show("Could not find file \"/usr/share/tempix/HTML/index.htm\" !", "HTML HELP System",
             MessageIcon::Information);
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(file);

    const int in = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(in, 0);
    const std::string written = ReadUntilEof(in);
    ::close(in);
    EXPECT_EQ(written, "Orvik Clock Error: Orvik Skyvane already running\n"
                       "HTML HELP System: Could not find file \"/usr/share/tempix/HTML/index.htm\" !\n");
}

} // namespace
} // namespace tempix
