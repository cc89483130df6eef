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

TEST_F(ShellVerbsInFolder, RunsTheRegisteredCommandWithTheFileAsItsOneArgument) {
    MemoryRegistry store;
    // A name that a shell would split and expand.
    FakeInstaller(dir_, "my installer $x", "registered.out");
    const std::string registered = dir_.File("my installer $x");
    ASSERT_TRUE(store.OpenKey(InfInstallCommandKey, true));
    ASSERT_TRUE(store.WriteString("", registered));
    store.CloseKey();
    const std::string fallback = FakeInstaller(dir_, "default", "default.out");
    StoreShellVerbs verbs(store, fallback);
    EXPECT_EQ(verbs.Command("install", "tempix.inf"), registered);
    // Execute waits for the program: its output is there when it returns.
    EXPECT_TRUE(verbs.Execute("install", "tempix.inf"));
    EXPECT_EQ(test::ReadFile(dir_.File("registered.out")), dir_.Path() + "\n1\n[tempix.inf]\n");
    EXPECT_TRUE(verbs.Execute("install", "a b;$(c).INF"));
    EXPECT_EQ(test::ReadFile(dir_.File("registered.out")), dir_.Path() + "\n1\n[a b;$(c).INF]\n");
    EXPECT_EQ(test::ReadFile(dir_.File("default.out")), "");
}

TEST_F(ShellVerbsInFolder, WithNothingRegisteredTheInstallerIsTheDefault) {
    MemoryRegistry store;
    const std::string fallback = FakeInstaller(dir_, "default", "default.out");
    StoreShellVerbs verbs(store, fallback);
    EXPECT_TRUE(verbs.Execute("install", "tempix.inf"));
    EXPECT_EQ(test::ReadFile(dir_.File("default.out")), dir_.Path() + "\n1\n[tempix.inf]\n");

    // An empty registered text counts as nothing registered.
    ASSERT_TRUE(store.OpenKey(InfInstallCommandKey, true));
    ASSERT_TRUE(store.WriteString("", ""));
    store.CloseKey();
    EXPECT_EQ(verbs.Command("install", "x.inf"), fallback);
}

TEST(ShellVerbs, OtherVerbsAndFilesHaveNoCommand) {
    MemoryRegistry store;
    StoreShellVerbs verbs(store, "/bin/true");
    EXPECT_EQ(verbs.Command("open", "tempix.inf"), "");
    EXPECT_EQ(verbs.Command("install", "tempix.txt"), "");
    EXPECT_EQ(verbs.Command("install", "inf"), "");
    EXPECT_EQ(verbs.Command("install", "dir.inf/file"), "");
    EXPECT_FALSE(verbs.Execute("install", "tempix.txt"));
    StoreShellVerbs missing(store, "/nonexistent/tempix-inf-install");
    EXPECT_FALSE(missing.Execute("install", "tempix.inf"));
}

TEST(ShellVerbs, ProgramFolderIsWhereThisTestRuns) {
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(test::ReadFile(folder + "/test_platform").size() > 0);
}

} // namespace
} // namespace tempix
