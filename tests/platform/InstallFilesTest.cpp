// Tests of installing files: whole replacement with the mode, folders made, and the desktop's data folder.
#include "platform/InstallFiles.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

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

TEST(InstallFiles, ReplaceKeepsTheModeAndLeavesNoTemporaryFile) {
    test::TempDir dir("tempix-platform");
    const std::string target = dir.File("prog");
    test::WriteFile(target, "old");
    std::string error;
    ASSERT_TRUE(ReplaceFile(target, std::string("new\0bytes", 9), 0750, error)) << error;
    EXPECT_EQ(test::ReadFile(target), std::string("new\0bytes", 9));
    EXPECT_EQ(Mode(target), 0750u);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"prog"});

    std::string content;
    unsigned mode = 0;
    ASSERT_TRUE(ReadWholeFile(target, content, mode, error));
    EXPECT_EQ(mode, 0750u);
    EXPECT_EQ(content.size(), 9u);
}

TEST(InstallFiles, FailuresNameTheFileAndLeaveNothing) {
    test::TempDir dir("tempix-platform");
    std::string error;
    EXPECT_FALSE(ReplaceFile(dir.File("no/such/folder/x"), "x", 0644, error));
    EXPECT_NE(error.find(dir.File("no/such/folder/x")), std::string::npos);

    // A target that is a folder: the rename fails and the temporary file goes.
    ASSERT_EQ(::mkdir(dir.File("folder").c_str(), 0755), 0);
    test::WriteFile(dir.File("folder/inside"), "x");
    EXPECT_FALSE(ReplaceFile(dir.File("folder"), "x", 0644, error));
    EXPECT_NE(error.find("folder"), std::string::npos);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"folder"});

    std::string content;
    unsigned mode = 0;
    EXPECT_FALSE(ReadWholeFile(dir.File("missing"), content, mode, error));
    EXPECT_NE(error.find("missing"), std::string::npos);
    EXPECT_FALSE(ReadWholeFile(dir.File("folder"), content, mode, error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos);
}

TEST(InstallFiles, MakeFolders) {
    test::TempDir dir("tempix-platform");
    std::string error;
    EXPECT_TRUE(MakeFolders(dir.File("a/b/c"), error)) << error;
    EXPECT_EQ(Mode(dir.File("a/b/c")), 0755u);
    EXPECT_TRUE(MakeFolders(dir.File("a/b/c/"), error)); // already there
    test::WriteFile(dir.File("file"), "x");
    EXPECT_FALSE(MakeFolders(dir.File("file/sub"), error));
    EXPECT_EQ(error, dir.File("file") + ": not a folder");
    EXPECT_FALSE(MakeFolders("", error));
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
