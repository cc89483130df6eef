// Tests of reading INF files into a copy plan, and of what the reader refuses.
#include "infinstall/InfFile.h"

#include <gtest/gtest.h>

namespace tempix {
namespace {

// Parses INF text held in strings, plans its copies and checks either the plan or the refusal. The
// text below is the valid model: With swaps one piece of it, and PlanText runs ParseInf and then
// PlanInf on the result and gathers the outcome in a Planned. Expected line numbers count from 1
// in this text, so adding or removing a line here shifts the numbers in the tests that follow.
const std::string Good = "; tempix.inf\r\n"
                         "[Version]\r\n"
                         "Signature=\"$Windows NT$\"  ; the only signature there is\r\n"
                         "Provider=\"Valdorn\"\r\n"
                         "\r\n"
                         "[DefaultInstall]\r\n"
                         "CopyFiles = Tempix.Files, Tempix.Help\r\n"
                         "\r\n"
                         "[DestinationDirs]\r\n"
                         "Tempix.Files = 16422,Tempix\r\n"
                         "tempix.help = 16422, \"Tempix\\HTML\"\r\n"
                         "[SourceDisksNames]\r\n"
                         "1=\"Tempix; release\",,,\r\n"
                         "[Tempix.Files]\r\n"
                         "tempixd\r\n"
                         "tempix-sim.renamed, tempix-sim\r\n"
                         "[Tempix.Help]\r\n"
                         "index.htm\r\n"
                         "[SourceDisksFiles]\r\n"
                         "tempixd=1\r\n"
                         "TEMPIX-SIM=1\r\n"
                         "index.htm=1,HTML\r\n";

// Replaces the first occurrence of what in Good.
std::string With(const std::string& what, const std::string& by) {
    std::string text = Good;
    text.replace(text.find(what), what.size(), by);
    return text;
}

struct Planned {
    bool Ok = false;
    std::vector<InfCopy> Plan;
    InfError Error;
};

Planned PlanText(const std::string& text, InfDirIds dirIds = {{ProgramFilesDirId, "C:\\opt"}}) {
    Planned p;
    InfFile inf;
    // A parse refusal returns before planning, with Ok still false and Plan empty. PlanInf reports
    // into the same Error, so the refusal cases need not care which step refused.
    if (!ParseInf(text, inf, p.Error)) {
        return p;
    }
    DriveMap drives;
    // C is the one mapped drive; the case with Q:\opt relies on that to be refused.
    drives.SetFolder('C', "/srv/c");
    p.Ok = PlanInf(inf, "/media/release", dirIds, drives, p.Plan, p.Error);
    return p;
}

TEST(InfFile, PlansTheCopies) {
    const Planned p = PlanText(Good);
    ASSERT_TRUE(p.Ok) << p.Error.Line << ": " << p.Error.Text;
    ASSERT_EQ(p.Plan.size(), 3u);
    EXPECT_EQ(p.Plan[0].Source, "/media/release/tempixd");
    EXPECT_EQ(p.Plan[0].Folder, "/srv/c/opt/Tempix");
    EXPECT_EQ(p.Plan[0].WindowsFolder, "C:\\opt\\Tempix");
    EXPECT_EQ(p.Plan[0].Name, "tempixd");
    // Line is where the file stands in its copy list, not its line in [SourceDisksFiles].
    EXPECT_EQ(p.Plan[0].Line, 15);
    // A list entry gives the target name first and the source name second. The source is listed as
    // TEMPIX-SIM, so this also shows that the lookup ignores case.
    EXPECT_EQ(p.Plan[1].Source, "/media/release/tempix-sim");
    EXPECT_EQ(p.Plan[1].Name, "tempix-sim.renamed");
    // HTML in the source comes from index.htm=1,HTML, while HTML in the folder comes from the
    // destination line tempix.help, whose key matches Tempix.Help despite the case.
    EXPECT_EQ(p.Plan[2].Source, "/media/release/HTML/index.htm");
    EXPECT_EQ(p.Plan[2].Folder, "/srv/c/opt/Tempix/HTML");
}

TEST(InfFile, FolderOfADriveRootAndADiskPath) {
    const Planned p =
        PlanText(With("1=\"Tempix; release\",,,", "1=\"d\",,,disk1"), {{ProgramFilesDirId, "C:\\"}});
    ASSERT_TRUE(p.Ok) << p.Error.Text;
    EXPECT_EQ(p.Plan[0].WindowsFolder, "C:\\Tempix");
    EXPECT_EQ(p.Plan[0].Folder, "/srv/c/Tempix");
    // The fourth field of the disk, disk1, goes between the release folder and the file's own
    // HTML.
    EXPECT_EQ(p.Plan[2].Source, "/media/release/disk1/HTML/index.htm");
}

TEST(InfFile, DefaultDestDirServesListsWithoutTheirOwn) {
    // The swap takes away the list's own line, so Tempix.Files falls back to the default;
    // Tempix.Help keeps its line, which wins over the default.
    const Planned p = PlanText(With("Tempix.Files = 16422,Tempix", "DefaultDestDir=16422,Other"));
    ASSERT_TRUE(p.Ok) << p.Error.Text;
    EXPECT_EQ(p.Plan[0].Folder, "/srv/c/opt/Other");
    EXPECT_EQ(p.Plan[2].Folder, "/srv/c/opt/Tempix/HTML");
}

struct Refused {
    const char* Name;
    std::string Text;
    InfDirIds DirIds;
    // The line the error must name; 0 where no line can be blamed, as for a missing [Version].
    int Line;
    std::string Says;
};

class InfRefused : public ::testing::TestWithParam<Refused> {};

TEST_P(InfRefused, NamesTheLine) {
    const Refused& r = GetParam();
    const Planned p = PlanText(r.Text, r.DirIds);
    EXPECT_FALSE(p.Ok);
    EXPECT_EQ(p.Error.Line, r.Line);
    EXPECT_NE(p.Error.Text.find(r.Says), std::string::npos) << p.Error.Text;
}

const InfDirIds Known = {{ProgramFilesDirId, "C:\\opt"}};

INSTANTIATE_TEST_SUITE_P(
    Files, InfRefused,
    ::testing::Values(
        Refused{"UnknownSection", Good + "[Strings]\r\nx=y\r\n", Known, 23, "unknown section [Strings]"},
        Refused{"UnknownDirectoryId", With("16422,Tempix\r\n", "11,Tempix\r\n"), Known, 10,
                "unknown directory id 11"},
        Refused{"NoDirectoryId", With("16422,Tempix\r\n", "x,Tempix\r\n"), Known, 10, "no directory id"},
        Refused{"ProgramFilesUnknown", Good, {{ProgramFilesDirId, ""}}, 10, "cannot be found out"},
        Refused{"UnmappedDrive", Good, {{ProgramFilesDirId, "Q:\\opt"}}, 10, "drive without a folder"},
        Refused{"NoVersion", With("[Version]", "[Versio]"), Known, 0, "no [Version] section"},
        Refused{"WrongSignature", With("$Windows NT$", "$Windows 95$"), Known, 3, "signature"},
        Refused{"OtherInstallKey", With("CopyFiles =", "AddReg ="), Known, 7, "\"AddReg\" is not supported"},
        Refused{"MissingList", With("Tempix.Files, Tempix.Help", "Tempix.Files, Tempix.Docs"), Known, 7,
                "no section [Tempix.Docs]"},
        Refused{"SingleFile", With("Tempix.Files, Tempix.Help", "@tempixd"), Known, 7, "single files"},
        Refused{"NoDestination", With("Tempix.Files = 16422,Tempix\r\n", ""), Known, 13,
                "names no folder for [Tempix.Files]"},
        Refused{"ClimbingOut", With("16422,Tempix\r\n", "16422,..\\etc\r\n"), Known, 10,
                "does not stay below"},
        Refused{"NotListedAsSource", With("tempixd=1\r\n", ""), Known, 15,
                "\"tempixd\" is not listed in [SourceDisksFiles]"},
        Refused{"UnknownDisk", With("tempixd=1\r\n", "tempixd=2\r\n"), Known, 20, "disk 2"},
        Refused{"PathAsName", With("tempixd\r\n", "bin/tempixd\r\n"), Known, 15, "no plain file name"},
        Refused{"CopyFlags", With("tempixd\r\n", "tempixd,,,4\r\n"), Known, 15, "copy flags"},
        Refused{"OpenQuote", With("\"Valdorn\"", "\"Valdorn"), Known, 4, "quote"},
        Refused{"LineBeforeSection", "x=1\r\n" + Good, Known, 1, "before the first section"},
        Refused{"BadSectionLine", With("[Tempix.Help]", "[Tempix.Help"), Known, 17, "[Name]"},
        Refused{"ContinuedLine", With("tempixd\r\n", "tempixd \\\r\n"), Known, 15, "continued"}),
    [](const auto& p) { return std::string(p.param.Name); });

TEST(InfFile, ParsesFieldsAndQuotes) {
    InfFile inf;
    InfError error;
    // The text starts with a UTF-8 byte order mark, which must be dropped for [A] to be read as a
    // section line.
    ASSERT_TRUE(ParseInf(
        "\xEF\xBB\xBF[A]\n\"k=1\" = \"a, b\" , \"say \"\"hi\"\"\" ; note\nplain\n[a]\nmore\n", inf, error));
    ASSERT_EQ(inf.Sections.size(), 1u); // [A] and [a] are one section
    const auto& e = inf.Sections[0].Entries;
    ASSERT_EQ(e.size(), 3u);
    EXPECT_TRUE(e[0].HasKey);
    EXPECT_EQ(e[0].Key, "k=1");
    // Quotes shield the = in the key and the comma in the first field, and a doubled quote inside
    // quotes yields one. The comment after the semicolon is no part of the field.
    EXPECT_EQ(e[0].Fields, (std::vector<std::string>{"a, b", "say \"hi\""}));
    EXPECT_FALSE(e[1].HasKey);
    EXPECT_EQ(e[1].Fields, std::vector<std::string>{"plain"});
    EXPECT_EQ(e[2].Line, 5);
    EXPECT_NE(inf.Find("a"), nullptr);
    EXPECT_EQ(inf.Find("b"), nullptr);
}

} // namespace
} // namespace tempix
