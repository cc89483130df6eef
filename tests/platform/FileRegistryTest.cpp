// Tests of the file registry: format, hand-written files, commits, locking, paths.
#include "platform/FileRegistry.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include "support/Files.h"
#include "support/RegFixtures.h"
#include "support/TempDir.h"

namespace tempix {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const char* SettingsKey = "\\SOFTWARE\\Valdorn\\Tempix";

using test::ReadFile;
using test::WriteFile;

class FileRegistryTest : public ::testing::Test {
  protected:
    test::TempDir tmp_{"tempix-reg"};
    fs::path dir_ = tmp_.Path();
    fs::path file_ = dir_ / "registry.reg";
};

// ---- the format ----

TEST_F(FileRegistryTest, SavedValuesReadBackAndFileIsCanonical) {
    {
        FileRegistry reg(file_.string());
        ASSERT_TRUE(reg.OpenKey(SettingsKey, true));
        EXPECT_TRUE(reg.WriteInteger("State", 2));
        EXPECT_TRUE(reg.WriteInteger("Minus", -1));
        EXPECT_TRUE(reg.WriteString("Logname", "C:\\log \"one\"\nnext\rend"));
        EXPECT_TRUE(reg.WriteString("Empty", ""));
        EXPECT_TRUE(reg.WriteString("Utf8", "Gr\xc3\xbc\xc3\x9f"));
        EXPECT_TRUE(reg.CloseKey());
    }
    EXPECT_EQ(ReadFile(file_), "REGEDIT4\n"
                               "\n"
                               "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn\\Tempix]\n"
                               "\"State\"=dword:00000002\n"
                               "\"Minus\"=dword:ffffffff\n"
                               "\"Logname\"=\"C:\\\\log \\\"one\\\"\\nnext\\rend\"\n"
                               "\"Empty\"=\"\"\n"
                               "\"Utf8\"=\"Gr\xc3\xbc\xc3\x9f\"\n");

    FileRegistry reg(file_.string());
    ASSERT_TRUE(reg.OpenKey(SettingsKey, false));
    std::int32_t n = 0;
    std::string s;
    EXPECT_TRUE(reg.ReadInteger("State", n));
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(reg.ReadInteger("Minus", n));
    EXPECT_EQ(n, -1);
    EXPECT_TRUE(reg.ReadString("Logname", s));
    EXPECT_EQ(s, "C:\\log \"one\"\nnext\rend");
    EXPECT_TRUE(reg.ReadString("Empty", s));
    EXPECT_EQ(s, "");
    EXPECT_TRUE(reg.ReadString("Utf8", s));
    EXPECT_EQ(s, "Gr\xc3\xbc\xc3\x9f");
    EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"State", "Minus", "Logname", "Empty", "Utf8"}));
    EXPECT_TRUE(reg.CloseKey());
}

// Files as a person or another tool writes them.
struct HandCase {
    const char* Name;
    std::string Text;
};

class HandWrittenFile : public FileRegistryTest, public ::testing::WithParamInterface<HandCase> {};

TEST_P(HandWrittenFile, Loads) {
    WriteFile(file_, GetParam().Text);
    FileRegistry reg(file_.string());
    ASSERT_TRUE(reg.OpenKey(SettingsKey, false)) << reg.LastError();
    EXPECT_EQ(reg.LastError(), "");
    std::int32_t n = 0;
    std::string s;
    EXPECT_TRUE(reg.ReadInteger("State", n));
    EXPECT_EQ(n, 0x1c);
    EXPECT_TRUE(reg.ReadString("Logname", s));
    EXPECT_EQ(s, "C:\\Program Files\\a \"b\"");
    EXPECT_TRUE(reg.CloseKey());
}

const std::string SampleBody = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn\\Tempix]\n"
                               "\"State\"=dword:0000001c\n"
                               "\"Logname\"=\"C:\\\\Program Files\\\\a \\\"b\\\"\"\n";

std::string Crlf(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, HandWrittenFile,
    ::testing::Values(
        HandCase{"Regedit4Lf", "REGEDIT4\n\n" + SampleBody},
        HandCase{"Version5Crlf", Crlf("Windows Registry Editor Version 5.00\n\n" + SampleBody)},
        HandCase{"Utf8Bom", "\xEF\xBB\xBFREGEDIT4\n" + SampleBody},
        HandCase{"Utf16LeAsWindowsExports",
                 test::Utf16Le(Crlf("Windows Registry Editor Version 5.00\n\n" + SampleBody))},
        HandCase{"NoFinalLineEnd", "REGEDIT4\n" + SampleBody.substr(0, SampleBody.size() - 1)},
        HandCase{"CommentsBlanksAndIndent", "\n; settings of the driver\nREGEDIT4\n\n; the key\n"
                                            "  [HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn\\Tempix]   ; main key\n"
                                            "\n   ; state\n"
                                            "\"State\" = dword:0000001c   ; 28\n\n"
                                            "\"Logname\"=\"C:\\\\Program Files\\\\a \\\"b\\\"\" ; path\n"},
        HandCase{"CaseOfNamesAndHex", "REGEDIT4\n[hkey_local_machine\\software\\VALDORN\\tempix\\]\n"
                                      "\"STATE\"=DWORD:1C\n"
                                      "\"logname\"=\"C:\\\\Program Files\\\\a \\\"b\\\"\"\n"},
        // Single backslashes that start no escape are taken as they stand.
        HandCase{"SingleBackslashesInPath", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn\\Tempix]\n"
                                            "\"State\"=dword:0000001c\n"
                                            "\"Logname\"=\"C:\\Program Files\\a \\\"b\\\"\"\n"},
        HandCase{"LaterValueWinsAndKeysMerge", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn\\Tempix]\n"
                                               "\"State\"=dword:1\n"
                                               "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn]\n\"x\"=\"y\"\n" +
                                                   SampleBody}),
    [](const ::testing::TestParamInfo<HandCase>& p) { return std::string(p.param.Name); });

