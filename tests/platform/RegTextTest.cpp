// Tests of the registry text format: real exports, deletions, continued lines, faults, the written form.
#include "platform/RegText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "support/Files.h"
#include "support/RegFixtures.h"

namespace tempix {
namespace {

using namespace std::string_literals;

// Checks with EXPECT and not ASSERT, because gtest's ASSERT macros cannot stand in a function that
// returns a value. After a failed parse the test gets an empty RegFile and runs on, so a caller
// has to check a key it looks up before using it.
RegFile MustParse(const std::string& text) {
    std::string error;
    std::optional<RegFile> file = ParseRegText(text, error);
    EXPECT_TRUE(file.has_value()) << error;
    // The move is spelled out because the operand of a conditional expression is not moved from by
    // itself; without it the whole file would be copied.
    return file ? std::move(*file) : RegFile{};
}

// Both fixtures in the written form: the 5.00 file's UTF-16LE texts of
// hex(2) and hex(7) have become 8-bit, everything else is as it was.
const std::string ExportWritten =
    "REGEDIT4\n"
    "\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn]\n"
    "@=\"Valdorn instruments\"\n"
    "\"TEMPIX_InstPath\"=\"C:\\\\Program Files\\\\Tempix\"\n"
    "\"InstallRoot\"=hex(2):25,50,72,6f,67,72,61,6d,46,69,6c,65,73,25,5c,54,65,6d,70,\\\n"
    "  69,78,00\n"
    "\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn\\Tempix]\n"
    "\"State\"=dword:00000001\n"
    "\"ComPort\"=dword:00000003\n"
    "\"Logname\"=hex(2):25,54,45,4d,50,25,5c,74,65,6d,70,69,78,2e,6c,6f,67,00\n"
    "\"WindowPlacement\"=hex:2c,00,00,00,00,00,00,00,01,00,00,00,ff,ff,ff,ff,ff,ff,ff,\\\n"
    "  ff,ff,ff,ff,ff,ff,ff,ff,ff,64,00,00,00,64,00,00,00,20,03,00,00,58,02,00,00\n"
    "\"RecentLogs\"=hex(7):43,3a,5c,6c,6f,67,5c,6d,6f,6e,64,61,79,2e,6c,6f,67,00,43,\\\n"
    "  3a,5c,6c,6f,67,5c,74,75,65,73,64,61,79,2e,6c,6f,67,00,00\n"
    "\"InstalledAt\"=hex(b):00,80,3e,d5,de,b1,9d,01\n"
    "\"Placeholder\"=hex(0):\n"
    "\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn\\Tempix\\Ports]\n"
    "\"COM5\"=\"/dev/ttyUSB0\"\n";

// The parameter names a fixture; RegFixture turns it into the text to parse, so each test below
// runs once per export.
class RealExport : public ::testing::TestWithParam<const char*> {};

// Goes from the list of keys to single values and ends with the whole text, so a fault shows first
// at the smallest part that is wrong.
TEST_P(RealExport, EveryValueFormIsReadWithItsType) {
    RegFile file = MustParse(test::RegFixture(GetParam()));
    std::vector<std::string> keys;
    for (const auto& [name, values] : file.Keys) {
        keys.push_back(name);
    }
    // The vectors are compared element by element, so the order of the keys counts too. The names
    // carry no HKEY_LOCAL_MACHINE: the root is taken off in reading and put back in writing.
    EXPECT_EQ(keys, (std::vector<std::string>{"SOFTWARE\\Valdorn", "SOFTWARE\\Valdorn\\Tempix",
                                              "SOFTWARE\\Valdorn\\Tempix\\Ports"}));

    // Asked in lower case while the file spells it "SOFTWARE\Valdorn", so this also holds the
    // lookup to ignoring case.
    const RegValues* valdorn = file.Keys.Find("software\\valdorn");
    ASSERT_NE(valdorn, nullptr);
    // The value written as "@" is stored under the empty name.
    const RegValue* unnamed = valdorn->Find("");
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->Kind, RegValue::Type::String);
    EXPECT_EQ(unnamed->Text, "Valdorn instruments");

