// Tests of the registry store: saving, loading, the check value and the help path.
#include "tempix/settings/Reg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/DriveMap.h"
#include "platform/FileRegistry.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace tempix {
namespace {

namespace fs = std::filesystem;

const char* SettingsKey = "\\SOFTWARE\\Valdorn\\Tempix";
const char* StoredKey = "SOFTWARE\\VALDORN\\TEMPIX";    // as MemoryRegistry keeps it
constexpr TColor Background = RGBColour(240, 240, 240); // the driver's default background
constexpr TColor SystemBtnFace = 0x8000000Fu;           // a system colour number

// The stored values in the order of writing.
const std::vector<std::string> ValueOrder = {
    "State",     "ComPort",    "Baud",       "MsgPopUp",   "AllowPopUp",  "Logname",     "AllowLog",
    "OneSync",   "AllowDiff",  "Diff",       "NormCheck",  "StateColor1", "StateColor2", "ErrColor1",
    "ErrColor2", "BackColor1", "BackColor2", "TimeFormat", "DateFormat",  "Tempix"};

// The record as the start-up has it before the registry is read: the
// defaults of the settings, plus fields the store never touches.
TOptRec Defaults() {
    TOptRec r;
    r.State = TPortState::NotSelected;
    r.Baud = 28;
    r.Log.Line.RowCount = 1;
    r.Log.Line.Prefix = "* ";
    r.Log.Line.Separator = ",";
    r.AllowDiff = true;
    r.Diff = 120;
    r.NormCheck = true;
    r.Version = "v1.0.1";
    r.Replay.Active = true;
    r.Replay.FileName = "replay.log";
    r.PortHandle = 77;
    r.PopUpCount = 5;
    return r;
}

TColorSet DefaultColours() {
    TColorSet c;
    InitColors(c, Background);
    return c;
}

// Every stored field away from its default.
TOptRec Changed() {
    TOptRec r = Defaults();
    r.State = TPortState::Open;
    r.ComPort = 7;
    r.Baud = 50;
    r.MsgPopUp = 360;
    r.AllowPopUp = true;
    r.Log.FileName = "/var/log/tempix \"msf\".log";
    r.Log.Active = true;
    r.OneSync = true;
    r.AllowDiff = false;
    r.Diff = 1440;
    r.NormCheck = false;
    r.DateFormat = 6;
    r.TimeFormat = 3;
    return r;
}

TColorSet ChangedColours() {
    TColorSet c = DefaultColours();
    c.StateColor = RGBColour(10, 200, 30);
    c.ErrColor = 0x00FFFFFFu; // the highest colour there is
    c.BackColor = 0x00800005u;
    return c;
}

void ExpectStoredFieldsEqual(const TOptRec& a, const TOptRec& b) {
    EXPECT_EQ(a.State, b.State);
    EXPECT_EQ(a.ComPort, b.ComPort);
    EXPECT_EQ(a.Baud, b.Baud);
    EXPECT_EQ(a.MsgPopUp, b.MsgPopUp);
    EXPECT_EQ(a.AllowPopUp, b.AllowPopUp);
    EXPECT_EQ(a.Log.FileName, b.Log.FileName);
    EXPECT_EQ(a.Log.Active, b.Log.Active);
    EXPECT_EQ(a.OneSync, b.OneSync);
    EXPECT_EQ(a.AllowDiff, b.AllowDiff);
    EXPECT_EQ(a.Diff, b.Diff);
    EXPECT_EQ(a.NormCheck, b.NormCheck);
    EXPECT_EQ(a.TimeFormat, b.TimeFormat);
    EXPECT_EQ(a.DateFormat, b.DateFormat);
}

void ExpectUnstoredFieldsEqual(const TOptRec& a, const TOptRec& b) {
    EXPECT_EQ(a.Version, b.Version);
    EXPECT_EQ(a.Replay.Active, b.Replay.Active);
    EXPECT_EQ(a.Replay.FileName, b.Replay.FileName);
    EXPECT_EQ(a.PortHandle, b.PortHandle);
    EXPECT_EQ(a.PopUpCount, b.PopUpCount);
    EXPECT_EQ(a.Accepted, b.Accepted);
    EXPECT_EQ(a.Log.Line.Prefix, b.Log.Line.Prefix);
    EXPECT_EQ(a.Log.Line.RowCount, b.Log.Line.RowCount);
}

void ExpectColoursEqual(const TColorSet& a, const TColorSet& b) {
    EXPECT_EQ(a.TextColor, b.TextColor);
    EXPECT_EQ(a.StateColor, b.StateColor);
    EXPECT_EQ(a.ErrColor, b.ErrColor);
    EXPECT_EQ(a.BackColor, b.BackColor);
    EXPECT_EQ(a.GridColor, b.GridColor);
}

// The result of one load into a default record and default colours.
struct Loaded {
    TOptRec Rec = Defaults();
    TColorSet Colours = DefaultColours();
    std::string HelpFile = DefaultHelpFile;
    bool ReadOk = false;
    bool CheckOk = false;
};

Loaded Load(Registry& reg, Shell& shell) {
    Loaded l;
    LoadSettings(reg, shell, l.Rec, l.Colours, l.HelpFile, l.ReadOk, l.CheckOk);
    return l;
}

Loaded Load(Registry& reg) {
    RecordingShell shell;
    return Load(reg, shell);
}

RegData::Key& Stored(MemoryRegistry& reg) {
    return reg.Data.Keys.at(StoredKey);
}

RegValue* Find(MemoryRegistry& reg, const std::string& name) {
    for (auto& [n, v] : Stored(reg).Values) {
        if (n == name) {
            return &v;
        }
    }
    return nullptr;
}

void Remove(MemoryRegistry& reg, const std::string& name) {
    if (!Stored(reg).Values.Erase(name)) {
        FAIL() << name << " not stored";
    }
}

// A registry that has the changed settings saved.
MemoryRegistry SavedChanged() {
    MemoryRegistry reg;
    EXPECT_TRUE(SaveSettings(reg, Changed(), ChangedColours()));
    return reg;
}

// Replaces the one line of a value in a registry file.
void EditLine(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = test::ReadFile(file);
    std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " not in\n" << text;
    text.replace(at, from.size(), to);
    test::WriteFile(file, text);
}

// ---- saving ----

TEST(SaveSettingsTest, WritesEveryValueInOrderWithItsType) {
    MemoryRegistry reg;
    TOptRec rec = Changed();
    TColorSet colours = ChangedColours();
    ASSERT_TRUE(SaveSettings(reg, rec, colours));
    ASSERT_TRUE(reg.OpenKey(SettingsKey, false));
    EXPECT_EQ(reg.GetValueNames(), ValueOrder);
    reg.CloseKey();

    struct Expect {
        const char* Name;
        std::uint32_t Value;
    };
    const Expect numbers[] = {{"State", 1},
                              {"ComPort", 7},
                              {"Baud", 50},
                              {"MsgPopUp", 360},
                              {"AllowPopUp", 1},
                              {"AllowLog", 1},
                              {"OneSync", 1},
                              {"AllowDiff", 0},
                              {"Diff", 1440},
                              {"NormCheck", 0},
                              {"StateColor1", 0xC80A},
                              {"StateColor2", 0x1E},
                              {"ErrColor1", 0xFFFF},
                              {"ErrColor2", 0x00FF},
                              {"BackColor1", 0x0005},
                              {"BackColor2", 0x0080},
                              {"TimeFormat", 3},
                              {"DateFormat", 6},
                              {"Tempix", static_cast<std::uint32_t>(SettingsCheck(rec, colours))}};
    for (const Expect& e : numbers) {
        RegValue* v = Find(reg, e.Name);
        ASSERT_NE(v, nullptr) << e.Name;
        EXPECT_EQ(v->Kind, RegValue::Type::Dword) << e.Name;
        EXPECT_EQ(v->Dword, e.Value) << e.Name;
    }
    RegValue* name = Find(reg, "Logname");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->Kind, RegValue::Type::String);
    EXPECT_EQ(name->Text, rec.Log.FileName);
}