TEST_F(FileRegistryTest, UnnamedValueRoundTrips) {
    WriteFile(file_, "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\n@=\"default\"\n");
    FileRegistry reg(file_.string());
    ASSERT_TRUE(reg.OpenKey("SOFTWARE\\X", true));
    std::string s;
    EXPECT_TRUE(reg.ReadString("", s));
    EXPECT_EQ(s, "default");
    EXPECT_TRUE(reg.WriteInteger("n", 1));
    EXPECT_TRUE(reg.CloseKey());
    EXPECT_EQ(ReadFile(file_),
              "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\n@=\"default\"\n\"n\"=dword:00000001\n");
}

// Files that cannot be read as a registry: the line and the fault are named.
struct BadCase {
    const char* Name;
    std::string Text;
    const char* Error; // expected part of LastError()
};

class UnparsableFile : public FileRegistryTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(UnparsableFile, ReadsAsEmptyAndNamesTheFault) {
    WriteFile(file_, GetParam().Text);
    FileRegistry reg(file_.string());
    EXPECT_FALSE(reg.OpenKey(SettingsKey, false));
    EXPECT_NE(reg.LastError().find(GetParam().Error), std::string::npos) << reg.LastError();
    EXPECT_NE(reg.LastError().find(file_.string()), std::string::npos) << reg.LastError();
}

const std::string HeaderAndKey = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn\\Tempix]\n";

INSTANTIATE_TEST_SUITE_P(
    Faults, UnparsableFile,
    ::testing::Values(
        BadCase{"Garbage",
                "\x7f"
                "ELF\x01\x02\x03",
                "line 1: expected the header"},
        BadCase{"EmptyFile", "", "line 1: empty file"}, BadCase{"OnlyBlankLines", "\n\n", "empty file"},
        BadCase{"NoHeader", SampleBody, "line 1: expected the header"},
        BadCase{"ValueBeforeKey", "REGEDIT4\n\"State\"=dword:1\n",
                "line 2: value \"State\" before the first key"},
        BadCase{"NineHexDigits", HeaderAndKey + "\"State\"=dword:000000001\n",
                "line 3: value of \"State\" is not 1 to 8 hex"},
        BadCase{"NoHexDigits", HeaderAndKey + "\"State\"=dword:\n",
                "line 3: value of \"State\" is not 1 to 8 hex"},
        BadCase{"NotHex", HeaderAndKey + "\"State\"=dword:12g4\n",
                "line 3: value of \"State\" is not 1 to 8 hex"},
        BadCase{"TornInText", HeaderAndKey + "\"State\"=dword:1\n\"Logname\"=\"/var/log/te",
                "line 4: text of \"Logname\" without closing quote"},
        BadCase{"TornInName", HeaderAndKey + "\"Sta", "line 3: value name without closing quote"},
        BadCase{"TornByNuls", HeaderAndKey + "\"State\"=dword:1\n\0\0\0\0"s, "line 4: NUL byte"},
        BadCase{"NoEquals", HeaderAndKey + "\"State\" dword:1\n", "line 3: \"=\" missing"},
        BadCase{"JunkAfterValue", HeaderAndKey + "\"State\"=dword:1 2\n",
                "line 3: unexpected text after the value"},
        BadCase{"UnclosedKey", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\n",
                "line 2: key line without closing"},
        BadCase{"OtherRoot", "REGEDIT4\n[HKEY_CURRENT_USER\\Software]\n",
                "line 2: key \"HKEY_CURRENT_USER\\Software\" is not under"},
        BadCase{"BareWord", HeaderAndKey + "State=1\n", "line 3: expected a key"},
        BadCase{"UnknownType", HeaderAndKey + "\"State\"=int:2\n",
                "line 3: value \"State\" has unknown type \"int\""},
        BadCase{"BadHexByte", HeaderAndKey + "\"State\"=hex:02,0x\n",
                "line 3: value \"State\": \"0x\" is not"}),
    [](const ::testing::TestParamInfo<BadCase>& p) { return std::string(p.param.Name); });

