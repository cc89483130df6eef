// Tests of the command line: -NoReg, -PSet and -ReFile on a work copy of the settings.
#include "tempix/core/ParamFkt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace tempix {
namespace {

namespace fs = std::filesystem;

// The settings as the defaults leave them, filled in here so that these
// tests do not depend on the settings module.
TOptRec DefaultSettings() {
    TOptRec rec;
    rec.State = TPortState::NotSelected;
    rec.ComPort = 0;
    rec.Baud = 28;
    rec.MsgPopUp = 0;
    rec.AllowPopUp = false;
    rec.Log.Active = false;
    rec.Log.Line.RowCount = 1;
    rec.Log.Line.Prefix = "* ";
    rec.Log.Line.Separator = ",";
    rec.Replay.Active = false;
    rec.OneSync = false;
    rec.AllowDiff = true;
    rec.Diff = 120;
    rec.NormCheck = true;
    rec.Version = "v1.0.1";
    return rec;
}

// Every field the command line may write, compared as a whole.
struct Written {
    bool UseRegistry = true;
    TPortState State = TPortState::NotSelected;
    std::uint8_t ComPort = 0;
    std::int32_t Baud = 28;
    std::int32_t MsgPopUp = 0;
    bool AllowPopUp = false;
    bool LogActive = false;
    bool OneSync = false;
    bool ReplayActive = false;