TEST(SaveSettingsTest, KeyThatRefusesOpeningWritesNothing) {
    MemoryRegistry reg;
    reg.RefuseOpen = {SettingsKey};
    EXPECT_FALSE(SaveSettings(reg, Changed(), ChangedColours()));
    EXPECT_TRUE(reg.Data.Keys.empty());
}

class SaveWithRefusedWrite : public ::testing::TestWithParam<const char*> {};

// A refused write fails the save, the other values are still written, and
// the next load does not take the record.
TEST_P(SaveWithRefusedWrite, WritesTheOthersAndFails) {
    MemoryRegistry reg;
    reg.RefuseWrite = {GetParam()};
    EXPECT_FALSE(SaveSettings(reg, Changed(), ChangedColours()));
    ASSERT_TRUE(reg.OpenKey(SettingsKey, false));
    std::vector<std::string> expected;
    for (const auto& n : ValueOrder) {
        if (n != GetParam()) {
            expected.push_back(n);
        }
    }
    EXPECT_EQ(reg.GetValueNames(), expected);
    reg.CloseKey();
    reg.RefuseWrite.clear();
    Loaded l = Load(reg);
    EXPECT_FALSE(l.ReadOk && l.CheckOk);
}

INSTANTIATE_TEST_SUITE_P(Values, SaveWithRefusedWrite,
                         ::testing::Values("State", "Logname", "ErrColor2", "Tempix"));

TEST(SaveSettingsTest, OverAnOldSaveTheFailedValueStaysOldAndTheCheckCatchesIt) {
    MemoryRegistry reg;
    ASSERT_TRUE(SaveSettings(reg, Defaults(), DefaultColours()));
    reg.RefuseWrite = {"Diff"};
    EXPECT_FALSE(SaveSettings(reg, Changed(), ChangedColours()));
    reg.RefuseWrite.clear();
    Loaded l = Load(reg);
    EXPECT_TRUE(l.ReadOk);
    EXPECT_FALSE(l.CheckOk); // Diff 120 from the old save, the check of the new one
    EXPECT_EQ(l.Rec.Diff, 120);
}

