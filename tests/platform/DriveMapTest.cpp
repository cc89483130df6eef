// Tests of the drive map and of the shell that maps paths through it.
#include "platform/DriveMap.h"

#include <gtest/gtest.h>

namespace tempix {
namespace {

struct MapCase {
    const char* Name;
    std::string In;
    std::string Default; // with C: as "/"
    std::string Mapped;  // with C: as "/srv/c/" and D: as "/media/d"
};

class DriveMapPaths : public ::testing::TestWithParam<MapCase> {};

TEST_P(DriveMapPaths, MapLikeWine) {
    DriveMap plain;
    EXPECT_EQ(plain.ToLinux(GetParam().In), GetParam().Default);
    DriveMap mapped;
    ASSERT_TRUE(mapped.SetFolder('c', "/srv/c/"));
    ASSERT_TRUE(mapped.SetFolder('D', "/media/d"));
    EXPECT_EQ(mapped.ToLinux(GetParam().In), GetParam().Mapped);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DriveMapPaths,
    ::testing::Values(MapCase{"HelpPage", "C:\\opt\\Tempix\\HTML\\index.htm", "/opt/Tempix/HTML/index.htm",
                              "/srv/c/opt/Tempix/HTML/index.htm"},
                      MapCase{"LowerCaseDrive", "c:\\opt\\x", "/opt/x", "/srv/c/opt/x"},
                      MapCase{"DriveRoot", "C:\\", "/", "/srv/c/"},
                      MapCase{"DriveAlone", "C:", "/", "/srv/c/"},
                      MapCase{"DriveRelative", "C:opt\\x", "/opt/x", "/srv/c/opt/x"},
                      MapCase{"RelativeStaysRelative", "HTML\\index.htm", "HTML/index.htm", "HTML/index.htm"},
                      MapCase{"RootOfCurrentDrive", "\\HTML\\index.htm", "/HTML/index.htm",
                              "/srv/c/HTML/index.htm"},
                      MapCase{"LinuxPathUnchanged", "/opt/Tempix/HTML/index.htm",
                              "/opt/Tempix/HTML/index.htm", "/opt/Tempix/HTML/index.htm"},
                      MapCase{"LinuxInstallPathWithHelpFile", "/opt/Tempix\\HTML\\index.htm",
                              "/opt/Tempix/HTML/index.htm", "/opt/Tempix/HTML/index.htm"},
                      MapCase{"OtherDrive", "D:\\data\\x.log", "", "/media/d/data/x.log"},
                      MapCase{"UnmappedDrive", "E:\\x", "", ""},
                      MapCase{"NetworkShare", "\\\\server\\share\\x", "", ""}, MapCase{"Empty", "", "", ""}),
    [](const ::testing::TestParamInfo<MapCase>& p) { return std::string(p.param.Name); });

TEST(DriveMapTest, SetFolderRefusesWhatIsNoDriveOrFolder) {
    DriveMap map;
    EXPECT_FALSE(map.SetFolder('1', "/x"));
    EXPECT_FALSE(map.SetFolder('D', "relative/x"));
    EXPECT_EQ(map.Folder('D'), "");
    EXPECT_TRUE(map.SetFolder('C', "")); // takes C: away
    EXPECT_EQ(map.ToLinux("C:\\x"), "");
    EXPECT_EQ(map.ToLinux("\\x"), "");
}

TEST(DriveMapTest, LoadsTheStoredDrives) {
    MemoryRegistry reg;
    ASSERT_TRUE(reg.OpenKey(DriveMapKey, true));
    reg.WriteString("D:", "/media/d");
    reg.WriteString("c:", "/srv/c");
    reg.WriteString("E:", "relative");
    reg.WriteString("FF", "/x");
    reg.WriteInteger("G:", 1);
    reg.WriteString("H:", "");
    ASSERT_TRUE(reg.CloseKey());

    DriveMap map;
    ASSERT_TRUE(map.SetFolder('H', "/h"));
    std::vector<std::string> problems = map.Load(reg);
    EXPECT_EQ(map.Folder('D'), "/media/d");
    EXPECT_EQ(map.Folder('C'), "/srv/c");
    EXPECT_EQ(map.Folder('E'), "");
    EXPECT_EQ(map.Folder('G'), "");
    EXPECT_EQ(map.Folder('H'), "");
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_NE(problems[0].find("\"E:\""), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("\"FF\""), std::string::npos) << problems[1];
    EXPECT_NE(problems[2].find("\"G:\""), std::string::npos) << problems[2];
}

TEST(DriveMapTest, MissingKeyKeepsTheDefaults) {
    MemoryRegistry reg;
    DriveMap map;
    EXPECT_TRUE(map.Load(reg).empty());
    EXPECT_EQ(map.Folder('C'), "/");
}

TEST(DriveMapShellTest, MapsPathsBeforeAskingTheShell) {
    RecordingShell inner;
    inner.Existing = {"/opt/Tempix/HTML/index.htm"};
    DriveMap map;
    DriveMapShell shell(inner, map);
    EXPECT_TRUE(shell.FileExists("C:\\opt\\Tempix\\HTML\\index.htm"));
    EXPECT_FALSE(shell.FileExists("C:\\opt\\Tempix\\HTML\\other.htm"));
    EXPECT_FALSE(shell.FileExists("E:\\opt\\Tempix\\HTML\\index.htm"));
    EXPECT_TRUE(shell.OpenDocument("C:\\opt\\Tempix\\HTML\\index.htm"));
    EXPECT_TRUE(shell.OpenDocument("HTML\\index.htm"));
    EXPECT_FALSE(shell.OpenDocument("E:\\x.htm")); // never reaches the shell
    EXPECT_EQ(inner.Opened, (std::vector<std::string>{"/opt/Tempix/HTML/index.htm", "HTML/index.htm"}));
}

} // namespace
} // namespace tempix
