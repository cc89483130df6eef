// Tests of installing files: sources kept inside their folder, staged targets, and the desktop's data folder.
#include "platform/InstallFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

#include "support/Files.h"
#include "support/TempDir.h"

namespace tempix {
namespace {

unsigned Mode(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<unsigned>(info.st_mode & 07777) : 0u;
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") {
                names.push_back(n);
            }
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every entry below folder (folders end in "/", links in "@"), relative,
// sorted.
std::vector<std::string> Entries(const std::string& folder, const std::string& prefix = "") {
    std::vector<std::string> all;
    for (const std::string& n : Names(folder + (prefix.empty() ? "" : "/" + prefix))) {
        const std::string rel = prefix.empty() ? n : prefix + "/" + n;
        struct stat info {};
        ::lstat((folder + "/" + rel).c_str(), &info);
        if (S_ISDIR(info.st_mode)) {
            all.push_back(rel + "/");
            for (const std::string& inner : Entries(folder, rel)) {
                all.push_back(inner);
            }
        } else {
            all.push_back(rel + (S_ISLNK(info.st_mode) ? "@" : ""));
        }
    }
    std::sort(all.begin(), all.end());
    return all;
}

TEST(InstallFiles, ReadFileUpToItsLimit) {
    test::TempDir dir("tempix-platform");
    test::WriteFile(dir.File("ten"), "0123456789");
    std::string content;
    std::string error;
    ASSERT_TRUE(ReadFileUpTo(dir.File("ten"), 10, content, error)) << error;
    EXPECT_EQ(content, "0123456789");
    EXPECT_FALSE(ReadFileUpTo(dir.File("ten"), 9, content, error));
    EXPECT_EQ(error, dir.File("ten") + ": larger than 9 bytes");
    EXPECT_TRUE(content.empty());
    EXPECT_FALSE(ReadFileUpTo(dir.File("missing"), 10, content, error));
    EXPECT_EQ(error, dir.File("missing") + ": No such file or directory");
    EXPECT_FALSE(ReadFileUpTo(dir.Path(), 10, content, error));
    EXPECT_EQ(error, dir.Path() + ": not a regular file");
    // A FIFO is refused at once, not waited on for a writer.
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    EXPECT_FALSE(ReadFileUpTo(dir.File("fifo"), 10, content, error));
    EXPECT_EQ(error, dir.File("fifo") + ": not a regular file");
}

// The release: in/ holds files, links that stay inside and links that
// lead out to out/secret.
class SourceFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(::mkdir(dir_.File("in").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(dir_.File("in/sub").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(dir_.File("out").c_str(), 0755), 0);
        test::WriteFile(dir_.File("in/file"), "file");
        ::chmod(dir_.File("in/file").c_str(), 0750);
        test::WriteFile(dir_.File("in/sub/deep"), "deep");
        test::WriteFile(dir_.File("out/secret"), "secret");
        ::chmod(dir_.File("out/secret").c_str(), 0600);
        Link("file", "in/same");
        Link("../file", "in/sub/up");
        Link("sub", "in/folder");
        Link(dir_.File("out/secret"), "in/absolute");
        Link("../out/secret", "in/relative");
        Link("../out", "in/outside");
        Link(dir_.File("in/file"), "in/absolute-inside");
        ASSERT_EQ(::mkfifo(dir_.File("in/fifo").c_str(), 0600), 0);
    }
    void Link(const std::string& to, const std::string& at) {
        ASSERT_EQ(::symlink(to.c_str(), dir_.File(at).c_str()), 0);
    }
    test::TempDir dir_{"tempix-platform"};
};

TEST_F(SourceFolderTest, LinksAreFollowedOnlyInsideTheFolder) {
    SourceFolder folder;
    std::string error;
    ASSERT_TRUE(folder.Open(dir_.File("in"), error)) << error;
    const struct {
        std::string Below;
        std::string Content; // empty: refused
        std::string Problem;
    } cases[] = {
        {"file", "file", ""},
        {"sub/deep", "deep", ""},
        {"same", "file", ""},
        {"sub/up", "file", ""},
        {"folder/deep", "deep", ""},
        {"sub/../file", "file", ""},
        {"absolute", "", "a link that leads out of " + dir_.File("in")},
        {"relative", "", "a link that leads out of " + dir_.File("in")},
        {"outside/secret", "", "a link that leads out of " + dir_.File("in")},
        {"../out/secret", "", "a link that leads out of " + dir_.File("in")},
        {"sub/../../out/secret", "", "a link that leads out of " + dir_.File("in")},
        {"absolute-inside", "file", ""},
        {"sub", "", "not a regular file"},
        {"fifo", "", "not a regular file"},
        {"missing", "", "No such file or directory"},
    };
    for (const auto& c : cases) {
        const SourceFile file = folder.OpenFile(c.Below);
        if (c.Content.empty()) {
            EXPECT_EQ(file.Fd, -1) << c.Below;
            EXPECT_EQ(file.Problem, c.Problem) << c.Below;
            EXPECT_EQ(file.Missing, c.Below == "missing") << c.Below;
            continue;
        }
        ASSERT_GE(file.Fd, 0) << c.Below << ": " << file.Problem;
        std::string content;
        ASSERT_TRUE(ReadStart(file, 100, content, error));
        EXPECT_EQ(content, c.Content) << c.Below;
    }
    EXPECT_EQ(folder.OpenFile("file").Mode, 0750u);
}

// A walk through ".." is refused by the kernel when a rename anywhere on
// the system races it; on a busy machine that happens all the time, and
// must not make a file inside the folder unreadable.
TEST_F(SourceFolderTest, RenamesElsewhereNeverFailAWalkThroughDotDot) {
    SourceFolder folder;
    std::string error;
    ASSERT_TRUE(folder.Open(dir_.File("in"), error)) << error;
    test::WriteFile(dir_.File("out/a"), "a");
    std::atomic<bool> stop{false};
    std::thread renamer([&] {
        const std::string a = dir_.File("out/a");
        const std::string b = dir_.File("out/b");
        while (!stop.load()) {
            ::rename(a.c_str(), b.c_str());
            ::rename(b.c_str(), a.c_str());
        }
    });
    int failed = 0;
    std::string problem;
    for (int i = 0; i < 2000; ++i) {
        for (const char* below : {"sub/up", "sub/../file"}) {
            const SourceFile file = folder.OpenFile(below);
            if (file.Fd < 0) {
                ++failed;
                problem = below + (": " + file.Problem);
            }
        }
    }
    stop.store(true);
    renamer.join();
    EXPECT_EQ(failed, 0) << problem;
}

// A target folder t/ with an old install in it.
class StagedInstallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(::mkdir(Base().c_str(), 0755), 0);
        test::WriteFile(Base() + "/prog", "old prog");
        test::WriteFile(dir_.File("source"), std::string("new\0bytes", 9));
        ::chmod(dir_.File("source").c_str(), 04750);
        ASSERT_TRUE(sources_.Open(dir_.Path(), error_)) << error_;
    }
    std::string Base() const { return dir_.File("t"); }
    SourceFile Source() const { return sources_.OpenFile("source"); }
    test::TempDir dir_{"tempix-platform"};
    SourceFolder sources_;
    std::string error_;
};