TEST(SaveSettingsTest, FailedCommitOfTheFileFailsTheSave) {
    test::TempDir dir("tempix-regstore");
    test::WriteFile(dir / "plain", "a file where the folder should be");
    FileRegistry reg(dir / "plain/registry.reg");
    EXPECT_FALSE(SaveSettings(reg, Changed(), ChangedColours()));
}

// ---- loading ----

// Save then load, on each kind of store: every stored field comes back.
class RoundTrip : public ::testing::TestWithParam<const char*> {
  protected:
    std::unique_ptr<Registry> Make() {
        if (std::string(GetParam()) == "Memory") {
            return std::make_unique<MemoryRegistry>();
        }
        return std::make_unique<FileRegistry>(dir_ / "registry.reg");
    }
    test::TempDir dir_{"tempix-regstore"};
};

TEST_P(RoundTrip, EveryStoredFieldComesBack) {
    std::unique_ptr<Registry> reg = Make();
    const TOptRec saved = Changed();
    const TColorSet savedColours = ChangedColours();
    ASSERT_TRUE(SaveSettings(*reg, saved, savedColours));

    Loaded l;
    l.Rec.Version = "other";
    l.Rec.Replay.FileName = "other.log";
    const TOptRec before = l.Rec;
    RecordingShell shell;
    LoadSettings(*reg, shell, l.Rec, l.Colours, l.HelpFile, l.ReadOk, l.CheckOk);
    EXPECT_TRUE(l.ReadOk);
    EXPECT_TRUE(l.CheckOk);
    ExpectStoredFieldsEqual(l.Rec, saved);
    ExpectUnstoredFieldsEqual(l.Rec, before);
    ExpectColoursEqual(l.Colours, savedColours);
}

TEST_P(RoundTrip, DefaultsComeBackToo) {
    std::unique_ptr<Registry> reg = Make();
    ASSERT_TRUE(SaveSettings(*reg, Defaults(), DefaultColours()));
    Loaded l;
    l.Rec = Changed();
    l.Colours = ChangedColours();
    RecordingShell shell;
    LoadSettings(*reg, shell, l.Rec, l.Colours, l.HelpFile, l.ReadOk, l.CheckOk);
    EXPECT_TRUE(l.ReadOk);
    EXPECT_TRUE(l.CheckOk);
    ExpectStoredFieldsEqual(l.Rec, Defaults());
    // TextColor and GridColor are never stored: they keep what they held.
    TColorSet expected = DefaultColours();
    expected.TextColor = ChangedColours().TextColor;
    expected.GridColor = ChangedColours().GridColor;
    ExpectColoursEqual(l.Colours, expected);
    EXPECT_EQ(l.Colours.BackColor, Background);
}