TEST_F(FileRegistryTest, UnparsableFileIsKeptAsBadAtTheNextSave) {
    const std::string torn = HeaderAndKey + "\"State\"=dword:1\n\"Logname\"=\"/var/lo";
    WriteFile(file_, torn);
    WriteFile(dir_ / "registry.reg.bad", "an older bad file");
    FileRegistry reg(file_.string());
    ASSERT_TRUE(reg.OpenKey(SettingsKey, true));
    std::int32_t n = 0;
    EXPECT_FALSE(reg.ReadInteger("State", n)); // the torn content is not taken
    EXPECT_EQ(reg.GetValueNames(), std::vector<std::string>{});
    EXPECT_TRUE(reg.WriteInteger("Baud", 28));
    EXPECT_EQ(ReadFile(file_), torn); // nothing happens before the commit
    EXPECT_TRUE(reg.CloseKey());
    EXPECT_NE(reg.LastError().find("line 4"), std::string::npos) << reg.LastError();
    EXPECT_NE(reg.LastError().find("registry.reg.bad"), std::string::npos) << reg.LastError();

    EXPECT_EQ(ReadFile(dir_ / "registry.reg.bad"), torn);
    EXPECT_EQ(ReadFile(file_),
              "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn\\Tempix]\n\"Baud\"=dword:0000001c\n");

    // The file is sound again: the next save keeps the .bad and adds nothing.
    ASSERT_TRUE(reg.OpenKey(SettingsKey, false));
    EXPECT_EQ(reg.LastError(), "");
    EXPECT_TRUE(reg.WriteInteger("State", 1));
    EXPECT_TRUE(reg.CloseKey());
    EXPECT_EQ(reg.LastError(), "");
    EXPECT_EQ(ReadFile(dir_ / "registry.reg.bad"), torn);
}

// ---- the semantics of keys and commits ----

TEST_F(FileRegistryTest, MissingFileIsEmptyAndOpenWithoutCreateFails) {
    FileRegistry reg(file_.string());
    EXPECT_FALSE(reg.OpenKey(SettingsKey, false));
    EXPECT_EQ(reg.LastError(), "");
    EXPECT_FALSE(fs::exists(file_));
    std::int32_t n = 0;
    EXPECT_FALSE(reg.ReadInteger("State", n));
    EXPECT_FALSE(reg.WriteInteger("State", 1)); // no key open
    EXPECT_FALSE(reg.CloseKey());
}

TEST_F(FileRegistryTest, CreatedKeyWithoutValuesIsStored) {
    FileRegistry reg(file_.string());
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Valdorn\\", true));
    EXPECT_TRUE(reg.CloseKey());
    EXPECT_EQ(ReadFile(file_), "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn]\n");
    EXPECT_TRUE(reg.OpenKey("software\\valdorn", false));
    EXPECT_TRUE(reg.CloseKey());
    EXPECT_FALSE(reg.OpenKey(SettingsKey, false)); // a parent key is not its child
}

TEST_F(FileRegistryTest, OpeningWithoutWritesLeavesTheFileAlone) {
    WriteFile(file_, "REGEDIT4\n; hand comment\n" + SampleBody);
    FileRegistry reg(file_.string());
    ASSERT_TRUE(reg.OpenKey(SettingsKey, true));
    EXPECT_TRUE(reg.CloseKey());
    EXPECT_EQ(ReadFile(file_), "REGEDIT4\n; hand comment\n" + SampleBody);
}

TEST_F(FileRegistryTest, TypesAreChecked) {
    WriteFile(file_, HeaderAndKey + "\"Num\"=dword:5\n\"Text\"=\"5\"\n");
    FileRegistry reg(file_.string());
    ASSERT_TRUE(reg.OpenKey(SettingsKey, false));
    std::int32_t n = 7;
    std::string s = "kept";
    EXPECT_FALSE(reg.ReadInteger("Text", n));
    EXPECT_EQ(n, 7);
    EXPECT_FALSE(reg.ReadInteger("Missing", n));
    EXPECT_FALSE(reg.ReadString("Num", s));
    EXPECT_TRUE(reg.ReadString("Missing", s));
    EXPECT_EQ(s, "");
    // A write may change the type of a value, as the system registry allows.
    EXPECT_TRUE(reg.WriteString("Num", "now text"));
    EXPECT_TRUE(reg.ReadString("Num", s));
    EXPECT_EQ(s, "now text");
    EXPECT_TRUE(reg.CloseKey());
}

TEST_F(FileRegistryTest, TextWithNulIsRefused) {
    FileRegistry reg(file_.string());
    ASSERT_TRUE(reg.OpenKey(SettingsKey, true));
    EXPECT_FALSE(reg.WriteString("Logname", std::string("a\0b", 3)));
    EXPECT_NE(reg.LastError().find("NUL"), std::string::npos);
    EXPECT_TRUE(reg.CloseKey());
    std::string s = "x";
    ASSERT_TRUE(reg.OpenKey(SettingsKey, false));
    EXPECT_TRUE(reg.ReadString("Logname", s));
    EXPECT_EQ(s, "");
    EXPECT_TRUE(reg.CloseKey());
}

TEST_F(FileRegistryTest, NamesMatchInAnyCaseAndKeepTheirWrittenCase) {
    WriteFile(file_, "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\valdorn\\TEMPIX]\n\"state\"=dword:1\n");
    FileRegistry reg(file_.string());
    ASSERT_TRUE(reg.OpenKey(SettingsKey, false));
    std::int32_t n = 0;
    EXPECT_TRUE(reg.ReadInteger("STATE", n));
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(reg.WriteInteger("State", 3));
    EXPECT_TRUE(reg.WriteInteger("ComPort", 2));
    EXPECT_TRUE(reg.CloseKey());
    EXPECT_EQ(ReadFile(file_), "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\valdorn\\TEMPIX]\n"
                               "\"state\"=dword:00000003\n\"ComPort\"=dword:00000002\n");
}