    const RegValues* tempix = file.Keys.Find("SOFTWARE\\Valdorn\\Tempix");
    ASSERT_NE(tempix, nullptr);
    struct Expect {
        const char* Name;
        std::uint32_t Type;
        std::string Bytes;
    };
    // The s suffix is what keeps the NUL bytes: a plain literal turned into std::string ends at
    // its first NUL, so "Logname" would lose its terminator and "WindowPlacement" all but its
    // first byte. "RecentLogs" keeps both NULs at its end.
    const Expect data[] = {
        {"Logname", RegExpandSz, "%TEMP%\\tempix.log\0"s},
        {"WindowPlacement", RegBinary,
         "\x2c\0\0\0\0\0\0\0\1\0\0\0"s + std::string(16, '\xff') +
             "\x64\0\0\0\x64\0\0\0\x20\3\0\0\x58\2\0\0"s},
        {"RecentLogs", RegMultiSz, "C:\\log\\monday.log\0C:\\log\\tuesday.log\0\0"s},
        {"InstalledAt", RegQword, "\x00\x80\x3e\xd5\xde\xb1\x9d\x01"s},
        {"Placeholder", RegNone, ""},
    };
    for (const Expect& e : data) {
        const RegValue* v = tempix->Find(e.Name);
        // Has to be an ASSERT, as the lines after it read through v.
        ASSERT_NE(v, nullptr) << e.Name;
        EXPECT_EQ(v->Kind, RegValue::Type::Data) << e.Name;
        EXPECT_EQ(v->DataType, e.Type) << e.Name;
        EXPECT_EQ(v->Bytes, e.Bytes) << e.Name;
    }
    // Both exports are held against the same constant, so the format an export came in must leave
    // no trace in what is written.
    EXPECT_EQ(FormatRegText(file), ExportWritten);
}

// Compares two written texts and not the fixture with its copy: the first save may change the
// form, as with UTF-16 texts, but the second may change nothing.
TEST_P(RealExport, WrittenFormReadsBackTheSame) {
    const std::string once = FormatRegText(MustParse(test::RegFixture(GetParam())));
    EXPECT_EQ(FormatRegText(MustParse(once)), once);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealExport, test::RegExportFixtures(), test::RegExportName);

TEST(RegTextTest, TextsOfAVersion5FileBecomeUtf8AndThoseOfRegedit4StayAsTheyAre) {
    // "Grüße" and "€": U+00FC, U+00DF, U+20AC, and a pair for U+1F600.
    const std::string v5 =
        test::Utf16Le("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\X]\r\n"
                      "\"E\"=hex(2):47,00,72,00,fc,00,df,00,65,00,ac,20,3d,d8,00,de,00,00\r\n"
                      "\"S\"=hex(1):41,00,00,00\r\n"
                      "\"B\"=hex:fc,00\r\n");
    RegFile file = MustParse(v5);
    const RegValues* x = file.Keys.Find("X");
    ASSERT_NE(x, nullptr);
    // The literal is cut after \x9f because a hex escape takes every hex digit that follows:
    // "\x9fe" would be one escape and not the byte 9f and the letter e. In the input the low byte
    // comes first, so ac,20 is U+20AC, and the pair d83d de00 becomes the four bytes f0 9f 98 80.
    EXPECT_EQ(x->Find("E")->Bytes, "Gr\xc3\xbc\xc3\x9f"
                                   "e\xe2\x82\xac\xf0\x9f\x98\x80\0"s);
    // The type alone decides on the conversion, so hex(1) is treated like hex(2): the four bytes
    // 41,00,00,00 shrink to two, the letter and one NUL.
    EXPECT_EQ(x->Find("S")->Bytes, "A\0"s);
    EXPECT_EQ(x->Find("B")->Bytes, "\xfc\0"s); // a binary is no text

    // The same type under the other header: c3,bc is already the 8-bit form and must not be taken
    // for a UTF-16 unit.
    RegFile r4 = MustParse("REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n\"E\"=hex(2):47,c3,bc,00\n");
    EXPECT_EQ(r4.Keys.Find("X")->Find("E")->Bytes, "G\xc3\xbc\0"s);
}

// A list of bytes goes on after a "\" at the end of a line.
struct ContinuedCase {
    // Becomes part of the test's name, where gtest takes only letters, digits and underscores.
    const char* Name;
    // One value named "v", with its line ends, since some cases are about the line ends
    // themselves.
    std::string Lines;
    // Plain literals do here because no expected list holds a 00 byte; one that did would need the
    // s suffix.
    std::string Bytes;
};

class ContinuedLines : public ::testing::TestWithParam<ContinuedCase> {};

// The value "after" follows each list directly. If the list ran on too far it would swallow that
// line, and if it stopped too early the rest of the bytes would stand as a line of their own.
TEST_P(ContinuedLines, JoinTheBytes) {
    RegFile file =
        MustParse("REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n" + GetParam().Lines + "\"after\"=dword:1\n");
    const RegValues* x = file.Keys.Find("X");
    ASSERT_NE(x, nullptr);
    ASSERT_NE(x->Find("v"), nullptr);
    EXPECT_EQ(x->Find("v")->Bytes, GetParam().Bytes);
    ASSERT_NE(x->Find("after"), nullptr);
    EXPECT_EQ(x->Find("after")->Dword, 1u);
}

// The cases differ in what stands around the backslash (line end, indent, blanks) and in how a
// list may end: with nothing in it, with a comma too many, or before a comment. "UpperCase" has
// both the form and its type in capitals.
INSTANTIATE_TEST_SUITE_P(
    Forms, ContinuedLines,
    ::testing::Values(ContinuedCase{"OneLine", "\"v\"=hex:01,02,03\n", "\x01\x02\x03"},
                      ContinuedCase{"TwoSpaces", "\"v\"=hex:01,02,\\\n  03\n", "\x01\x02\x03"},
                      ContinuedCase{"ManyLinesCrlf", "\"v\"=hex:01,\\\r\n  02,\\\r\n\t 03\r\n",
                                    "\x01\x02\x03"},
                      ContinuedCase{"BlanksAfterBackslash", "\"v\"=hex:01,\\   \n  02\n", "\x01\x02"},
                      ContinuedCase{"NoIndent", "\"v\"=hex:01,\\\n02\n", "\x01\x02"},
                      ContinuedCase{"EmptyList", "\"v\"=hex:\n", ""},
                      ContinuedCase{"TrailingComma", "\"v\"=hex:01,02,\n", "\x01\x02"},
                      ContinuedCase{"SpacesAndComment", "\"v\"=hex: 01 , 02 ; two bytes\n", "\x01\x02"},
                      ContinuedCase{"UpperCase", "\"v\"=HEX(B):FF,0a\n", "\xff\x0a"}),
    [](const ::testing::TestParamInfo<ContinuedCase>& p) { return std::string(p.param.Name); });

// The backslash promises a line that never comes. That is no fault: the byte read so far is kept.
TEST(RegTextTest, ListEndingTheFileEndsThere) {
    RegFile file = MustParse("REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n\"v\"=hex:01,\\\n");
    EXPECT_EQ(file.Keys.Find("X")->Find("v")->Bytes, "\x01");
}

// Deletions work as an import: on what was read before them.
struct DeletionCase {
    const char* Name;
    // Everything after the header line, which the test puts in front of both this and Written.
    std::string Body;
    // Starts with a line feed because the written form sets an empty line before each key.
    std::string Written; // the keys and values left, in the written form
};

class Deletions : public ::testing::TestWithParam<DeletionCase> {};

// Compares the whole written text, so a key or value that should have stayed, or one in the wrong
// place, fails the test as surely as one that was not removed.
TEST_P(Deletions, RemoveWhatTheyName) {
    EXPECT_EQ(FormatRegText(MustParse("REGEDIT4\n" + GetParam().Body)), "REGEDIT4\n" + GetParam().Written);
}

// "A\B" is a subkey of "A", while "AB" only starts with the same letter. A deletion that compared
// bare prefixes would take "AB" along with "A".
const std::string ThreeKeys = "[HKEY_LOCAL_MACHINE\\A]\n\"a\"=dword:1\n"
                              "[HKEY_LOCAL_MACHINE\\A\\B]\n\"b\"=dword:2\n"
                              "[HKEY_LOCAL_MACHINE\\AB]\n\"ab\"=dword:3\n";

// Deletions find names in any case: "[-...\a]" removes A, and "A" = - removes "a". What is made
// again after a deletion goes to the end, so in "ValueGivenAgain" the order a, b becomes b, a.
// Deleting something that is not there is no fault.
INSTANTIATE_TEST_SUITE_P(
    Forms, Deletions,
    ::testing::Values(
        DeletionCase{"KeyAndItsSubkeysNotItsNeighbour", ThreeKeys + "[-HKEY_LOCAL_MACHINE\\a]\n",
                     "\n[HKEY_LOCAL_MACHINE\\AB]\n\"ab\"=dword:00000003\n"},
        DeletionCase{"SubkeyOnly", ThreeKeys + "[-HKEY_LOCAL_MACHINE\\A\\B]\n",
                     "\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"=dword:00000001\n"
                     "\n[HKEY_LOCAL_MACHINE\\AB]\n\"ab\"=dword:00000003\n"},
        DeletionCase{"ValuesAfterADeletedKeyAreDropped",
                     ThreeKeys + "[-HKEY_LOCAL_MACHINE\\AB]\n\"x\"=dword:4\n\"ab\"=-\n",
                     "\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"=dword:00000001\n"
                     "\n[HKEY_LOCAL_MACHINE\\A\\B]\n\"b\"=dword:00000002\n"},
        DeletionCase{"KeyMadeAgainStartsEmptyAtTheEnd",
                     ThreeKeys + "[-HKEY_LOCAL_MACHINE\\A]\n[HKEY_LOCAL_MACHINE\\A]\n\"new\"=\"n\"\n",
                     "\n[HKEY_LOCAL_MACHINE\\AB]\n\"ab\"=dword:00000003\n"
                     "\n[HKEY_LOCAL_MACHINE\\A]\n\"new\"=\"n\"\n"},
        DeletionCase{"Root", ThreeKeys + "[-HKEY_LOCAL_MACHINE]\n[HKEY_LOCAL_MACHINE\\C]\n",
                     "\n[HKEY_LOCAL_MACHINE\\C]\n"},
        DeletionCase{"MissingKey", "[-HKEY_LOCAL_MACHINE\\Nothing]\n[HKEY_LOCAL_MACHINE\\A]\n",
                     "\n[HKEY_LOCAL_MACHINE\\A]\n"},
        DeletionCase{"Values",
                     "[HKEY_LOCAL_MACHINE\\A]\n\"a\"=dword:1\n@=\"d\"\n\"b\"=\"x\"\n"
                     "\"A\" = - ; gone\n@=-\n\"missing\"=-\n\"c\"=dword:3\n",
                     "\n[HKEY_LOCAL_MACHINE\\A]\n\"b\"=\"x\"\n\"c\"=dword:00000003\n"},
        DeletionCase{"ValueGivenAgain",
                     "[HKEY_LOCAL_MACHINE\\A]\n\"a\"=dword:1\n\"b\"=dword:2\n\"a\"=-\n\"a\"=dword:5\n",
                     "\n[HKEY_LOCAL_MACHINE\\A]\n\"b\"=dword:00000002\n\"a\"=dword:00000005\n"}),
    [](const ::testing::TestParamInfo<DeletionCase>& p) { return std::string(p.param.Name); });

// Malformed lists of bytes make the file unreadable, naming the line.
struct FaultCase {
    const char* Name;
    std::string Lines;
    // Only a part of the message, beginning at the line number; the test searches for it, so text
    // around it may change freely.
    const char* Error;
};

class ByteFaults : public ::testing::TestWithParam<FaultCase> {};

// A fault must refuse the file as a whole: no RegFile comes back, not even one with the values
// before the fault.
TEST_P(ByteFaults, NameTheLine) {
    std::string error;
    EXPECT_FALSE(ParseRegText("REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n" + GetParam().Lines, error).has_value());
    EXPECT_NE(error.find(GetParam().Error), std::string::npos) << error;
}

// The message quotes the piece as it was cut from the line, so "123" is shown whole and not as
// "12". In "OnTheContinuedLine" the number is that of the line with the bad byte, not of the line
// where the value starts.
INSTANTIATE_TEST_SUITE_P(
    Forms, ByteFaults,
    ::testing::Values(
        FaultCase{"NotHex", "\"v\"=hex:0g\n", "line 3: value \"v\": \"0g\" is not a hex byte"},
        FaultCase{"ThreeDigits", "\"v\"=hex:123\n", "line 3: value \"v\": \"123\" is not a hex byte"},
        FaultCase{"NoComma", "\"v\"=hex:01 02\n", "line 3: value \"v\": \",\" expected"},
        FaultCase{"TwoCommas", "\"v\"=hex:01,,02\n", "line 3: value \"v\": \",\" is not a hex byte"},
        FaultCase{"OnTheContinuedLine", "\"v\"=hex:01,\\\n  zz\n", "line 4: value \"v\": \"zz\""},
        FaultCase{"BadType", "\"v\"=hex(q):01\n", "line 3: value \"v\": the type in \"hex(...)\""},
        FaultCase{"UnclosedType", "\"v\"=hex(2:01\n", "line 3: value \"v\": the type in"},
        FaultCase{"NoColon", "\"v\"=hex(2)01\n", "line 3: \":\" missing after the type of \"v\""},
        FaultCase{"UnknownForm", "\"v\"=qword:1\n", "line 3: value \"v\" has unknown type \"qword\""},
        FaultCase{"JunkAfterDeletion", "\"v\"=-1\n", "line 3: unexpected text after the deletion"},
        FaultCase{"DeletedKeyOtherRoot", "[-HKEY_CURRENT_USER\\X]\n", "line 3: key \"HKEY_CURRENT_USER"}),
    [](const ::testing::TestParamInfo<FaultCase>& p) { return std::string(p.param.Name); });

TEST(RegTextTest, LongValuesAreBrokenIntoLinesOfAtMost80) {
    std::string bytes;
    for (int i = 0; i < 1000; ++i) {
        // The cast keeps the low 8 bits: i = 37 gives 259, stored as 3. As 7 is odd, 256 steps in
        // a row reach every byte value once, and 1000 cover them all.
        bytes += static_cast<char>(i * 7);
    }
    RegFile file;
    file.Keys.Ensure("X").Set("a rather long value name", RegValue::OfData(RegBinary, bytes));
    // A type with its top bit set, beyond the named ones, has to pass as an unsigned 32-bit
    // number. It shares the key "X" with the long value, so the second Ensure must find the key
    // and not start it afresh.
    file.Keys.Ensure("X").Set("e", RegValue::OfData(0xffff0010u, "\x01"));
    const std::string text = FormatRegText(file);
    std::size_t start = 0;
    int lines = 0;
    // Relies on the text ending in a line feed: end + 1 is then the start of the next line, and
    // after the last one equals text.size(), which ends the loop.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
        ++lines;
        start = end + 1;
    }
    // A continued line has 2 blanks, 3 characters per byte and the backslash, so 80 characters
    // hold at most 25 bytes (2 + 75 + 1 = 78). The 1000 bytes thus need at least 40 lines, and the
    // header and key lines come on top. Fewer would mean that the list was not broken as expected.
    EXPECT_GT(lines, 40);
    EXPECT_NE(text.find("\"e\"=hex(ffff0010):01\n"), std::string::npos) << text;
    RegFile back = MustParse(text);
    EXPECT_EQ(back.Keys.Find("X")->Find("a rather long value name")->Bytes, bytes);
    EXPECT_EQ(back.Keys.Find("X")->Find("e")->DataType, 0xffff0010u);
}