// The port state is stored as its number, the four states and any other
// number alike, and comes back as it was, with a check value that holds.
TEST_P(RoundTrip, EveryPortStateIsStoredAsItsNumber) {
    for (const std::uint8_t number : std::initializer_list<std::uint8_t>{1, 2, 3, 4, 0, 5, 255}) {
        SCOPED_TRACE(int{number});
        std::unique_ptr<Registry> reg = Make();
        TOptRec saved = Changed();
        saved.State = static_cast<TPortState>(number);
        ASSERT_TRUE(SaveSettings(*reg, saved, ChangedColours()));
        ASSERT_TRUE(reg->OpenKey(SettingsKey, false));
        std::int32_t stored = -1;
        EXPECT_TRUE(reg->ReadInteger("State", stored));
        EXPECT_EQ(stored, number);
        reg->CloseKey();
        if (std::string(GetParam()) == "File") {
            char line[32];
            std::snprintf(line, sizeof line, "\"State\"=dword:%08x\n", unsigned{number});
            EXPECT_NE(test::ReadFile(dir_ / "registry.reg").find(line), std::string::npos) << line;
        }
        const Loaded l = Load(*reg);
        EXPECT_TRUE(l.ReadOk);
        EXPECT_TRUE(l.CheckOk);
        EXPECT_EQ(PortStateNumber(l.Rec.State), number);
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, RoundTrip, ::testing::Values("Memory", "File"));

TEST(LoadSettingsTest, EmptyRegistryChangesNothing) {
    for (bool checkBefore : {false, true}) {
        MemoryRegistry reg;
        Loaded l;
        l.CheckOk = checkBefore;
        l.ReadOk = true;
        RecordingShell shell;
        LoadSettings(reg, shell, l.Rec, l.Colours, l.HelpFile, l.ReadOk, l.CheckOk);
        EXPECT_FALSE(l.ReadOk);
        EXPECT_EQ(l.CheckOk, checkBefore); // not set when the key is missing
        ExpectStoredFieldsEqual(l.Rec, Defaults());
        ExpectColoursEqual(l.Colours, DefaultColours());
        EXPECT_EQ(l.HelpFile, DefaultHelpFile);
    }
}

TEST(LoadSettingsTest, MissingFileIsAMissingKey) {
    test::TempDir dir("tempix-regstore");
    FileRegistry reg(dir / "registry.reg");
    Loaded l = Load(reg);
    EXPECT_FALSE(l.ReadOk);
    ExpectStoredFieldsEqual(l.Rec, Defaults());
    EXPECT_FALSE(fs::exists(dir / "registry.reg"));
}

TEST(LoadSettingsTest, KeyThatRefusesOpeningLoadsAsMissing) {
    MemoryRegistry reg = SavedChanged();
    reg.RefuseOpen = {SettingsKey};
    Loaded l = Load(reg);
    EXPECT_FALSE(l.ReadOk);
    ExpectStoredFieldsEqual(l.Rec, Defaults());
    ExpectColoursEqual(l.Colours, DefaultColours());
}

// Which colours a failing value lets through: those read whole before it.
struct MissingCase {
    const char* Name;
    bool StateTaken;
    bool ErrTaken;
    bool BackTaken;
};

class MissingValue : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingValue, FailsTheReadAndKeepsEarlierColours) {
    const MissingCase& c = GetParam();
    MemoryRegistry reg = SavedChanged();
    Remove(reg, c.Name);
    Loaded l = Load(reg);
    EXPECT_FALSE(l.ReadOk);
    EXPECT_FALSE(l.CheckOk && l.ReadOk);
    const TColorSet changed = ChangedColours();
    const TColorSet defaults = DefaultColours();
    EXPECT_EQ(l.Colours.StateColor, c.StateTaken ? changed.StateColor : defaults.StateColor);
    EXPECT_EQ(l.Colours.ErrColor, c.ErrTaken ? changed.ErrColor : defaults.ErrColor);
    EXPECT_EQ(l.Colours.BackColor, c.BackTaken ? changed.BackColor : defaults.BackColor);
    // The other values are still read into the record.
    const TOptRec saved = Changed();
    if (std::string(c.Name) != "Diff") {
        EXPECT_EQ(l.Rec.Diff, saved.Diff);
    } else {
        EXPECT_EQ(l.Rec.Diff, Defaults().Diff);
    }
    if (std::string(c.Name) != "DateFormat") {
        EXPECT_EQ(l.Rec.DateFormat, saved.DateFormat);
    } else {
        EXPECT_EQ(l.Rec.DateFormat, Defaults().DateFormat);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, MissingValue,
    ::testing::Values(
        MissingCase{"State", false, false, false}, MissingCase{"AllowLog", false, false, false},
        MissingCase{"Diff", false, false, false}, MissingCase{"NormCheck", false, false, false},
        MissingCase{"StateColor1", false, false, false}, MissingCase{"StateColor2", false, false, false},
        MissingCase{"ErrColor1", true, false, false}, MissingCase{"ErrColor2", true, false, false},
        MissingCase{"BackColor1", true, true, false}, MissingCase{"BackColor2", true, true, false},
        MissingCase{"TimeFormat", true, true, true}, MissingCase{"DateFormat", true, true, true},
        MissingCase{"Tempix", true, true, true}),
    [](const ::testing::TestParamInfo<MissingCase>& p) { return std::string(p.param.Name); });

TEST(LoadSettingsTest, MissingCheckValueNeverMatches) {
    MemoryRegistry reg = SavedChanged();
    Remove(reg, "Tempix");
    Loaded l = Load(reg);
    EXPECT_FALSE(l.ReadOk);
    EXPECT_FALSE(l.CheckOk);
}

class WrongType : public ::testing::TestWithParam<const char*> {};

// A number stored as text, or the log name stored as a number.
TEST_P(WrongType, FailsTheReadAndKeepsTheField) {
    MemoryRegistry reg = SavedChanged();
    RegValue* v = Find(reg, GetParam());
    ASSERT_NE(v, nullptr);
    if (v->Kind == RegValue::Type::Dword) {
        v->Kind = RegValue::Type::String;
        v->Text = std::to_string(v->Dword);
    } else {
        v->Kind = RegValue::Type::Dword;
        v->Dword = 3;
    }
    Loaded l = Load(reg);
    EXPECT_FALSE(l.ReadOk);
    if (std::string(GetParam()) == "Logname") {
        EXPECT_EQ(l.Rec.Log.FileName, Defaults().Log.FileName);
    }
    if (std::string(GetParam()) == "Baud") {
        EXPECT_EQ(l.Rec.Baud, Defaults().Baud);
    }
    if (std::string(GetParam()) == "Tempix") {
        EXPECT_FALSE(l.CheckOk);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, WrongType,
                         ::testing::Values("Baud", "Logname", "OneSync", "BackColor2", "Tempix"));

TEST(LoadSettingsTest, DeletedLognameReadsEmptyAndTheCheckSeesItsLength) {
    MemoryRegistry reg = SavedChanged();
    Remove(reg, "Logname");
    Loaded l = Load(reg);
    EXPECT_TRUE(l.ReadOk);
    EXPECT_EQ(l.Rec.Log.FileName, "");
    EXPECT_FALSE(l.CheckOk); // the saved name was not empty

    TOptRec noName = Changed();
    noName.Log.FileName.clear();
    MemoryRegistry empty;
    ASSERT_TRUE(SaveSettings(empty, noName, ChangedColours()));
    Remove(empty, "Logname");
    Loaded e = Load(empty);
    EXPECT_TRUE(e.ReadOk);
    EXPECT_TRUE(e.CheckOk); // an empty name reads back the same
}

TEST(LoadSettingsTest, LognameEditedToTheSameLengthStillMatches) {
    MemoryRegistry reg = SavedChanged();
    RegValue* v = Find(reg, "Logname");
    ASSERT_NE(v, nullptr);
    v->Text[1] = 'X';
    Loaded l = Load(reg);
    EXPECT_TRUE(l.ReadOk);
    EXPECT_TRUE(l.CheckOk);
    EXPECT_EQ(l.Rec.Log.FileName, v->Text);
}

// A hand edit of one value: values in the check break it, the others not.
struct EditCase {
    const char* Name;
    std::uint32_t Value;
    bool CheckOk;
};

class HandEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(HandEdit, BreaksTheCheckWhenTheValueIsCovered) {
    MemoryRegistry reg = SavedChanged();
    RegValue* v = Find(reg, GetParam().Name);
    ASSERT_NE(v, nullptr);
    v->Dword = GetParam().Value;
    Loaded l = Load(reg);
    EXPECT_TRUE(l.ReadOk);
    EXPECT_EQ(l.CheckOk, GetParam().CheckOk);
    // The colours are taken either way, as edited: they were all read.
    TColorSet expected = ChangedColours();
    const std::string name = GetParam().Name;
    for (auto [prefix, colour] :
         {std::pair{"StateColor", &expected.StateColor}, std::pair{"ErrColor", &expected.ErrColor},
          std::pair{"BackColor", &expected.BackColor}}) {
        if (name == std::string(prefix) + "1") {
            *colour = (*colour & 0xFFFF0000u) | GetParam().Value;
        } else if (name == std::string(prefix) + "2") {
            *colour = (*colour & 0xFFFFu) | (GetParam().Value << 16);
        }
    }
    ExpectColoursEqual(l.Colours, expected);
}

INSTANTIATE_TEST_SUITE_P(Values, HandEdit,
                         ::testing::Values(EditCase{"State", 4, false}, EditCase{"ComPort", 8, false},
                                           EditCase{"Baud", 51, false}, EditCase{"MsgPopUp", 120, false},
                                           EditCase{"AllowPopUp", 0, false}, EditCase{"AllowLog", 0, false},
                                           EditCase{"OneSync", 0, false}, EditCase{"AllowDiff", 1, false},
                                           EditCase{"Diff", 60, false}, EditCase{"NormCheck", 1, false},
                                           EditCase{"StateColor1", 0x1234, false},
                                           EditCase{"ErrColor2", 0x0012, false},
                                           // Not covered by the check: taken as edited.
                                           EditCase{"TimeFormat", 1, true}, EditCase{"DateFormat", 2, true},
                                           EditCase{"BackColor2", 0x0012, true},
                                           // Any number but 0 is true: the flag reads the same.
                                           EditCase{"AllowPopUp", 7, true}),
                         [](const ::testing::TestParamInfo<EditCase>& p) {
                             return std::string(p.param.Name) + "_" + std::to_string(p.param.Value);
                         });

TEST(LoadSettingsTest, EightBitFieldsTakeTheLowByte) {
    MemoryRegistry reg = SavedChanged();
    Find(reg, "State")->Dword = 0x101;
    Find(reg, "ComPort")->Dword = 0xFFFFFF05;
    Find(reg, "TimeFormat")->Dword = 0x203;
    Find(reg, "DateFormat")->Dword = 0x1FF;
    Loaded l = Load(reg);
    EXPECT_TRUE(l.ReadOk);
    EXPECT_EQ(l.Rec.State, TPortState::Open);
    EXPECT_EQ(l.Rec.ComPort, 5);
    EXPECT_EQ(l.Rec.TimeFormat, 3);
    EXPECT_EQ(l.Rec.DateFormat, 0xFF);
    EXPECT_FALSE(l.CheckOk); // ComPort 5 is not the saved 7
}

// Saving splits whatever 32-bit colour it is given; loading joins back
// the colours there are, 0x00000000 to 0x00FFFFFF. Beyond them (a system
// colour number, all bits set) the colour fails as a value of the wrong
// type does: it is not taken, nor are the colours after it, and the stored
// record is not taken either.
TEST(LoadSettingsTest, ColoursSplitAndJoinBackOnlyWithinRedGreenBlue) {
    const struct {
        TColor Colour;
        bool Taken;
    } cases[] = {
        {0x00000000u, true},  {0x0000FFFFu, true},  {0x00010000u, true},    {0x00FFFFFFu, true},
        {0x01000000u, false}, {0x80000000u, false}, {SystemBtnFace, false}, {0xFFFFFFFFu, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.Colour);
        MemoryRegistry reg;
        TColorSet colours = DefaultColours();
        colours.StateColor = c.Colour;
        colours.ErrColor = c.Colour;
        colours.BackColor = c.Colour;
        ASSERT_TRUE(SaveSettings(reg, Defaults(), colours));
        EXPECT_EQ(Find(reg, "BackColor1")->Dword, c.Colour & 0xFFFFu);
        EXPECT_EQ(Find(reg, "BackColor2")->Dword, c.Colour >> 16);
        Loaded l = Load(reg);
        EXPECT_EQ(l.ReadOk, c.Taken);
        ExpectColoursEqual(l.Colours, c.Taken ? colours : DefaultColours());
    }
}

// One half of a stored colour edited by hand beyond what a colour holds:
// that colour and the ones after it are not taken, the record is not
// taken, and the reading goes on with the values after it.
TEST(LoadSettingsTest, AColourHalfBeyondRedGreenBlueFailsLikeAWrongType) {
    const struct {
        const char* Name;
        std::uint32_t Value;
        bool StateTaken;
        bool ErrTaken;
        bool BackTaken;
    } cases[] = {
        {"StateColor2", 0x00FF, true, true, true},     // 0x00FF0A1E... still a colour
        {"StateColor2", 0x0100, false, false, false},  // 0x0100C80A
        {"StateColor2", 0x8000, false, false, false},  // a system colour number
        {"StateColor2", 0xFFFF, false, false, false},  // 0xFFFFC80A
        {"StateColor1", 0x10000, false, false, false}, // a low half of 17 bits
        {"StateColor1", 0xFFFFFFFF, false, false, false}, {"ErrColor2", 0x8000, true, false, false},
        {"BackColor1", 0x12345, true, true, false},       {"BackColor2", 0x0100, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Name << " = " << std::hex << c.Value);
        MemoryRegistry reg = SavedChanged();
        Find(reg, c.Name)->Dword = c.Value;
        Loaded l = Load(reg);
        const bool allTaken = c.StateTaken && c.ErrTaken && c.BackTaken;
        EXPECT_EQ(l.ReadOk, allTaken);
        const TColorSet changed = ChangedColours();
        const TColorSet defaults = DefaultColours();
        if (allTaken) {
            EXPECT_EQ(l.Colours.StateColor, (changed.StateColor & 0xFFFFu) | (c.Value << 16));
        } else {
            EXPECT_EQ(l.Colours.StateColor, c.StateTaken ? changed.StateColor : defaults.StateColor);
        }
        EXPECT_EQ(l.Colours.ErrColor, c.ErrTaken ? changed.ErrColor : defaults.ErrColor);
        EXPECT_EQ(l.Colours.BackColor, c.BackTaken ? changed.BackColor : defaults.BackColor);
        EXPECT_EQ(l.Rec.DateFormat, Changed().DateFormat) << "read on after the colour";
    }
}

// The file as a person edits it.
TEST(LoadSettingsTest, HandEditsOfTheFile) {
    test::TempDir dir("tempix-regstore");
    fs::path file = dir / "registry.reg";
    FileRegistry reg(file.string());
    ASSERT_TRUE(SaveSettings(reg, Changed(), ChangedColours()));

    EditLine(file, "\"TimeFormat\"=dword:00000003", "\"TimeFormat\"=dword:00000001 ; hh:mm");
    Loaded t = Load(reg);
    EXPECT_TRUE(t.ReadOk);
    EXPECT_TRUE(t.CheckOk);
    EXPECT_EQ(t.Rec.TimeFormat, 1);

    EditLine(file, "\"Diff\"=dword:000005a0", "\"Diff\"=dword:3C");
    Loaded d = Load(reg);
    EXPECT_TRUE(d.ReadOk);
    EXPECT_FALSE(d.CheckOk);
    ExpectColoursEqual(d.Colours, ChangedColours()); // the stored colours are taken

    EditLine(file, "\"Logname\"=\"/var/log/tempix \\\"msf\\\".log\"\n", "");
    Loaded n = Load(reg);
    EXPECT_TRUE(n.ReadOk);
    EXPECT_EQ(n.Rec.Log.FileName, "");

    EditLine(file, "\"Baud\"=dword:00000032", "\"Baud\"=\"50\"");
    Loaded b = Load(reg);
    EXPECT_FALSE(b.ReadOk);
    EXPECT_EQ(b.Rec.Baud, Defaults().Baud);
}

// Values as a registry export holds them: a text as an expandable string
// is read; a value of another type fails that read alone, and the stored
// colours read before it stay.
TEST(LoadSettingsTest, ValuesOfARealExport) {
    test::TempDir dir("tempix-regstore");
    fs::path file = dir / "registry.reg";
    FileRegistry reg(file.string());
    TOptRec rec = Changed();
    rec.Log.FileName = "%TEMP%\\t.log";
    ASSERT_TRUE(SaveSettings(reg, rec, ChangedColours()));

    EditLine(file, "\"Logname\"=\"%TEMP%\\\\t.log\"",
             "\"Logname\"=hex(2):25,54,45,4d,50,25,5c,74,2e,\\\n  6c,6f,67,00");
    Loaded e = Load(reg);
    EXPECT_TRUE(e.ReadOk);
    EXPECT_TRUE(e.CheckOk);
    EXPECT_EQ(e.Rec.Log.FileName, "%TEMP%\\t.log");

    EditLine(file, "\"TimeFormat\"=dword:00000003", "\"TimeFormat\"=hex:03,00,00,00");
    Loaded t = Load(reg);
    EXPECT_FALSE(t.ReadOk);
    EXPECT_EQ(t.Rec.TimeFormat, Defaults().TimeFormat);
    EXPECT_EQ(t.Rec.DateFormat, 6); // the reading goes on after the failed value
    ExpectColoursEqual(t.Colours, ChangedColours());

    // What the driver does not read survives its next save.
    ASSERT_TRUE(SaveSettings(reg, Changed(), ChangedColours()));
    EXPECT_NE(test::ReadFile(file).find("\"TimeFormat\"=dword:00000003"), std::string::npos);
    EditLine(file, "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn\\Tempix]\n",
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn\\Tempix]\n\"Window\"=hex:2c,00\n");
    ASSERT_TRUE(SaveSettings(reg, Changed(), ChangedColours()));
    EXPECT_NE(test::ReadFile(file).find("\"Window\"=hex:2c,00\n"), std::string::npos);
}

TEST(LoadSettingsTest, UnreadableFileLoadsAsMissingAndIsKeptAtTheNextSave) {
    test::TempDir dir("tempix-regstore");
    fs::path file = dir / "registry.reg";
    test::WriteFile(
        file, "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn\\Tempix]\n\"State\"=dword:1\n\"Baud\"=dw");
    FileRegistry reg(file.string());
    Loaded l = Load(reg);
    EXPECT_FALSE(l.ReadOk);
    ExpectStoredFieldsEqual(l.Rec, Defaults());
    EXPECT_NE(reg.LastError().find("line 4"), std::string::npos) << reg.LastError();
    ASSERT_TRUE(SaveSettings(reg, Changed(), ChangedColours()));
    EXPECT_TRUE(fs::exists(dir / "registry.reg.bad"));
    Loaded again = Load(reg);
    EXPECT_TRUE(again.ReadOk);
    EXPECT_TRUE(again.CheckOk);
}

// ---- the check value ----

TEST(SettingsCheckTest, DependsOnTheListedInputsOnly) {
    const TOptRec rec = Changed();
    const TColorSet colours = ChangedColours();
    const std::int32_t base = SettingsCheck(rec, colours);

    using RecEdit = std::function<void(TOptRec&, TColorSet&)>;
    const std::vector<std::pair<const char*, RecEdit>> covered = {
        {"State", [](TOptRec& r, TColorSet&) { r.State = TPortState::NotOpened; }},
        {"ComPort", [](TOptRec& r, TColorSet&) { r.ComPort = 8; }},
        {"Baud", [](TOptRec& r, TColorSet&) { r.Baud = 28; }},
        {"MsgPopUp", [](TOptRec& r, TColorSet&) { r.MsgPopUp = 120; }},
        {"name length", [](TOptRec& r, TColorSet&) { r.Log.FileName += "x"; }},
        {"AllowPopUp", [](TOptRec& r, TColorSet&) { r.AllowPopUp = false; }},
        {"Log.Active", [](TOptRec& r, TColorSet&) { r.Log.Active = false; }},
        {"OneSync", [](TOptRec& r, TColorSet&) { r.OneSync = false; }},
        {"AllowDiff", [](TOptRec& r, TColorSet&) { r.AllowDiff = true; }},
        {"Diff", [](TOptRec& r, TColorSet&) { r.Diff = 10; }},
        {"NormCheck", [](TOptRec& r, TColorSet&) { r.NormCheck = true; }},
        {"TextColor", [](TOptRec&, TColorSet& c) { c.TextColor = 1; }},
        {"StateColor", [](TOptRec&, TColorSet& c) { c.StateColor ^= 0x10000u; }},
        {"ErrColor", [](TOptRec&, TColorSet& c) { c.ErrColor ^= 1u; }},
        // Two inputs swapped must not cancel out.
        {"State and ComPort swapped",
         [](TOptRec& r, TColorSet&) {
             const std::uint8_t state = PortStateNumber(r.State);
             r.State = static_cast<TPortState>(r.ComPort);
             r.ComPort = state;
         }},
    };
    for (const auto& [what, edit] : covered) {
        TOptRec r = rec;
        TColorSet c = colours;
        edit(r, c);
        EXPECT_NE(SettingsCheck(r, c), base) << what;
    }
    const std::vector<std::pair<const char*, RecEdit>> ignored = {
        {"name text", [](TOptRec& r, TColorSet&) { r.Log.FileName[0] = 'Q'; }},
        {"TimeFormat", [](TOptRec& r, TColorSet&) { r.TimeFormat = 0; }},
        {"DateFormat", [](TOptRec& r, TColorSet&) { r.DateFormat = 0; }},
        {"BackColor", [](TOptRec&, TColorSet& c) { c.BackColor = 0; }},
        {"GridColor", [](TOptRec&, TColorSet& c) { c.GridColor = 0; }},
        {"Version", [](TOptRec& r, TColorSet&) { r.Version = "v9"; }},
        {"Replay",
         [](TOptRec& r, TColorSet&) {
             r.Replay.Active = false;
             r.Replay.FileName = "x";
         }},
        {"PortHandle", [](TOptRec& r, TColorSet&) { r.PortHandle = 1; }},
        {"PopUpCount", [](TOptRec& r, TColorSet&) { r.PopUpCount = 99; }},
        {"Accepted", [](TOptRec& r, TColorSet&) { r.Accepted = true; }},
        {"Log.Line",
         [](TOptRec& r, TColorSet&) {
             r.Log.Line.RowCount = 9;
             r.Log.Line.Text = "t";
         }},
    };
    for (const auto& [what, edit] : ignored) {
        TOptRec r = rec;
        TColorSet c = colours;
        edit(r, c);
        EXPECT_EQ(SettingsCheck(r, c), base) << what;
    }
}

// The function is fixed: stores written by one build load in the next.
TEST(SettingsCheckTest, KnownValue) {
    TOptRec zero;
    TColorSet none;
    // FNV-1a of 56 zero bytes.
    std::uint32_t h = 2166136261u;
    for (int i = 0; i < 56; ++i) {
        h *= 16777619u;
    }
    EXPECT_EQ(SettingsCheck(zero, none), static_cast<std::int32_t>(h));
}

// ---- the help page under the install path ----

class HelpFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        file_ = dir_ / "registry.reg";
        install_ = fs::path(dir_.Path()) / "opt" / "Tempix";
        fs::create_directories(install_ / "HTML");
        test::WriteFile(install_ / "HTML" / "index.htm", "<html></html>");
    }
    // The install path as setup would record it on drive C: ("/" here).
    std::string WindowsInstallPath() const {
        std::string p = "C:" + install_.string();
        for (char& c : p) {
            if (c == '/') {
                c = '\\';
            }
        }
        return p;
    }
    void StoreInstallPath(FileRegistry& reg, const std::string& path) {
        ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Valdorn", true));
        ASSERT_TRUE(reg.WriteString("TEMPIX_InstPath", path));
        ASSERT_TRUE(reg.CloseKey());
    }
    test::TempDir dir_{"tempix-regstore"};
    fs::path file_;
    fs::path install_;
    LinuxShell linux_;
};

