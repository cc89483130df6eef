// Tests of reading INF files into a copy plan, and of what the reader refuses.
#include "infinstall/InfFile.h"

#include <gtest/gtest.h>

namespace tempix {
namespace {

// The INF that the tests change piece by piece. Expected line numbers count its lines from 1,
// comments and blank lines included: CopyFiles is 7, the folder of Tempix.Files 10, the disk 13,
// the entry tempixd 15, index.htm=1,HTML 22. Adding or removing a line here shifts them all. The
// differing case of tempix.help and TEMPIX-SIM is deliberate: such names must match without regard
// to case.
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
    // Stays false when parsing already failed, so a refusal looks the same to a test whichever of
    // the two steps made it.
    bool Ok = false;
    std::vector<InfCopy> Plan;
    InfError Error;
};

// Takes a text through both steps, ParseInf and then PlanInf, with one Error for both. The default
// directory gives C:\opt for the program files.
Planned PlanText(const std::string& text, InfDirIds dirIds = {{ProgramFilesDirId, "C:\\opt"}}) {
    Planned p;
    InfFile inf;
    if (!ParseInf(text, inf, p.Error)) {
        return p;
    }
    DriveMap drives;
    // C is the only drive with a folder, so C:\opt becomes /srv/c/opt, and a path on Q: must be
    // refused.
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
    // The line of the file's own entry, not that of the CopyFiles line which names its list.
    EXPECT_EQ(p.Plan[0].Line, 15);
    // In "tempix-sim.renamed, tempix-sim" the first field is the name at the target and the second
    // the name at the source. The source keeps the spelling of this entry, not TEMPIX-SIM from
    // [SourceDisksFiles].
    EXPECT_EQ(p.Plan[1].Source, "/media/release/tempix-sim");
    EXPECT_EQ(p.Plan[1].Name, "tempix-sim.renamed");
    // This HTML comes from [SourceDisksFiles]; the one in the target folder below comes from
    // [DestinationDirs]. The two are independent of each other.
    EXPECT_EQ(p.Plan[2].Source, "/media/release/HTML/index.htm");
    EXPECT_EQ(p.Plan[2].Folder, "/srv/c/opt/Tempix/HTML");
}

TEST(InfFile, FolderOfADriveRootAndADiskPath) {
    const Planned p =
        PlanText(With("1=\"Tempix; release\",,,", "1=\"d\",,,disk1"), {{ProgramFilesDirId, "C:\\"}});
    ASSERT_TRUE(p.Ok) << p.Error.Text;
    EXPECT_EQ(p.Plan[0].WindowsFolder, "C:\\Tempix");
    EXPECT_EQ(p.Plan[0].Folder, "/srv/c/Tempix");
    // The disk's path comes before the file's subfolder: disk1, then HTML, then the name.
    EXPECT_EQ(p.Plan[2].Source, "/media/release/disk1/HTML/index.htm");
}

TEST(InfFile, DefaultDestDirServesListsWithoutTheirOwn) {
    // This replaces the entry of Tempix.Files only. Tempix.Help keeps its own, which must win over
    // the default.
    const Planned p = PlanText(With("Tempix.Files = 16422,Tempix", "DefaultDestDir=16422,Other"));
    ASSERT_TRUE(p.Ok) << p.Error.Text;
    EXPECT_EQ(p.Plan[0].Folder, "/srv/c/opt/Other");
    EXPECT_EQ(p.Plan[2].Folder, "/srv/c/opt/Tempix/HTML");
}

struct Refused {
    const char* Name;
    std::string Text;
    InfDirIds DirIds;
    // Counted in the changed text, not in Good; 0 when there is no line to blame, as for a missing
    // [Version].
    int Line;
    // Only a part of the message, so the rest of the wording may change freely.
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

// Each way of writing a subfolder that leaves its folder, on the target
// side ([DestinationDirs]) and on the source side ([SourceDisksNames] disk
// paths, [SourceDisksFiles] subfolders): refused with the line, whatever
// the quotes, dots, doubled separators and slashes.
struct Traversal {
    const char* Name;
    // Goes into the text as it stands, so quotes in it are read by the parser and not by the test.
    std::string Written; // as the INF holds it
};

// What counts is the depth after unquoting. "InsideThenOut" goes down to 1 with Tempix, then up to
// 0 and to -1, and is out. In "QuoteThenParents" the doubled quote is a character of the name, so
// x" is one folder and the parents after it still climb. "QuotedHalf" has quotes around only the
// middle of the field. The last four need no dots: a leading separator or a drive letter is
// enough, even without a slash as in D:etc.
const Traversal Traversals[] = {
    {"Parent", "..\\etc"},
    {"QuoteThenParents", "\"x\"\"\\..\\..\\..\\outside\""},
    {"QuotedParents", "\"..\\..\\etc\""},
    {"InsideThenOut", "Tempix\\..\\..\\..\\etc"},
    {"ForwardSlashes", "Tempix/../../../etc"},
    {"DotsAndDoubles", ".\\\\Tempix\\\\.\\..\\\\..\\\\..\\etc"},
    {"TrailingParents", "a\\..\\..\\..\\..\\.."},
    {"MixedSlashes", "a/..\\../..\\../x"},
    {"QuotedHalf", "Tem\"pix\\..\"\\..\\..\\..\\etc"},
    {"Backslash", "\\etc"},
    {"Slash", "/etc"},
    {"Drive", "C:\\etc"},
    {"DriveRelative", "D:etc"},
};

class InfTraversal : public ::testing::TestWithParam<Traversal> {};

TEST_P(InfTraversal, TargetSubfolder) {
    // Replaces the whole field up to the line end, so nothing of the old subfolder is left behind
    // the new one.
    const Planned p = PlanText(With("16422,Tempix\r\n", "16422," + GetParam().Written + "\r\n"));
    EXPECT_FALSE(p.Ok);
    EXPECT_EQ(p.Error.Line, 10);
    EXPECT_NE(p.Error.Text.find("does not stay below its directory"), std::string::npos) << p.Error.Text;
}

TEST_P(InfTraversal, SourceDiskPath) {
    // The path is the fourth field of the disk line; the two empty fields before it must stay, or
    // the path would be read as something else.
    const Planned p = PlanText(With("1=\"Tempix; release\",,,", "1=\"d\",,," + GetParam().Written));
    EXPECT_FALSE(p.Ok);
    EXPECT_EQ(p.Error.Line, 13);
    EXPECT_NE(p.Error.Text.find("does not stay below the INF's folder"), std::string::npos) << p.Error.Text;
}

TEST_P(InfTraversal, SourceSubfolder) {
    // The disk has no path of its own here, so this subfolder is measured from the INF's folder
    // itself.
    const Planned p = PlanText(With("index.htm=1,HTML", "index.htm=1," + GetParam().Written));
    EXPECT_FALSE(p.Ok);
    EXPECT_EQ(p.Error.Line, 22);
    EXPECT_NE(p.Error.Text.find("does not stay below the INF's folder"), std::string::npos) << p.Error.Text;
}

INSTANTIATE_TEST_SUITE_P(Forms, InfTraversal, ::testing::ValuesIn(Traversals),
                         [](const auto& p) { return std::string(p.param.Name); });

TEST(InfFile, SubfoldersThatStayInsideAreNormalised) {
    const struct {
        std::string Written;
        std::string Folder;
        // The part below Base, with forward slashes and no separator at either end; empty when the
        // target is Base itself.
        std::string Sub;
    } cases[] = {
        {"Tempix", "/srv/c/opt/Tempix", "Tempix"},
        {"\".\\Tempix\\\\HTML\\\"", "/srv/c/opt/Tempix/HTML", "Tempix/HTML"},
        {"x\\..\\Tempix", "/srv/c/opt/Tempix", "Tempix"},
        {"Tempix//HTML/", "/srv/c/opt/Tempix/HTML", "Tempix/HTML"},
        {"Tempix\\..", "/srv/c/opt", ""},
        {"", "/srv/c/opt", ""},
    };
    // "Tempix\.." goes down and back up to the directory itself. That is still inside, unlike one
    // more step up, and so is a field left empty.
    for (const auto& c : cases) {
        const Planned p = PlanText(With("16422,Tempix\r\n", "16422," + c.Written + "\r\n"));
        ASSERT_TRUE(p.Ok) << c.Written << ": " << p.Error.Text;
        EXPECT_EQ(p.Plan[0].Folder, c.Folder) << c.Written;
        // Base must be the same for every spelling, as it is the folder of the directory id
        // without the subfolder.
        EXPECT_EQ(p.Plan[0].Base, "/srv/c/opt");
        EXPECT_EQ(p.Plan[0].Sub, c.Sub) << c.Written;
    }
    const Planned p = PlanText(With("index.htm=1,HTML", "index.htm=1,.\\x\\..\\\\HTML\\."));
    ASSERT_TRUE(p.Ok) << p.Error.Text;
    EXPECT_EQ(p.Plan[2].Source, "/media/release/HTML/index.htm");
    EXPECT_EQ(p.Plan[2].SourceFolder, "/media/release");
    // Includes the file name, unlike Sub on the target side. SourceFolder, a slash and SourceBelow
    // together make Source.
    EXPECT_EQ(p.Plan[2].SourceBelow, "HTML/index.htm");
}

TEST(InfFile, APathOfTheProgramFilesFolderIsCheckedToo) {
    // The folder of the directory id, from the store, is normalised before
    // the target is held against it.
    const Planned p =
        PlanText(With("16422,Tempix\r\n", "16422,..\\Tempix\r\n"), {{ProgramFilesDirId, "C:\\opt\\x\\.."}});
    EXPECT_FALSE(p.Ok);
    EXPECT_EQ(p.Error.Line, 10);
    // C:\opt\x\.. comes down to /srv/c/opt, and ..\Tempix from there is /srv/c/Tempix, which is
    // outside. The message must name the folder in its normalised form.
    EXPECT_NE(p.Error.Text.find("outside /srv/c/opt)"), std::string::npos) << p.Error.Text;
    // Good itself is without fault here; it is the directory "opt", having neither drive nor root,
    // that is refused.
    const Planned relative = PlanText(Good, {{ProgramFilesDirId, "opt"}});
    EXPECT_FALSE(relative.Ok);
    EXPECT_NE(relative.Error.Text.find("is no absolute folder"), std::string::npos) << relative.Error.Text;
}

// Names with control characters are refused, and messages never carry one.
TEST(InfFile, ControlCharactersAreRefused) {
    // A carriage return ends a line only together with the newline, so the one in "a\rb" stays in
    // the name and is refused. The bytes C2 9B are the UTF-8 form of the control character U+009B
    // and are shown as one \x9b. Some literals are split because a hex escape takes in every hex
    // digit that follows: "\x1b16422" would be read as a single escape.
    const struct {
        std::string From;
        std::string To;
        int Line;
        std::string Says;
    } cases[] = {
        {"tempixd\r\n", "temp\x1b[2Jixd\r\n", 15, "file name \"temp\\x1b[2Jixd\" holds a control character"},
        {"tempixd\r\n", "a\rb\r\n", 15, "file name \"a\\x0db\" holds a control character"},
        {"tempixd\r\n", "tempixd,src\x7f\r\n", 15, "file name \"src\\x7f\" holds a control character"},
        {"tempixd\r\n",
         "x\xc2\x9b"
         "31m\r\n",
         15, "file name \"x\\x9b31m\" holds a control character"},
        {"16422,Tempix\r\n", "16422,Tem\x1bpix\r\n", 10,
         "subfolder \"Tem\\x1bpix\" holds a control character"},
        {"index.htm=1,HTML", "index.htm=1,HT\x07ML", 22, "subfolder \"HT\\x07ML\" holds a control character"},
        {"1=\"Tempix; release\",,,", "1=\"d\",,,d\x1b", 13, "disk path \"d\\x1b\" holds a control character"},
        {"16422,Tempix\r\n",
         "\x1b"
         "16422,Tempix\r\n",
         10, "\"\\x1b16422\" is no directory id"},
    };
    for (const auto& c : cases) {
        const Planned p = PlanText(With(c.From, c.To));
        EXPECT_FALSE(p.Ok) << c.Says;
        EXPECT_EQ(p.Error.Line, c.Line) << c.Says;
        // Compared whole, not in part, so that the escaped form of the character is checked as
        // well.
        EXPECT_EQ(p.Error.Text, c.Says);
    }
    // UTF-8 that is no control character is a name like any other.
    const Planned p = PlanText(With("tempixd\r\n", "temp\xc3\xa9ixd, tempixd\r\n"));
    // C3 A9 is U+00E9, above the control characters. The source stays tempixd, since the new name
    // is not listed in [SourceDisksFiles].
    ASSERT_TRUE(p.Ok) << p.Error.Text;
    EXPECT_EQ(p.Plan[0].Name, "temp\xc3\xa9ixd");
}

TEST(InfFile, NormalPathAndPathBelow) {
    // A parent step at the root is dropped, so "/a/../../b" is "/b". A relative path has no such
    // floor and keeps what it could not undo: "a/../.." is "..". A path with nothing left becomes
    // ".", never an empty string.
    const struct {
        std::string Path;
        std::string Normal;
    } paths[] = {
        {"/a//b/./c/", "/a/b/c"}, {"/a/../../b", "/b"},  {"/..", "/"},
        {"a/../..", ".."},        {"./a/./", "a"},       {"", "."},
        {"a/b/../../", "."},      {"../a/../b", "../b"},
    };
    for (const auto& c : paths) {
        EXPECT_EQ(NormalPath(c.Path), c.Normal) << c.Path;
    }
    std::string rest;
    EXPECT_TRUE(PathBelow("/a/b", "/a", rest));
    EXPECT_EQ(rest, "b");
    // A folder counts as below itself, with an empty rest; a caller that needs a true subfolder
    // must look at rest too.
    EXPECT_TRUE(PathBelow("/a", "/a", rest));
    EXPECT_EQ(rest, "");
    // The root already ends in the slash that otherwise has to follow the folder, so it is a case
    // of its own.
    EXPECT_TRUE(PathBelow("/a", "/", rest));
    EXPECT_EQ(rest, "a");
    // Whole path parts are compared: "/ab" begins with the letters of "/a" but is a neighbour, not
    // a child.
    EXPECT_FALSE(PathBelow("/ab", "/a", rest));
    EXPECT_FALSE(PathBelow("/", "/a", rest));
    // "." holds the relative paths that do not begin with a parent step; an absolute path is never
    // below it.
    EXPECT_TRUE(PathBelow("x/y", ".", rest));
    EXPECT_FALSE(PathBelow("../y", ".", rest));
    EXPECT_FALSE(PathBelow("/y", ".", rest));
}

TEST(InfFile, ParsesFieldsAndQuotes) {
    InfFile inf;
    InfError error;
    // The text begins with a UTF-8 byte order mark, which must not hide the first section line,
    // and its lines end in a bare newline instead of the pair used in Good.
    ASSERT_TRUE(ParseInf(
        "\xEF\xBB\xBF[A]\n\"k=1\" = \"a, b\" , \"say \"\"hi\"\"\" ; note\nplain\n[a]\nmore\n", inf, error));
    ASSERT_EQ(inf.Sections.size(), 1u); // [A] and [a] are one section
    const auto& e = inf.Sections[0].Entries;
    ASSERT_EQ(e.size(), 3u);
    EXPECT_TRUE(e[0].HasKey);
    // The equals sign inside the quotes belongs to the key; only the one outside divides key and
    // fields.
    EXPECT_EQ(e[0].Key, "k=1");
    // Quotes keep the comma in "a, b", a doubled quote inside them stands for one, and the note
    // after the semicolon is gone.
    EXPECT_EQ(e[0].Fields, (std::vector<std::string>{"a, b", "say \"hi\""}));
    EXPECT_FALSE(e[1].HasKey);
    EXPECT_EQ(e[1].Fields, std::vector<std::string>{"plain"});
    EXPECT_EQ(e[2].Line, 5);
    // The section was first written [A]; Find disregards case, and gives null for a name that is
    // not there.
    EXPECT_NE(inf.Find("a"), nullptr);
    EXPECT_EQ(inf.Find("b"), nullptr);
}

} // namespace
} // namespace tempix