    bool operator==(const Written&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Written& w) {
    return os << "{UseRegistry " << w.UseRegistry << ", State " << int{PortStateNumber(w.State)}
              << ", ComPort " << int{w.ComPort} << ", Baud " << w.Baud << ", MsgPopUp " << w.MsgPopUp
              << ", AllowPopUp " << w.AllowPopUp << ", LogActive " << w.LogActive << ", OneSync " << w.OneSync
              << ", ReplayActive " << w.ReplayActive << "}";
}

Written Observe(bool useRegistry, const TOptRec& rec) {
    return Written{useRegistry,    rec.State,      rec.ComPort, rec.Baud,         rec.MsgPopUp,
                   rec.AllowPopUp, rec.Log.Active, rec.OneSync, rec.Replay.Active};
}

// Builds the expectation from the defaults with a few fields changed.
struct Expect {
    Written W;
    Expect& NoRegistry() {
        W.UseRegistry = false;
        return *this;
    }
    Expect& Open() {
        W.State = TPortState::Open;
        return *this;
    }
    Expect& ComPort(std::uint8_t v) {
        W.ComPort = v;
        return *this;
    }
    Expect& Baud(std::int32_t v) {
        W.Baud = v;
        return *this;
    }
    Expect& MsgPopUp(std::int32_t v) {
        W.MsgPopUp = v;
        return *this;
    }
    Expect& PopUp() {
        W.AllowPopUp = true;
        return *this;
    }
    Expect& Log() {
        W.LogActive = true;
        return *this;
    }
    Expect& OneSync() {
        W.OneSync = true;
        return *this;
    }
    Expect& Replay() {
        W.ReplayActive = 1;
        return *this;
    }
    operator Written() const { return W; }
};

// A -PSet that writes nothing but the fields it always writes: the port
// number 0, Baud 0, MsgPopUp 0, no log, no OneSync.
Expect Cleared() {
    return Expect{}.Baud(0);
}

struct LineCase {
    const char* Name;
    std::vector<std::string> Params;
    Written Result;
};

std::ostream& operator<<(std::ostream& os, const LineCase& c) {
    return os << c.Name;
}

class CommandLineTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTable, WritesTheseFields) {
    const LineCase& c = GetParam();
    TOptRec work = DefaultSettings();
    const bool useRegistry = ParseCommandLine(work, c.Params);
    EXPECT_EQ(Observe(useRegistry, work), c.Result);
    // Fields no option touches stay as they were.
    EXPECT_TRUE(work.AllowDiff);
    EXPECT_EQ(work.Diff, 120);
    EXPECT_TRUE(work.NormCheck);
    EXPECT_EQ(work.Version, "v1.0.1");
    EXPECT_TRUE(work.Replay.FileName.empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Options, CommandLineTable, ::testing::Values(
    LineCase{"Nothing", {}, Expect{}},
    LineCase{"NoReg", {"-NoReg"}, Expect{}.NoRegistry()},
    LineCase{"NoRegLowerCase", {"-noreg"}, Expect{}},
    LineCase{"NoRegUpperCase", {"-NOREG"}, Expect{}},
    LineCase{"NoRegMustBeWhole", {"-NoRegistry"}, Expect{}},
    LineCase{"NoRegNotAtStart", {"x-NoReg"}, Expect{}},
    LineCase{"NoRegWithDoubleDash", {"--NoReg"}, Expect{}},
    LineCase{"NoRegAfterOthers", {"foo", "-ReFile", "-NoReg"}, Expect{}.NoRegistry().Replay()},
    LineCase{"ReFile", {"-ReFile"}, Expect{}.Replay()},
    LineCase{"ReFileWithTextAfter", {"-ReFile=/var/log/tempix.log"}, Expect{}.Replay()},
    LineCase{"ReFileLowerCase", {"-refile"}, Expect{}},
    LineCase{"ReFileShort", {"-ReFil"}, Expect{}},
    LineCase{"OtherParametersIgnored", {"foo", "-pset,3,9600,60,,1,1", "PSet,3", "-P", ""}, Expect{}},

    LineCase{"PSetAll", {"-PSet,3,9600,120,,1,1"},
        Expect{}.Open().ComPort(3).Baud(9600).MsgPopUp(120).PopUp().OneSync()},
    LineCase{"PSetNameMayGoOn", {"-PSetting,3,9600,120,,0,1"},
        Expect{}.Open().ComPort(3).Baud(9600).MsgPopUp(120).PopUp().OneSync()},
    // Text glued to the name belongs to the name; field 1 follows the comma.
    LineCase{"PSetDigitsGluedToTheName", {"-PSet3,5,28,0,,0,0"},
        Expect{}.Open().ComPort(5).PopUp()},
    LineCase{"PSetWithoutFields", {"-PSet"}, Cleared()},
    LineCase{"PSetAllEmpty", {"-PSet,,,,,,"}, Cleared()},

    LineCase{"PortInvalid", {"-PSet,3x,28,0,,0,0"}, Expect{}.ComPort(3).PopUp()},
    LineCase{"PortEmpty", {"-PSet,,28,0,,0,0"}, Expect{}.PopUp()},
    LineCase{"PortLow8Bits", {"-PSet,259,28,0,,0,0"}, Expect{}.Open().ComPort(3).PopUp()},
    LineCase{"PortZeroIsValid", {"-PSet,0,28,0,,0,0"}, Expect{}.Open().PopUp()},
    LineCase{"PortSignIsForeign", {"-PSet,-3,28,0,,0,0"}, Expect{}.PopUp()},
    LineCase{"PortPlusIsForeign", {"-PSet,+3,28,0,,0,0"}, Expect{}.PopUp()},
    LineCase{"PortBlankIsForeign", {"-PSet, 3,28,0,,0,0"}, Expect{}.PopUp()},
    LineCase{"PortOverflowStaysInvalid", {"-PSet,4294967299,28,0,,0,0"}, Expect{}.ComPort(0xFF).PopUp()},

    LineCase{"BaudInvalidKeepsLeadingNumber", {"-PSet,1,12ab,0,,0,0"}, Expect{}.Open().ComPort(1).Baud(12).PopUp()},
    LineCase{"BaudEmpty", {"-PSet,1,,0,,0,0"}, Expect{}.Open().ComPort(1).Baud(0).PopUp()},
    LineCase{"BaudLargest", {"-PSet,1,2147483647,0,,0,0"}, Expect{}.Open().ComPort(1).Baud(2147483647).PopUp()},
    LineCase{"BaudOverflowSaturates", {"-PSet,1,99999999999,0,,0,0"}, Expect{}.Open().ComPort(1).Baud(2147483647).PopUp()},

    LineCase{"PopUpValid", {"-PSet,1,28,360,,0,0"}, Expect{}.Open().ComPort(1).MsgPopUp(360).PopUp()},
    LineCase{"PopUpInvalid", {"-PSet,1,28,60m,,0,0"}, Expect{}.Open().ComPort(1).MsgPopUp(60)},
    LineCase{"PopUpEmpty", {"-PSet,1,28,,,0,0"}, Expect{}.Open().ComPort(1)},

    LineCase{"OneSyncBoth", {"-PSet,1,28,0,,1,1"}, Expect{}.Open().ComPort(1).PopUp().OneSync()},
    LineCase{"OneSyncSecondDecides", {"-PSet,1,28,0,,1,0"}, Expect{}.Open().ComPort(1).PopUp()},
    LineCase{"OneSyncSecondAlone", {"-PSet,1,28,0,,0,1"}, Expect{}.Open().ComPort(1).PopUp().OneSync()},
    LineCase{"OneSyncRestMustBeExactly1", {"-PSet,1,28,0,,1,1,"}, Expect{}.Open().ComPort(1).PopUp()},
    LineCase{"OneSyncRestTwoDigits", {"-PSet,1,28,0,,1,11"}, Expect{}.Open().ComPort(1).PopUp()},
    // Without the comma after field 5 the rest loses its first two
    // characters to the step over that comma.
    LineCase{"OneSyncFieldFiveUnclosed", {"-PSet,1,28,0,,1"}, Expect{}.Open().ComPort(1).PopUp()},
    LineCase{"OneSyncRestAfterUnclosedFieldFive", {"-PSet,1,28,0,,x1"}, Expect{}.Open().ComPort(1).PopUp().OneSync()},

    // Only field 6 runs to the end: a field that no comma closes is empty,
    // and the steps over the commas eat into what is left.
    LineCase{"PortOnly", {"-PSet,3"}, Cleared()},
    LineCase{"PortAndBaudWithoutComma", {"-PSet,3,28"}, Cleared().Open().ComPort(3)},
    LineCase{"PortAndBaudClosed", {"-PSet,3,28,"}, Cleared().Open().ComPort(3).Baud(28)},

    // A later -PSet writes over an earlier one, but never clears State or
    // AllowPopUp.
    LineCase{"SecondPSetKeepsStateAndPopUp", {"-PSet,3,28,60,,0,1", "-PSet,x,1200,y,,0,0"},
        Expect{}.Open().ComPort(0).Baud(1200).MsgPopUp(0).PopUp()},
    LineCase{"SecondPSetSetsStateAndPopUp", {"-PSet,,28,,,0,0", "-PSet,4,28,10,,0,0"},
        Expect{}.Open().ComPort(4).MsgPopUp(10).PopUp()},
    LineCase{"AllOptionsTogether", {"-ReFile", "-PSet,2,28,120,,1,1", "-NoReg"},
        Expect{}.NoRegistry().Replay().Open().ComPort(2).MsgPopUp(120).PopUp().OneSync()}
), [](const ::testing::TestParamInfo<LineCase>& p) { return std::string(p.param.Name); });
// clang-format on

// Only the first 255 parameters are looked at.
TEST(CommandLine, OnlyTheFirst255ParametersCount) {
    std::vector<std::string> params(256, "foo");
    params[254] = "-NoReg"; // the 255th
    TOptRec work = DefaultSettings();
    EXPECT_FALSE(ParseCommandLine(work, params));

    params[254] = "foo";
    params[255] = "-NoReg"; // the 256th
    EXPECT_TRUE(ParseCommandLine(work, params));

    // A count of exactly 256 must not wrap to none at all.
    params[0] = "-ReFile";
    EXPECT_TRUE(ParseCommandLine(work, params));
    EXPECT_TRUE(work.Replay.Active);

    std::vector<std::string> many(300, "foo");
    many[299] = "-ReFile";
    TOptRec other = DefaultSettings();
    ParseCommandLine(other, many);
    EXPECT_FALSE(other.Replay.Active);
}

// ---------------------------------------------------------------------------
// Field 4: the log file is created or emptied during the scan

std::size_t OpenDescriptors() {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}));
}

