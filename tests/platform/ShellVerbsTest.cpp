// Tests of shell verbs: the program the store registers for "install" on an .inf file, started without a
// shell.
#include "platform/ShellVerbs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "support/Files.h"
#include "support/TempDir.h"

namespace tempix {
namespace {

// A stand-in installer that writes its folder, argument count and arguments
// to <dir>/<out>.
std::string FakeInstaller(const test::TempDir& dir, const std::string& name, const std::string& out) {
    const std::string script = dir.File(name);
    test::WriteFile(
        script, "#!/bin/sh\n{ pwd; echo \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > \"" +
                    dir.File(out) + "\"\n");
    ::chmod(script.c_str(), 0755);
    return script;
}

class ShellVerbsInFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        char buffer[4096];
        ASSERT_NE(::getcwd(buffer, sizeof buffer), nullptr);
        old_ = buffer;
        ASSERT_EQ(::chdir(dir_.Path().c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(::chdir(old_.c_str()), 0); }
    test::TempDir dir_{"tempix-platform"};
    std::string old_;
};

void Register(MemoryRegistry& store, const std::string& command) {
    ASSERT_TRUE(store.OpenKey(InfInstallCommandKey, true));
    ASSERT_TRUE(store.WriteString("", command));
    store.CloseKey();
}

TEST_F(ShellVerbsInFolder, RunsTheInstallerBesideWithTheFileAsItsOneArgument) {
    MemoryRegistry store;
    // A name that a shell would split and expand.
    const std::string beside = FakeInstaller(dir_, "my installer $x", "beside.out");
    // A registered installer that is safe to run is still second to the
    // one shipped beside.
    Register(store, FakeInstaller(dir_, "registered", "registered.out"));
    StoreShellVerbs verbs(store, beside);
    std::string why;
    EXPECT_EQ(verbs.Command("install", "tempix.inf", why), beside);
    // Execute waits for the program: its output is there when it returns.
    EXPECT_TRUE(verbs.Execute("install", "tempix.inf", why)) << why;
    EXPECT_EQ(test::ReadFile(dir_.File("beside.out")), dir_.Path() + "\n1\n[tempix.inf]\n");
    EXPECT_TRUE(verbs.Execute("install", "a b;$(c).INF", why));
    EXPECT_EQ(test::ReadFile(dir_.File("beside.out")), dir_.Path() + "\n1\n[a b;$(c).INF]\n");
    EXPECT_EQ(test::ReadFile(dir_.File("registered.out")), "");
}

TEST_F(ShellVerbsInFolder, AStoredInstallerIsTakenOnlyWhenNoOneElseCanChangeIt) {
    const std::string safe = FakeInstaller(dir_, "safe", "safe.out");
    const std::string open = FakeInstaller(dir_, "open", "open.out");
    ::chmod(open.c_str(), 0777);
    ASSERT_EQ(::mkdir(dir_.File("shared").c_str(), 0777), 0);
    ::chmod(dir_.File("shared").c_str(), 0777);
    const std::string inShared = FakeInstaller(dir_, "shared/inst", "shared.out");
    ASSERT_EQ(::symlink(open.c_str(), dir_.File("link").c_str()), 0);
    const struct {
        std::string Registered;
        std::string Why; // empty: it runs
    } cases[] = {
        {safe, ""},
        {"/bin/true", ""},
        {"true", "the installer \"true\" in the store is not taken: \"true\" is no absolute path"},
        {open, "the installer \"" + open + "\" in the store is not taken: " + open +
                   " may be changed by other users"},
        {inShared, "the installer \"" + inShared + "\" in the store is not taken: " + dir_.File("shared") +
                       " may be changed by other users"},
        {dir_.File("link"), "the installer \"" + dir_.File("link") + "\" in the store is not taken: " + open +
                                " may be changed by other users"},
        {"", "no installer: " + dir_.File("none") + " is missing and the store names none"},
    };
    for (const auto& c : cases) {
        MemoryRegistry store;
        Register(store, c.Registered);
        StoreShellVerbs verbs(store, dir_.File("none"));
        std::string why;
        EXPECT_EQ(verbs.Execute("install", "tempix.inf", why), c.Why.empty()) << c.Registered;
        EXPECT_EQ(why, c.Why);
    }
    EXPECT_EQ(test::ReadFile(dir_.File("safe.out")), dir_.Path() + "\n1\n[tempix.inf]\n");
    EXPECT_EQ(test::ReadFile(dir_.File("open.out")), "");
    EXPECT_EQ(test::ReadFile(dir_.File("shared.out")), "");
}

TEST(ShellVerbs, AProgramOfAnotherUserIsNotSafe) {
    test::TempDir dir("tempix-platform");
    const std::string program = FakeInstaller(dir, "inst", "out");
    const unsigned me = ::geteuid();
    EXPECT_EQ(UnsafeProgram(program, me), "");
    if (me == 0) {
        // Root's own check: a file of another user is not taken by root.
        ASSERT_EQ(::chown(program.c_str(), 12345, 12345), 0);
        EXPECT_EQ(UnsafeProgram(program, 0), program + " belongs to another user");
    } else {
        EXPECT_EQ(UnsafeProgram(program, me + 1), program + " belongs to another user");
    }
}

TEST_F(ShellVerbsInFolder, AFailingInstallerIsReportedWithWhatItSaid) {
    MemoryRegistry store;
    const std::string script = dir_.File("failing");
    test::WriteFile(script, "#!/bin/sh\necho \"$1: line 3: wrong\" >&2\nexit 3\n");
    ::chmod(script.c_str(), 0755);
    StoreShellVerbs verbs(store, script);
    std::string why;
    EXPECT_FALSE(verbs.Execute("install", "x.inf", why));
    EXPECT_EQ(why, script + " ended with exit status 3:\nx.inf: line 3: wrong");
}

TEST(ShellVerbs, OtherVerbsAndFilesHaveNoCommand) {
    MemoryRegistry store;
    StoreShellVerbs verbs(store, "/bin/true");
    std::string why;
    EXPECT_EQ(verbs.Command("open", "tempix.inf", why), "");
    EXPECT_EQ(verbs.Command("install", "tempix.txt", why), "");
    EXPECT_EQ(verbs.Command("install", "inf", why), "");
    EXPECT_EQ(verbs.Command("install", "dir.inf/file", why), "");
    EXPECT_FALSE(verbs.Execute("install", "tempix.txt", why));
    EXPECT_EQ(why, "no program is registered for \"tempix.txt\"");
    StoreShellVerbs missing(store, "/nonexistent/tempix-inf-install");
    EXPECT_FALSE(missing.Execute("install", "tempix.inf", why));
}

TEST(ShellVerbs, ProgramFolderIsWhereThisTestRuns) {
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(test::ReadFile(folder + "/test_platform").size() > 0);
}

} // namespace
} // namespace tempix