// Key names at the edges of what a key line holds: blanks and backslashes
// at the end, a "]" inside. Each loads as one name, and that name is what
// is written and read back.
TEST(RegTextTest, KeyNamesLoadAndSaveTheSame) {
    const struct {
        const char* Line;
        const char* Name;
    } cases[] = {
        {"[HKEY_LOCAL_MACHINE\\SO\\ \\]", "SO"},  {"[HKEY_LOCAL_MACHINE\\SO\\ ]", "SO"},
        {"[HKEY_LOCAL_MACHINE\\SO \\\\ ]", "SO"}, {"[HKEY_LOCAL_MACHINE\\SO\\\t\\ \\]", "SO"},
        {"[HKEY_LOCAL_MACHINE\\ \\SO]", " \\SO"}, {"[HKEY_LOCAL_MACHINE\\SO\\ \\X]", "SO\\ \\X"},
        {"[HKEY_LOCAL_MACHINE\\A]B]", "A]B"},     {"[HKEY_LOCAL_MACHINE\\ \\ ]", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        // The s suffix makes the first operand a std::string; two plain literals or pointers
        // cannot be added.
        const RegFile file = MustParse("REGEDIT4\n"s + c.Line + "\n\"v\"=dword:1\n");
        ASSERT_EQ(file.Keys.size(), 1u);
        EXPECT_EQ(file.Keys[0].first, c.Name);
        const std::string written = FormatRegText(file);
        const RegFile back = MustParse(written);
        ASSERT_EQ(back.Keys.size(), 1u);
        // Compared with the expected name and not only with the first load, so the name is checked
        // after a full trip through the written form.
        EXPECT_EQ(back.Keys[0].first, c.Name) << written;
        EXPECT_EQ(FormatRegText(back), written);
    }
}

// Random files made of the pieces a hand edit or a torn file holds: every
// one that loads is written in a form that loads as the same keys and
// values, so that a second save writes the very same text.
class RandomRegText {
  public:
    explicit RandomRegText(std::uint32_t seed) : random_(seed) {}

    // A header, one key line and 0 to 9 further lines. The first key line gives the lines after it
    // a key to belong to, unless it turns out to be a deletion, another root or a fault.
    std::string File() {
        std::string text = Pick({"REGEDIT4", "Windows Registry Editor Version 5.00", " REGEDIT4 "});
        text += End() + KeyLine() + End();
        for (int n = Below(10); n > 0; --n) {
            text += Line() + End();
        }
        return text;
    }

  private:
    // Gives 0 to n - 1; n must be above 0. The remainder is taken unsigned, before the cast, so it
    // cannot be negative.
    int Below(int n) { return static_cast<int>(random_() % static_cast<std::uint32_t>(n)); }
    // Each entry has the same chance, so naming a piece twice doubles its share: Blanks() gives
    // nothing in 2 of 5 draws. The list must not be empty, or Below would divide by 0.
    std::string Pick(std::initializer_list<const char*> pieces) {
        return *(pieces.begin() + Below(static_cast<int>(pieces.size())));
    }
    std::string Blanks() { return Pick({"", "", " ", "\t", "  "}); }
    std::string End() { return Pick({"\n", "\r\n", "\n", " \n"}); }
    // Up to max characters of those that matter in names and texts.
    std::string Chars(int max, const char* alphabet) {
        std::string out;
        const int len = static_cast<int>(std::strlen(alphabet));
        // The + 1 makes max itself possible: Chars(6, ...) gives 0 to 6 characters. The draw is
        // made once, in the loop's start, so the length is fixed before the first character.
        for (int n = Below(max + 1); n > 0; --n) {
            out += alphabet[Below(len)];
        }
        return out;
    }
    std::string Bytes() {
        std::string out;
        for (int n = Below(6); n > 0; --n) {
            // Mixes good bytes with a single digit and with "zz", which is no byte. The empty
            // separator runs two pieces together, as in "4a00", and the one with a backslash
            // carries the list on to a new line.
            out += Pick({"00", "4a", "FF", "7", "c3", "zz"}) + Pick({",", ",", ", ", ",\\\n  ", ""});
        }
        return out;
    }
    std::string Value() {
        switch (Below(8)) {
        case 0:
            // Quotes and backslashes go in unescaped, so the text may end early or its closing
            // quote may be escaped away.
            return "\"" + Chars(6, "ab \\\"nr]=;") + "\"";
        case 1:
            // Up to 9 characters, one more than the 8 digits of a dword, and possibly none.
            return Pick({"dword:", "DWORD:"}) + Chars(9, "0123456789abcdefAF ");
        case 2:
            return "-";
        case 3:
            return "hex:" + Bytes();
        case 4:
            return Pick({"hex(2):", "hex(7):", "hex(b):", "hex(0):", "hex( 1 ):"}) + Bytes();
        case 5:
            return Chars(4, "x:\"");
        // Takes 5, 6 and 7, so 3 of 8 values come from whole, plain forms. The path has a single
        // backslash, as typed by hand, where the written form doubles it.
        default:
            return Pick({"\"text\"", "dword:00000002", "\"C:\\Program Files\""});
        }
    }
    // Two of five lines are deletions and one of four names another root. Since the backslash
    // after the root may be missing, the name can run straight into it.
    std::string KeyLine() {
        return Blanks() + "[" + Pick({"", "", "", "-", "- "}) + Blanks() +
               Pick({"HKEY_LOCAL_MACHINE", "hkey_local_machine", "HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"}) +
               Pick({"", "\\"}) + Chars(8, "\\ \tab]B;[-\"") + Pick({"", "\\", " ", "\\ \\"}) + "]" +
               Pick({"", "", " ", " ; note", "\t;x]", "]", " x"}) + Blanks();
    }
    std::string Line() {
        switch (Below(7)) {
        case 0:
        case 1:
            return KeyLine();
        case 2:
        case 3:
            return Blanks() + Pick({"\"", "@"}) + Chars(5, "aB \\\"=]") + Pick({"\"", ""}) + Blanks() + "=" +
                   Blanks() + Value() + Pick({"", "", " ; c", " x"});
        case 4:
            return Blanks() + Pick({"; a comment [x]", ";", ""});
        case 5:
            // Bytes without a name: the rest of a list if the line before ended in a backslash,
            // otherwise a stray line.
            return Blanks() + Bytes();
        default:
            // Always the same name, so that values in one key get replaced, or deleted by "-" and
            // given again.
            return "\"v\"=" + Value();
        }
    }

    // The one state behind all the pieces: each draw moves it on, so adding or removing a draw
    // changes every file after it.
    std::mt19937 random_;
};

// Every key and value name of a file, with the key each value is in.
std::vector<std::string> Names(const RegFile& file) {
    std::vector<std::string> names;
    for (const auto& [key, values] : file.Keys) {
        // The brackets keep a key apart from a value of the same name in the flat list.
        names.push_back("[" + key + "]");
        for (const auto& [name, value] : values) {
            names.push_back(name);
        }
    }
    return names;
}

TEST(RegTextTest, RoundTripOfRandomFilesIsAFixedPoint) {
    RandomRegText random(20261231);
    // Most of them do not load (a fault on some line); 3000 that do are
    // enough for the property to say something.
    const int wanted = 3000;
    int loaded = 0;
    // The cap on tries ends the loop even if hardly any file loads; the check after the loop then
    // fails, so the test cannot pass on too few files.
    for (int i = 0; i < 100000 && loaded < wanted; ++i) {
        const std::string text = random.File();
        std::string error;
        const std::optional<RegFile> first = ParseRegText(text, error);
        if (!first) {
            continue;
        }
        ++loaded;
        const std::string written = FormatRegText(*first);
        const std::optional<RegFile> second = ParseRegText(written, error);
        ASSERT_TRUE(second.has_value()) << error << "\nread from:\n" << text << "\nwritten:\n" << written;
        // The texts alone would not do: if writing dropped a value, both saves would lack it and
        // still agree. The names are therefore held against the first load.
        ASSERT_EQ(Names(*second), Names(*first)) << "read from:\n" << text << "\nwritten:\n" << written;
        ASSERT_EQ(FormatRegText(*second), written) << "read from:\n" << text;
    }
    EXPECT_EQ(loaded, wanted);
}

// The list behind keys and values: lookups by any case, stored order, and
// erasures that keep the order of the rest.
TEST(NamedListTest, ManyEntriesWithErasuresKeepTheirOrder) {
    RegValues values;
    const int count = 20000;
    for (int i = 0; i < count; ++i) {
        values.Set("Value" + std::to_string(i), RegValue::OfDword(i));
    }
    // Erases 0, 3, ... 19998 under another spelling. That is (20000 + 2) / 3 = 6667 entries,
    // spread over the whole list, so nearly every remaining one changes its position.
    for (int i = 0; i < count; i += 3) {
        EXPECT_TRUE(values.Erase("VALUE" + std::to_string(i)));
    }
    // A second erasure of the same name, in yet another case, has to say that nothing was there.
    EXPECT_FALSE(values.Erase("value0"));
    values.Set("value3", RegValue::OfDword(-3)); // erased: appended again
    values.Set("value4", RegValue::OfDword(-4)); // present: replaced in place
    // 20000 - 6667 + 1 = 13334: "value3" came back as a new entry, while "value4" added none.
    ASSERT_EQ(values.size(), static_cast<std::size_t>(count - (count + 2) / 3 + 1));
    std::vector<std::string> expected;
    for (int i = 0; i < count; ++i) {
        if (i % 3 != 0) {
            expected.push_back("Value" + std::to_string(i));
        }
    }
    // Last, and in the spelling of the later Set. "Value4" stays in the loop's part with its
    // capital: replacing a value keeps the name as first stored.
    expected.push_back("value3");
    std::vector<std::string> names;
    for (const auto& [name, v] : values) {
        names.push_back(name);
    }
    EXPECT_EQ(names, expected);
    // Lookups after the erasures must land on the moved entries: 4 has its new value, 5 its first
    // one, and 6, a multiple of 3, is gone.
    EXPECT_EQ(values.Find("VALUE4")->Dword, static_cast<std::uint32_t>(-4));
    EXPECT_EQ(values.Find("value5")->Dword, 5u);
    EXPECT_EQ(values.Find("value6"), nullptr);
    EXPECT_EQ(values[0].first, "Value1");
}

} // namespace
} // namespace tempix