TEST_F(StagedInstallTest, NothingChangesBeforeTheCommitAndEverythingAfter) {
    StagedInstall staged;
    ASSERT_TRUE(staged.StageCopy(Base(), "", "prog", Source(), 04750, error_)) << error_;
    ASSERT_TRUE(staged.StageText(Base(), "new/deeper", "text", "text", 0640, error_)) << error_;
    EXPECT_EQ(test::ReadFile(Base() + "/prog"), "old prog");
    EXPECT_FALSE(std::filesystem::exists(Base() + "/new/deeper/text"));
    EXPECT_EQ(staged.Targets(), (std::vector<std::string>{Base() + "/prog", Base() + "/new/deeper/text"}));

    ASSERT_TRUE(staged.Commit(error_)) << error_;
    EXPECT_EQ(test::ReadFile(Base() + "/prog"), std::string("new\0bytes", 9));
    // The permission bits, without the set-user-id bit.
    EXPECT_EQ(Mode(Base() + "/prog"), 0750u);
    EXPECT_EQ(test::ReadFile(Base() + "/new/deeper/text"), "text");
    EXPECT_EQ(Mode(Base() + "/new/deeper/text"), 0640u);
    EXPECT_EQ(Mode(Base() + "/new/deeper"), 0755u);
    EXPECT_EQ(Entries(Base()), (std::vector<std::string>{"new/", "new/deeper/", "new/deeper/text", "prog"}));
}