std::string PSetWithLog(const std::string& path) {
    return "-PSet,1,28,0," + path + ",0,0";
}

TEST(PSetLogFile, CreatesTheFileAndClosesIt) {
    test::TempDir dir("tempix-pset");
    const std::string path = dir.File("new.log");
    TOptRec work = DefaultSettings();
    const std::size_t before = OpenDescriptors();

    ParsePSet(PSetWithLog(path), work);

    EXPECT_TRUE(work.Log.Active);
    EXPECT_EQ(work.Log.FileName, path);
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_EQ(OpenDescriptors(), before) << "the log file was left open";
}

TEST(PSetLogFile, EmptiesAnExistingFile) {
    test::TempDir dir("tempix-pset");
    const std::string path = dir.File("old.log");
    std::ofstream(path) << "* an old log\r\n1,2,3,\r\n";
    ASSERT_GT(fs::file_size(path), 0u);
    TOptRec work = DefaultSettings();

    ParsePSet(PSetWithLog(path), work);

    EXPECT_TRUE(work.Log.Active);
    EXPECT_EQ(work.Log.FileName, path);
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST(PSetLogFile, UncreatableFileSwitchesLoggingOff) {
    test::TempDir dir("tempix-pset");
    const std::string path = dir.File("no-such-dir/x.log");
    TOptRec work = DefaultSettings();
    work.Log.Active = true; // from an earlier -PSet
    work.Log.FileName = "earlier.log";
    const std::size_t before = OpenDescriptors();

    ParsePSet(PSetWithLog(path), work);

    EXPECT_FALSE(work.Log.Active);
    EXPECT_EQ(work.Log.FileName, "earlier.log");
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST(PSetLogFile, EmptyFieldSwitchesLoggingOff) {
    TOptRec work = DefaultSettings();
    work.Log.Active = true;
    work.Log.FileName = "earlier.log";

    ParsePSet("-PSet,1,28,0,,0,0", work);

    EXPECT_FALSE(work.Log.Active);
    EXPECT_EQ(work.Log.FileName, "earlier.log");
}

// A comma cannot be part of the path: it ends field 4, and what follows
// becomes field 5.
TEST(PSetLogFile, CommaEndsThePath) {
    test::TempDir dir("tempix-pset");
    const std::string head = dir.File("a");
    TOptRec work = DefaultSettings();

    ParsePSet("-PSet,1,28,0," + head + ",b.log,1", work);

    EXPECT_TRUE(work.Log.Active);
    EXPECT_EQ(work.Log.FileName, head);
    EXPECT_TRUE(fs::exists(head));
    EXPECT_FALSE(fs::exists(head + ",b.log"));
    EXPECT_TRUE(work.OneSync); // field 5 "b.log", the rest "1"
}

TEST(PSetLogFile, PathWithBlanksAndDashes) {
    test::TempDir dir("tempix-pset");
    const std::string path = dir.File("my logs - today.log");
    TOptRec work = DefaultSettings();

    ParseCommandLine(work, {PSetWithLog(path)});

    EXPECT_TRUE(work.Log.Active);
    EXPECT_EQ(work.Log.FileName, path);
    EXPECT_TRUE(fs::exists(path));
}

TEST(PSetLogFile, SecondPSetWithoutLogSwitchesItOff) {
    test::TempDir dir("tempix-pset");
    const std::string path = dir.File("first.log");
    TOptRec work = DefaultSettings();

    ParseCommandLine(work, {PSetWithLog(path), "-PSet,1,28,0,,0,0"});

    EXPECT_FALSE(work.Log.Active);
    EXPECT_EQ(work.Log.FileName, path); // the name stays, the switch is off
    EXPECT_TRUE(fs::exists(path));      // created by the first one all the same
}

} // namespace
} // namespace tempix
