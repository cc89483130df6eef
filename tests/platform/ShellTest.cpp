// Tests of the shell: which files exist, and that documents reach xdg-open as one argument.
#include "platform/Shell.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "support/Files.h"
#include "support/TempDir.h"

namespace tempix {
namespace {

TEST(LinuxShell, FileExists) {
    test::TempDir dir("tempix-platform");
    std::ofstream(dir.File("index.htm")) << "<html></html>";
    ASSERT_EQ(::mkdir(dir.File("HTML").c_str(), 0755), 0);
    ASSERT_EQ(::symlink(dir.File("index.htm").c_str(), dir.File("link.htm").c_str()), 0);
    ASSERT_EQ(::symlink(dir.File("gone.htm").c_str(), dir.File("dangling.htm").c_str()), 0);
    const struct {
        std::string Path;
        bool Exists;
    } cases[] = {
        {dir.File("index.htm"), true},
        {dir.File("link.htm"), true},
        {"/dev/null", true},
        {dir.File("HTML"), false}, // a folder is no file
        {dir.File("missing.htm"), false},
        {dir.File("dangling.htm"), false},
        {dir.File("index.htm/x"), false},
        {"", false},
    };
    LinuxShell shell;
    for (const auto& c : cases) {
        EXPECT_EQ(shell.FileExists(c.Path), c.Exists) << c.Path;
    }
}

// Puts a stand-in xdg-open first in PATH for the test's length. It writes
// its argument count and its arguments, one per line in brackets, to the
// FIFO named by TEMPIX_TEST_FIFO.
class FakeXdgOpen : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        oldPath_ = path != nullptr ? path : "";
        const std::string script = dir_.File("xdg-open");
        std::ofstream(script)
            << "#!/bin/sh\n"
               "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; }"
               " > \"$TEMPIX_TEST_FIFO\"\n";
        ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
        fifo_ = dir_.File("fifo");
        ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
        ::setenv("TEMPIX_TEST_FIFO", fifo_.c_str(), 1);
        ::setenv("PATH", dir_.Path().c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", oldPath_.c_str(), 1);
        ::unsetenv("TEMPIX_TEST_FIFO");
    }

    // What the stand-in wrote, once it has closed the FIFO.
    static std::string Received(int fd) { return test::ReadUntilEof(fd); }

    test::TempDir dir_{"tempix-platform"};
    std::string fifo_;
    std::string oldPath_;
};

TEST_F(FakeXdgOpen, ThePathIsOneArgumentAndNoShellReadsIt) {
    const std::string document =
        dir_.File("Help Pages/it's \"quoted\" $(touch pwned); rm -rf x *.htm `id` | cat");
    // Open the reading end first (without waiting for a writer).
    const int fd = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    LinuxShell shell;
    ASSERT_TRUE(shell.OpenDocument(document));
    EXPECT_EQ(Received(fd), "1\n[" + document + "]\n");
    ::close(fd);
    EXPECT_FALSE(shell.FileExists(dir_.File("pwned")));
}

TEST_F(FakeXdgOpen, OpensOneDocumentAfterAnother) {
    LinuxShell shell;
    for (const char* name : {"first.htm", "second.htm"}) {
        const int fd = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(shell.OpenDocument(dir_.File(name)));
        EXPECT_EQ(Received(fd), "1\n[" + dir_.File(name) + "]\n");
        ::close(fd);
    }
}

TEST_F(FakeXdgOpen, FalseWhenXdgOpenCannotBeStarted) {
    test::TempDir empty("tempix-platform");
    ::setenv("PATH", empty.Path().c_str(), 1);
    LinuxShell shell;
    EXPECT_FALSE(shell.OpenDocument(dir_.File("index.htm")));
}

TEST(RecordingShell, ListedFilesExistAndOpensAreRecorded) {
    RecordingShell shell;
    shell.Existing = {"/opt/tempix/HTML/index.htm"};
    EXPECT_TRUE(shell.FileExists("/opt/tempix/HTML/index.htm"));
    EXPECT_FALSE(shell.FileExists("/opt/tempix/HTML/other.htm"));
    EXPECT_TRUE(shell.OpenDocument("/opt/tempix/HTML/index.htm"));
    EXPECT_TRUE(shell.OpenDocument("tempix.inf"));
    EXPECT_EQ(shell.Opened, (std::vector<std::string>{"/opt/tempix/HTML/index.htm", "tempix.inf"}));
}

} // namespace
} // namespace tempix