TEST_F(FileRegistryTest, WritesAreCommittedAtCloseOnTopOfOtherSaves) {
    FileRegistry first(file_.string());
    FileRegistry second(file_.string());
    ASSERT_TRUE(first.OpenKey(SettingsKey, true));
    EXPECT_TRUE(first.WriteInteger("State", 1));
    EXPECT_TRUE(first.WriteInteger("Shared", 1));
    std::int32_t n = 0;
    EXPECT_TRUE(first.ReadInteger("State", n)); // reads see the session's writes
    EXPECT_EQ(n, 1);
    EXPECT_FALSE(fs::exists(file_));

    // Another program saves in between, into this key and into another one.
    ASSERT_TRUE(second.OpenKey(SettingsKey, true));
    EXPECT_TRUE(second.WriteInteger("Baud", 28));
    EXPECT_TRUE(second.WriteInteger("Shared", 2));
    EXPECT_TRUE(second.CloseKey());
    ASSERT_TRUE(second.OpenKey("\\SOFTWARE\\Valdorn", true));
    EXPECT_TRUE(second.WriteString("TEMPIX_InstPath", "C:\\opt\\Tempix"));
    EXPECT_TRUE(second.CloseKey());

    EXPECT_TRUE(first.CloseKey());
    EXPECT_EQ(ReadFile(file_), "REGEDIT4\n\n"
                               "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn\\Tempix]\n"
                               "\"Baud\"=dword:0000001c\n"
                               "\"Shared\"=dword:00000001\n"
                               "\"State\"=dword:00000001\n\n"
                               "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn]\n"
                               "\"TEMPIX_InstPath\"=\"C:\\\\opt\\\\Tempix\"\n");
}

TEST_F(FileRegistryTest, OpeningAnotherKeyCommitsTheOpenOne) {
    FileRegistry reg(file_.string());
    ASSERT_TRUE(reg.OpenKey(SettingsKey, true));
    EXPECT_TRUE(reg.WriteInteger("State", 1));
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Valdorn", true));
    EXPECT_NE(ReadFile(file_).find("\"State\"=dword:00000001"), std::string::npos);
    EXPECT_TRUE(reg.CloseKey());
}

// ---- real exports ----

class ExportFile : public FileRegistryTest, public ::testing::WithParamInterface<const char*> {};

// As a registry component reads them: strings and expandable strings
// read as text, DWORDs as numbers, any other type fails that one read.
TEST_P(ExportFile, ReadsEachValueByItsType) {
    WriteFile(file_, test::RegFixture(GetParam()));
    FileRegistry reg(file_.string());
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Valdorn", false)) << reg.LastError();
    EXPECT_EQ(reg.LastError(), "");
    std::string s;
    EXPECT_TRUE(reg.ReadString("", s));
    EXPECT_EQ(s, "Valdorn instruments");
    EXPECT_TRUE(reg.ReadString("InstallRoot", s));
    EXPECT_EQ(s, "%ProgramFiles%\\Tempix"); // variables stay as they stand
    EXPECT_TRUE(reg.ReadString("TEMPIX_InstPath", s));
    EXPECT_EQ(s, "C:\\Program Files\\Tempix");

    ASSERT_TRUE(reg.OpenKey(SettingsKey, false));
    std::int32_t n = 0;
    EXPECT_TRUE(reg.ReadInteger("ComPort", n));
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(reg.ReadString("Logname", s));
    EXPECT_EQ(s, "%TEMP%\\tempix.log");
    for (const char* other : {"WindowPlacement", "RecentLogs", "InstalledAt", "Placeholder"}) {
        s = "kept";
        n = 7;
        EXPECT_FALSE(reg.ReadString(other, s)) << other;
        EXPECT_FALSE(reg.ReadInteger(other, n)) << other;
        EXPECT_EQ(s, "kept");
        EXPECT_EQ(n, 7);
    }
    EXPECT_FALSE(reg.ReadInteger("Logname", n));
    EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"State", "ComPort", "Logname", "WindowPlacement",
                                                             "RecentLogs", "InstalledAt", "Placeholder"}));
    EXPECT_TRUE(reg.CloseKey());
}

// A save keeps every key and value it does not write, whatever their type.
TEST_P(ExportFile, SaveKeepsWhatItDoesNotWrite) {
    const std::string original = test::RegFixture(GetParam());
    WriteFile(file_, original);
    FileRegistry reg(file_.string());
    ASSERT_TRUE(reg.OpenKey(SettingsKey, true));
    EXPECT_TRUE(reg.WriteInteger("State", 2));
    EXPECT_TRUE(reg.WriteString("Logname", "/var/log/tempix.log"));
    EXPECT_TRUE(reg.CloseKey()) << reg.LastError();

    std::string error;
    std::optional<RegFile> expected = ParseRegText(original, error);
    ASSERT_TRUE(expected.has_value()) << error;
    RegValues& settings = *expected->Keys.Find(SettingsKey);
    settings.Set("State", RegValue::OfDword(2));
    settings.Set("Logname", RegValue::OfText("/var/log/tempix.log")); // now a plain string
    EXPECT_EQ(ReadFile(file_), FormatRegText(*expected));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ExportFile, test::RegExportFixtures(), test::RegExportName);