TEST_F(HelpFileTest, PageUnderTheInstallPathIsTaken) {
    FileRegistry reg(file_.string());
    StoreInstallPath(reg, WindowsInstallPath());
    DriveMap map;
    DriveMapShell shell(linux_, map);
    Loaded l = Load(reg, shell);
    EXPECT_EQ(l.HelpFile, WindowsInstallPath() + "\\HTML\\index.htm");
    EXPECT_FALSE(l.ReadOk); // no settings stored: the help path does not care
    EXPECT_EQ(map.ToLinux(l.HelpFile), (install_ / "HTML" / "index.htm").string());
}

TEST_F(HelpFileTest, LinuxInstallPathWorksToo) {
    FileRegistry reg(file_.string());
    StoreInstallPath(reg, install_.string());
    ASSERT_TRUE(SaveSettings(reg, Changed(), ChangedColours()));
    DriveMap map;
    DriveMapShell shell(linux_, map);
    Loaded l = Load(reg, shell);
    EXPECT_EQ(l.HelpFile, install_.string() + "\\HTML\\index.htm");
    EXPECT_TRUE(l.ReadOk);
    EXPECT_TRUE(l.CheckOk);
}

TEST_F(HelpFileTest, DriveMappedInTheStore) {
    FileRegistry reg(file_.string());
    ASSERT_TRUE(reg.OpenKey(DriveMapKey, true));
    ASSERT_TRUE(reg.WriteString("D:", dir_ / "opt"));
    ASSERT_TRUE(reg.CloseKey());
    StoreInstallPath(reg, "D:\\Tempix");
    DriveMap map;
    EXPECT_TRUE(map.Load(reg).empty());
    DriveMapShell shell(linux_, map);
    Loaded l = Load(reg, shell);
    EXPECT_EQ(l.HelpFile, "D:\\Tempix\\HTML\\index.htm");
}