TEST_F(StagedInstallTest, WithoutACommitEverythingStagedGoesAgain) {
    {
        StagedInstall staged;
        ASSERT_TRUE(staged.StageCopy(Base(), "", "prog", Source(), 0755, error_)) << error_;
        ASSERT_TRUE(staged.StageCopy(Base(), "made/here", "x", Source(), 0755, error_)) << error_;
        // A folder in the way of a file is found while staging.
        ASSERT_EQ(::mkdir((Base() + "/folder").c_str(), 0755), 0);
        EXPECT_FALSE(staged.StageText(Base(), "", "folder", "x", 0644, error_));
        EXPECT_EQ(error_, Base() + "/folder: a folder is in the way");
    }
    EXPECT_EQ(test::ReadFile(Base() + "/prog"), "old prog");
    EXPECT_EQ(Entries(Base()), (std::vector<std::string>{"folder/", "prog"}));
}

TEST_F(StagedInstallTest, NoTargetFolderIsReachedThroughALink) {
    ASSERT_EQ(::mkdir(dir_.File("elsewhere").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((Base() + "/real").c_str(), 0755), 0);
    ASSERT_EQ(::symlink(dir_.File("elsewhere").c_str(), (Base() + "/link").c_str()), 0);
    ASSERT_EQ(::symlink("../elsewhere", (Base() + "/real/up").c_str()), 0);
    const struct {
        std::string Sub;
        std::string Error;
    } cases[] = {
        {"link", Base() + "/link: a symbolic link, not a folder"},
        {"link/below", Base() + "/link: a symbolic link, not a folder"},
        {"real/up", Base() + "/real/up: a symbolic link, not a folder"},
        {"prog", Base() + "/prog: not a folder"},
    };
    for (const auto& c : cases) {
        StagedInstall staged;
        EXPECT_FALSE(staged.StageText(Base(), c.Sub, "x", "x", 0644, error_)) << c.Sub;
        EXPECT_EQ(error_, c.Error);
    }
    EXPECT_TRUE(Names(dir_.File("elsewhere")).empty());

    // A link in the place of a file is replaced, not written through.
    test::WriteFile(dir_.File("elsewhere/kept"), "kept");
    ASSERT_EQ(::symlink(dir_.File("elsewhere/kept").c_str(), (Base() + "/file").c_str()), 0);
    StagedInstall staged;
    ASSERT_TRUE(staged.StageText(Base(), "", "file", "new", 0644, error_)) << error_;
    ASSERT_TRUE(staged.Commit(error_)) << error_;
    EXPECT_EQ(test::ReadFile(dir_.File("elsewhere/kept")), "kept");
    EXPECT_EQ(test::ReadFile(Base() + "/file"), "new");
}

TEST(InstallFiles, DesktopDataDir) {
    const struct {
        bool Root;
        std::map<std::string, std::string> Vars;
        std::string Dir;
    } cases[] = {
        {true, {}, "/usr/local/share"},
        {true, {{"XDG_DATA_DIRS", "/srv/share/:/usr/share"}}, "/srv/share"},
        {true, {{"XDG_DATA_DIRS", "rel:/opt/share"}}, "/opt/share"},
        {true, {{"XDG_DATA_HOME", "/home/x/.local/share"}}, "/usr/local/share"},
        {false, {{"HOME", "/home/u"}}, "/home/u/.local/share"},
        {false, {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/data/"}}, "/data"},
        {false, {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "relative"}}, "/home/u/.local/share"},
        {false, {{"XDG_DATA_DIRS", "/srv/share"}}, ""},
    };
    for (const auto& c : cases) {
        DataDirEnv env;
        env.Root = c.Root;
        env.Vars = c.Vars;
        EXPECT_EQ(DesktopDataDir(env), c.Dir);
    }
}

} // namespace
} // namespace tempix