TEST_F(FileRegistryTest, TypesWrittenAsBytesReadAsTheirType) {
    WriteFile(file_, HeaderAndKey +
                         "\"D\"=hex(4):78,56,34,12\n\"Short\"=hex(4):01,02,03\n"
                         "\"S\"=hex(1):61,62,00\n\"NoNul\"=hex(2):61,62\n\"Big\"=hex(5):00,00,00,01\n");
    FileRegistry reg(file_.string());
    ASSERT_TRUE(reg.OpenKey(SettingsKey, false)) << reg.LastError();
    std::int32_t n = 0;
    std::string s;
    EXPECT_TRUE(reg.ReadInteger("D", n));
    EXPECT_EQ(n, 0x12345678);
    EXPECT_FALSE(reg.ReadInteger("Short", n));
    EXPECT_FALSE(reg.ReadInteger("Big", n)); // a big-endian DWORD is another type
    EXPECT_TRUE(reg.ReadString("S", s));
    EXPECT_EQ(s, "ab");
    EXPECT_TRUE(reg.ReadString("NoNul", s));
    EXPECT_EQ(s, "ab");
    EXPECT_TRUE(reg.CloseKey());
}

// ---- the file system ----

TEST_F(FileRegistryTest, FileIs0644WhateverTheUmask) {
    mode_t old = ::umask(077);
    FileRegistry reg(file_.string());
    ASSERT_TRUE(reg.OpenKey(SettingsKey, true));
    EXPECT_TRUE(reg.WriteInteger("State", 1));
    EXPECT_TRUE(reg.CloseKey());
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(file_.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_TRUE(fs::exists(dir_ / "registry.reg.lock"));
    // No temporary file is left behind.
    for (const auto& e : fs::directory_iterator(dir_)) {
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
}

// A settings file the user made private is not opened up by a save.
TEST_F(FileRegistryTest, SaveKeepsTheModeOfTheFileItReplaces) {
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0644}}) {
        {
            FileRegistry reg(file_.string());
            ASSERT_TRUE(reg.OpenKey(SettingsKey, true));
            EXPECT_TRUE(reg.WriteInteger("State", 1));
            EXPECT_TRUE(reg.CloseKey());
        }
        ASSERT_EQ(::chmod(file_.c_str(), mode), 0);
        FileRegistry reg(file_.string());
        ASSERT_TRUE(reg.OpenKey(SettingsKey, true));
        EXPECT_TRUE(reg.WriteInteger("State", 2));
        EXPECT_TRUE(reg.CloseKey());
        struct stat st {};
        ASSERT_EQ(::stat(file_.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
}

TEST_F(FileRegistryTest, MissingFoldersAreMadeOnCreateOnly) {
    fs::path nested = dir_ / "a" / "b" / "registry.reg";
    FileRegistry reg(nested.string());
    EXPECT_FALSE(reg.OpenKey(SettingsKey, false));
    EXPECT_FALSE(fs::exists(dir_ / "a"));

    mode_t old = ::umask(077);
    ASSERT_TRUE(reg.OpenKey(SettingsKey, true)) << reg.LastError();
    ::umask(old);
    EXPECT_TRUE(reg.WriteInteger("State", 1));
    EXPECT_TRUE(reg.CloseKey()) << reg.LastError();
    for (const fs::path& p : {dir_ / "a", dir_ / "a" / "b"}) {
        struct stat st {};
        ASSERT_EQ(::stat(p.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0755u) << p;
    }
    EXPECT_TRUE(fs::exists(nested));
}

TEST_F(FileRegistryTest, FolderThatCannotBeMadeRefusesCreate) {
    WriteFile(dir_ / "plain", "a file, not a folder");
    FileRegistry reg((dir_ / "plain" / "registry.reg").string());
    EXPECT_FALSE(reg.OpenKey(SettingsKey, true));
    EXPECT_NE(reg.LastError().find("cannot create folder"), std::string::npos) << reg.LastError();
}

TEST_F(FileRegistryTest, ReadOnlyFolderRefusesCreateButReads) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes to any folder";
    }
    {
        FileRegistry reg(file_.string());
        ASSERT_TRUE(reg.OpenKey(SettingsKey, true));
        EXPECT_TRUE(reg.WriteInteger("State", 1));
        EXPECT_TRUE(reg.CloseKey());
    }
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    FileRegistry reg(file_.string());
    EXPECT_FALSE(reg.OpenKey(SettingsKey, true));
    EXPECT_NE(reg.LastError().find("cannot write to folder"), std::string::npos) << reg.LastError();
    ASSERT_TRUE(reg.OpenKey(SettingsKey, false));
    std::int32_t n = 0;
    EXPECT_TRUE(reg.ReadInteger("State", n));
    EXPECT_TRUE(reg.WriteInteger("State", 2));
    EXPECT_FALSE(reg.CloseKey()); // the commit cannot happen
    EXPECT_FALSE(reg.LastError().empty());
    EXPECT_NE(ReadFile(file_).find("dword:00000001"), std::string::npos);
}

TEST_F(FileRegistryTest, CommitThatCannotWriteFailsAndKeepsTheOldFile) {
    fs::path sub = dir_ / "sub";
    fs::create_directory(sub);
    fs::path path = sub / "registry.reg";
    FileRegistry reg(path.string());
    ASSERT_TRUE(reg.OpenKey(SettingsKey, true));
    EXPECT_TRUE(reg.WriteInteger("State", 1));
    // The folder goes away before the commit (works as root too).
    fs::remove_all(sub);
    WriteFile(sub, "now a file");
    EXPECT_FALSE(reg.CloseKey());
    EXPECT_FALSE(reg.LastError().empty());
    EXPECT_EQ(ReadFile(sub), "now a file");
}

// ---- two programs at once ----

// Children save at once, each many times, each save a full set of values
// tagged with the child and the save. Readers take no lock, so while they run
// the file must parse at every look and hold one save whole; at the end too.
// Each child's own key must survive the others' saves.
constexpr int Children = 8;
constexpr int SavesEach = 40; // 320 saves
constexpr int Values = 20;

bool SaveSet(FileRegistry& reg, int tag) {
    bool ok = reg.OpenKey(SettingsKey, true);
    for (int v = 0; ok && v < Values; ++v) {
        std::string name = std::string(1, 'V') + std::to_string(v);
        ok = v % 4 == 3 ? reg.WriteString(name, "save " + std::to_string(tag))
                        : reg.WriteInteger(name, tag * 100 + v);
    }
    return reg.CloseKey() && ok;
}

// Empty when the file holds one save whole, else what is wrong.
std::string CheckWhole(const std::string& text) {
    std::string error;
    auto content = ParseRegText(text, error);
    if (!content) {
        return "does not parse: " + error;
    }
    for (const auto& [name, values] : content->Keys) {
        if (name != "SOFTWARE\\Valdorn\\Tempix") {
            continue;
        }
        if (values.size() != static_cast<std::size_t>(Values)) {
            return std::to_string(values.size()) + " values";
        }
        int tag = static_cast<int>(values[0].second.Dword / 100);
        for (int v = 0; v < Values; ++v) {
            const RegValue& val = values[static_cast<std::size_t>(v)].second;
            bool same = v % 4 == 3 ? val.Text == "save " + std::to_string(tag)
                                   : val.Dword == static_cast<std::uint32_t>(tag * 100 + v);
            if (!same) {
                return "value V" + std::to_string(v) + " is not of save " + std::to_string(tag);
            }
        }
        return {};
    }
    return "no settings key";
}

// ---- what is not a settings file ----

// A process that may hang is run in a child that a generous alarm ends, so
// that a hang fails the test instead of stopping the run.
template <typename F> bool ReturnsInChild(F&& work) {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(60);
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct NotAFileCase {
    const char* Name;
    std::function<std::string(const fs::path& dir)> Make; // returns the path
    const char* Error;
};

class NotASettingsFile : public FileRegistryTest, public ::testing::WithParamInterface<NotAFileCase> {};

TEST_P(NotASettingsFile, IsRefusedWithAMessageAndNeverReplaced) {
    const std::string path = GetParam().Make(dir_);
    // In a child: before the refusal, /dev/zero grew without bound and a
    // FIFO hung the open.
    EXPECT_TRUE(ReturnsInChild([&] {
        FileRegistry reg(path);
        return !reg.OpenKey(SettingsKey, false) && !reg.OpenKey(SettingsKey, true) &&
               reg.LastError().find(path) != std::string::npos &&
               reg.LastError().find(GetParam().Error) != std::string::npos;
    }));
    FileRegistry reg(path);
    EXPECT_FALSE(reg.OpenKey(SettingsKey, false));
    EXPECT_EQ(reg.LastError(), "cannot read " + path + ": " + GetParam().Error) << reg.LastError();
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_FALSE(S_ISREG(st.st_mode) && st.st_size < 1000) << "replaced";
}

std::string Big(const fs::path& dir, std::size_t size) {
    std::string text = HeaderAndKey + "\"State\"=dword:1\n";
    text += std::string(size - text.size() - 1, ';');
    text += '\n';
    WriteFile(dir / "big.reg", text);
    return (dir / "big.reg").string();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NotASettingsFile,
    ::testing::Values(NotAFileCase{"DevZero", [](const fs::path&) { return std::string("/dev/zero"); },
                                   "not a regular file but a character device; it is not read"},
                      NotAFileCase{"Fifo",
                                   [](const fs::path& dir) {
                                       std::string p = (dir / "fifo.reg").string();
                                       EXPECT_EQ(::mkfifo(p.c_str(), 0644), 0);
                                       return p;
                                   },
                                   "not a regular file but a FIFO; it is not read"},
                      NotAFileCase{"Folder",
                                   [](const fs::path& dir) {
                                       fs::create_directory(dir / "folder.reg");
                                       return (dir / "folder.reg").string();
                                   },
                                   "not a regular file but a folder; it is not read"},
                      NotAFileCase{"LinkToDevZero",
                                   [](const fs::path& dir) {
                                       fs::create_symlink("/dev/zero", dir / "zero.reg");
                                       return (dir / "zero.reg").string();
                                   },
                                   "not a regular file but a character device; it is not read"},
                      NotAFileCase{
                          "OverOneMiB",
                          [](const fs::path& dir) { return Big(dir, FileRegistry::MaxFileSize + 1); },
                          "larger than 1 MiB, which no settings file needs; it is not read (1048577 bytes)"}),
    [](const ::testing::TestParamInfo<NotAFileCase>& p) { return std::string(p.param.Name); });

TEST_F(FileRegistryTest, FileOfExactlyOneMiBIsRead) {
    FileRegistry reg(Big(dir_, FileRegistry::MaxFileSize));
    ASSERT_TRUE(reg.OpenKey(SettingsKey, false)) << reg.LastError();
    std::int32_t n = 0;
    EXPECT_TRUE(reg.ReadInteger("State", n));
    EXPECT_TRUE(reg.CloseKey());
}

// ---- nothing destroyed ----

// The link stays and the file it leads to gets the save, in its folder.
struct LinkCase {
    const char* Name;
    std::function<void(const fs::path& dir)> Make; // makes dir/registry.reg lead to dir/real/settings.reg
};

class LinkedFile : public FileRegistryTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkedFile, IsSavedThroughTheLink) {
    fs::create_directory(dir_ / "real");
    const fs::path real = dir_ / "real" / "settings.reg";
    GetParam().Make(dir_);
    {
        FileRegistry reg(file_.string());
        ASSERT_TRUE(reg.OpenKey(SettingsKey, true)) << reg.LastError();
        EXPECT_TRUE(reg.WriteInteger("State", 3));
        EXPECT_TRUE(reg.CloseKey()) << reg.LastError();
    }
    EXPECT_TRUE(fs::is_symlink(file_));
    EXPECT_NE(ReadFile(real).find("\"State\"=dword:00000003"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir_ / "real" / "settings.reg.lock"));
    FileRegistry again(file_.string());
    ASSERT_TRUE(again.OpenKey(SettingsKey, false));
    std::int32_t n = 0;
    EXPECT_TRUE(again.ReadInteger("State", n));
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(again.CloseKey());
    for (const fs::path& folder : {dir_, dir_ / "real"}) {
        for (const auto& e : fs::directory_iterator(folder)) {
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkedFile,
    ::testing::Values(LinkCase{"Absolute",
                               [](const fs::path& dir) {
                                   WriteFile(dir / "real" / "settings.reg", HeaderAndKey);
                                   fs::create_symlink(dir / "real" / "settings.reg", dir / "registry.reg");
                               }},
                      LinkCase{"RelativeThroughTwoLinks",
                               [](const fs::path& dir) {
                                   WriteFile(dir / "real" / "settings.reg", HeaderAndKey);
                                   fs::create_symlink("settings.reg", dir / "real" / "middle.reg");
                                   fs::create_symlink("real/middle.reg", dir / "registry.reg");
                               }},
                      LinkCase{"DanglingLinkMakesItsTarget",
                               [](const fs::path& dir) {
                                   fs::create_symlink(dir / "real" / "settings.reg", dir / "registry.reg");
                               }}),
    [](const ::testing::TestParamInfo<LinkCase>& p) { return std::string(p.param.Name); });

TEST_F(FileRegistryTest, LinkLoopFailsAndNamesIt) {
    fs::create_symlink("other.reg", file_);
    fs::create_symlink("registry.reg", dir_ / "other.reg");
    FileRegistry reg(file_.string());
    EXPECT_FALSE(reg.OpenKey(SettingsKey, true));
    EXPECT_NE(reg.LastError().find(file_.string()), std::string::npos) << reg.LastError();
    EXPECT_TRUE(fs::is_symlink(file_));
}

// A save that died between making its temporary file and the rename left
// the file behind; the next save removes such files and nothing else.
TEST_F(FileRegistryTest, SaveRemovesTheTemporaryFilesOfDeadSaves) {
    const std::vector<std::string> dead = {"registry.reg.tmpAb12Cd", "registry.reg.tmp000000",
                                           "registry.reg.tmpZZZZZZ"};
    const std::vector<std::string> others = {"registry.reg.tmpAb12C",  "registry.reg.tmpAb12Cde",
                                             "registry.reg.tmpAb-2Cd", "other.reg.tmpAb12Cd",
                                             "registry.reg.bad",       "xregistry.reg.tmpAb12Cd"};
    for (const std::string& name : dead) {
        WriteFile(dir_ / name, "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFT");
    }
    for (const std::string& name : others) {
        WriteFile(dir_ / name, "kept");
    }
    FileRegistry reg(file_.string());
    ASSERT_TRUE(reg.OpenKey(SettingsKey, true));
    EXPECT_TRUE(reg.WriteInteger("State", 1));
    EXPECT_TRUE(reg.CloseKey()) << reg.LastError();
    for (const std::string& name : dead) {
        EXPECT_FALSE(fs::exists(dir_ / name)) << name;
    }
    for (const std::string& name : others) {
        EXPECT_EQ(ReadFile(dir_ / name), "kept") << name;
    }
}

// Saves killed at whatever point they reached: after one more save no
// temporary file is left, and the file holds a whole save.
TEST_F(FileRegistryTest, KilledSavesLeaveNothingAfterTheNextSave) {
    for (int round = 0; round < 40; ++round) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            FileRegistry reg(file_.string());
            for (int s = 0;; ++s) {
                SaveSet(reg, s);
            }
        }
        // Kill it once a save of its own is under way, or soon after.
        bool seen = false;
        for (int look = 0; look < 2000 && !seen; ++look) {
            for (const auto& e : fs::directory_iterator(dir_)) {
                seen = seen || e.path().filename().string().find(".tmp") != std::string::npos;
            }
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    FileRegistry reg(file_.string());
    ASSERT_TRUE(SaveSet(reg, 1)) << reg.LastError();
    EXPECT_EQ(CheckWhole(ReadFile(file_)), "");
    for (const auto& e : fs::directory_iterator(dir_)) {
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
}

TEST_F(FileRegistryTest, ConcurrentSavesLeaveOneWholeSave) {
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> pids;
    for (int c = 1; c <= Children; ++c) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(gate[1]);
            char b;
            // Wait until the parent opens the gate by closing its end.
            while (::read(gate[0], &b, 1) < 0 && errno == EINTR) {
            }
            FileRegistry reg(file_.string());
            bool ok = reg.OpenKey("\\SOFTWARE\\Child" + std::to_string(c), true) &&
                      reg.WriteInteger("Id", c) && reg.CloseKey();
            for (int s = 0; ok && s < SavesEach; ++s) {
                ok = SaveSet(reg, c * 1000 + s);
            }
            ::_exit(ok ? 0 : 1);
        }
        pids.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);

    int looks = 0;
    std::size_t running = pids.size();
    std::vector<bool> done(pids.size(), false);
    while (running > 0) {
        for (std::size_t i = 0; i < pids.size(); ++i) {
            int status = 0;
            if (!done[i] && ::waitpid(pids[i], &status, WNOHANG) == pids[i]) {
                done[i] = true;
                --running;
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child " << i + 1;
            }
        }
        if (fs::exists(file_)) {
            std::string text = ReadFile(file_);
            // A child's own key may be the only one yet.
            if (text.find("Tempix]") != std::string::npos) {
                std::string fault = CheckWhole(text);
                ASSERT_EQ(fault, "") << "look " << looks << ":\n" << text;
            } else {
                std::string error;
                ASSERT_TRUE(ParseRegText(text, error).has_value()) << error;
            }
            ++looks;
        }
    }
    EXPECT_EQ(CheckWhole(ReadFile(file_)), "");
    FileRegistry reg(file_.string());
    for (int c = 1; c <= Children; ++c) {
        ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Child" + std::to_string(c), false))
            << "lost the key of child " << c;
        std::int32_t id = 0;
        EXPECT_TRUE(reg.ReadInteger("Id", id));
        EXPECT_EQ(id, c);
        EXPECT_TRUE(reg.CloseKey());
    }
    for (const auto& e : fs::directory_iterator(dir_)) {
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
}

// ---- where the file lies ----

struct PathCase {
    const char* Name;
    std::string Cli;
    std::map<std::string, std::string> Vars;
    bool Root;
    std::string Expected;
};

class RegistryPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(RegistryPathTest, Resolves) {
    RegistryPathEnv env;
    env.Vars = GetParam().Vars;
    env.Root = GetParam().Root;
    EXPECT_EQ(RegistryPath(GetParam().Cli, env), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Order, RegistryPathTest,
    ::testing::Values(
        PathCase{"CommandLineFirst",
                 "/tmp/r.reg",
                 {{"TEMPIX_REGISTRY", "/e.reg"}, {"HOME", "/home/u"}},
                 true,
                 "/tmp/r.reg"},
        PathCase{"EnvironmentNext", "", {{"TEMPIX_REGISTRY", "/e.reg"}, {"HOME", "/home/u"}}, true, "/e.reg"},
        PathCase{
            "EmptyEnvironmentIgnored", "", {{"TEMPIX_REGISTRY", ""}}, true, "/var/lib/tempix/registry.reg"},
        PathCase{"Root",
                 "",
                 {{"HOME", "/root"}, {"XDG_CONFIG_HOME", "/root/.cfg"}},
                 true,
                 "/var/lib/tempix/registry.reg"},
        PathCase{"UserXdg",
                 "",
                 {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/home/u/.cfg"}},
                 false,
                 "/home/u/.cfg/tempix/registry.reg"},
        PathCase{"UserHome", "", {{"HOME", "/home/u"}}, false, "/home/u/.config/tempix/registry.reg"},
        PathCase{"RelativeXdgIgnored",
                 "",
                 {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "cfg"}},
                 false,
                 "/home/u/.config/tempix/registry.reg"},
        PathCase{"NoHome", "", {}, false, ""}),
    [](const ::testing::TestParamInfo<PathCase>& p) { return std::string(p.param.Name); });

TEST(RegistryPathEnvTest, CurrentReadsTheProcess) {
    RegistryPathEnv env = RegistryPathEnv::Current();
    EXPECT_EQ(env.Root, ::geteuid() == 0);
    EXPECT_FALSE(env.Vars["HOME"].empty());
}

} // namespace
} // namespace tempix