TEST_F(HelpFileTest, StaysRelativeWithoutAPage) {
    struct Case {
        const char* What;
        std::function<void(FileRegistry&)> Store;
    };
    const std::vector<Case> cases = {
        {"no install key", [](FileRegistry&) {}},
        {"no page there",
         [this](FileRegistry& r) { StoreInstallPath(r, WindowsInstallPath() + "\\elsewhere"); }},
        {"empty install path", [this](FileRegistry& r) { StoreInstallPath(r, ""); }},
        {"unmapped drive", [this](FileRegistry& r) { StoreInstallPath(r, "E:\\opt\\Tempix"); }},
        {"install path of the wrong type",
         [](FileRegistry& r) {
             ASSERT_TRUE(r.OpenKey("\\SOFTWARE\\Valdorn", true));
             ASSERT_TRUE(r.WriteInteger("TEMPIX_InstPath", 1));
             ASSERT_TRUE(r.CloseKey());
         }},
    };
    for (const Case& c : cases) {
        fs::remove(file_);
        FileRegistry reg(file_.string());
        c.Store(reg);
        DriveMap map;
        DriveMapShell shell(linux_, map);
        Loaded l = Load(reg, shell);
        EXPECT_EQ(l.HelpFile, DefaultHelpFile) << c.What;
    }
}

TEST(HelpFileAskTest, AsksForInstallPathBackslashHelpFile) {
    MemoryRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Valdorn", true));
    reg.WriteString("TEMPIX_InstPath", "C:\\Program Files\\Tempix");
    reg.CloseKey();
    RecordingShell shell;
    shell.Existing = {"C:\\Program Files\\Tempix\\HTML\\index.htm"};
    Loaded l = Load(reg, shell);
    EXPECT_EQ(l.HelpFile, "C:\\Program Files\\Tempix\\HTML\\index.htm");
}

} // namespace
} // namespace tempix
