// Tests of the in-memory registry and of key normalisation.
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tempix {
namespace {

using Names = std::vector<std::string>;

TEST(NormaliseKey, Table) {
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {
        {"\\SOFTWARE\\Valdorn\\Tempix", "SOFTWARE\\VALDORN\\TEMPIX"},
        {"SOFTWARE\\Valdorn\\Tempix\\", "SOFTWARE\\VALDORN\\TEMPIX"},
        {"\\\\HARDWARE\\DeviceMap\\SerialComm\\\\", "HARDWARE\\DEVICEMAP\\SERIALCOMM"},
        {"software\\valdorn", "SOFTWARE\\VALDORN"},
        {"\\", ""},
        {"", ""},
        {"Ab\xE4z", "AB\xE4Z"}, // only ASCII letters change case
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NormaliseKey(c.In), c.Out) << c.In;
    }
}

class MemoryRegistryTest : public ::testing::Test {
  protected:
    MemoryRegistry reg_;
};

TEST_F(MemoryRegistryTest, OpenWithoutCreateNeedsTheKey) {
    EXPECT_FALSE(reg_.OpenKey("\\SOFTWARE\\Valdorn\\Tempix", false));
    EXPECT_TRUE(reg_.Data.Keys.empty());
    EXPECT_TRUE(reg_.OpenKey("\\SOFTWARE\\Valdorn\\Tempix", true));
    EXPECT_TRUE(reg_.CloseKey());
    ASSERT_EQ(reg_.Data.Keys.count("SOFTWARE\\VALDORN\\TEMPIX"), 1u);
    // The same key, spelt differently.
    EXPECT_TRUE(reg_.OpenKey("software\\valdorn\\tempix\\", false));
}

TEST_F(MemoryRegistryTest, RefusedKeysDoNotOpenEvenWithCreate) {
    reg_.RefuseOpen = {"SOFTWARE\\VALDORN\\TEMPIX"};
    EXPECT_FALSE(reg_.OpenKey("\\SOFTWARE\\Valdorn\\Tempix", true));
    EXPECT_TRUE(reg_.Data.Keys.empty());
    EXPECT_FALSE(reg_.WriteInteger("State", 1)) << "nothing is open";
    EXPECT_TRUE(reg_.OpenKey("\\SOFTWARE\\Valdorn", true));
}

TEST_F(MemoryRegistryTest, NothingOpenNothingWorks) {
    std::int32_t i = 7;
    std::string s = "keep";
    EXPECT_FALSE(reg_.ReadInteger("State", i));
    EXPECT_FALSE(reg_.ReadString("Logname", s));
    EXPECT_FALSE(reg_.WriteInteger("State", 1));
    EXPECT_FALSE(reg_.WriteString("Logname", "x"));
    EXPECT_TRUE(reg_.GetValueNames().empty());
    EXPECT_EQ(i, 7);
    EXPECT_EQ(s, "keep");
    // A closed key is closed.
    ASSERT_TRUE(reg_.OpenKey("\\SOFTWARE\\Valdorn", true));
    ASSERT_TRUE(reg_.WriteInteger("State", 1));
    ASSERT_TRUE(reg_.CloseKey());
    EXPECT_FALSE(reg_.ReadInteger("State", i));
}

TEST_F(MemoryRegistryTest, ReadsByType) {
    ASSERT_TRUE(reg_.OpenKey("\\SOFTWARE\\Valdorn\\Tempix", true));
    ASSERT_TRUE(reg_.WriteInteger("State", -2));
    ASSERT_TRUE(reg_.WriteString("Logname", "C:\\tempix.log"));
    ASSERT_TRUE(reg_.WriteString("Empty", ""));

    std::int32_t i = 0;
    EXPECT_TRUE(reg_.ReadInteger("State", i));
    EXPECT_EQ(i, -2);
    EXPECT_EQ(reg_.Data.Keys["SOFTWARE\\VALDORN\\TEMPIX"].Values[0].second.Dword, 0xFFFF'FFFEu);

    i = 99;
    EXPECT_FALSE(reg_.ReadInteger("Logname", i)) << "a string is no integer";
    EXPECT_FALSE(reg_.ReadInteger("Missing", i));
    EXPECT_EQ(i, 99);

    std::string s = "old";
    EXPECT_TRUE(reg_.ReadString("Logname", s));
    EXPECT_EQ(s, "C:\\tempix.log");
    s = "old";
    EXPECT_TRUE(reg_.ReadString("Missing", s)) << "missing reads as empty";
    EXPECT_EQ(s, "");
    s = "old";
    EXPECT_TRUE(reg_.ReadString("Empty", s));
    EXPECT_EQ(s, "");
    s = "old";
    EXPECT_FALSE(reg_.ReadString("State", s)) << "a DWORD is no string";
}

TEST_F(MemoryRegistryTest, NamesMatchInAnyCaseAndKeepTheirFirstSpelling) {
    ASSERT_TRUE(reg_.OpenKey("\\SOFTWARE\\Valdorn\\Tempix", true));
    ASSERT_TRUE(reg_.WriteInteger("State", 1));
    ASSERT_TRUE(reg_.WriteString("Logname", "a.log"));
    ASSERT_TRUE(reg_.WriteInteger("Diff", 120));

    ASSERT_TRUE(reg_.WriteInteger("STATE", 3));   // replaced in place
    ASSERT_TRUE(reg_.WriteInteger("logname", 5)); // and may change type
    std::int32_t i = 0;
    EXPECT_TRUE(reg_.ReadInteger("state", i));
    EXPECT_EQ(i, 3);
    EXPECT_TRUE(reg_.ReadInteger("LOGNAME", i));
    EXPECT_EQ(i, 5);
    std::string s;
    EXPECT_FALSE(reg_.ReadString("Logname", s));
    EXPECT_EQ(reg_.GetValueNames(), (Names{"State", "Logname", "Diff"}));
}

TEST_F(MemoryRegistryTest, ValueNamesInStoredOrderPerKey) {
    ASSERT_TRUE(reg_.OpenKey("\\HARDWARE\\DeviceMap\\SerialComm\\", true));
    for (const char* name : {"\\Device\\Serial1", "\\Device\\Serial0", "\\Device\\USB0"}) {
        ASSERT_TRUE(reg_.WriteString(name, "COM"));
    }
    EXPECT_EQ(reg_.GetValueNames(), (Names{"\\Device\\Serial1", "\\Device\\Serial0", "\\Device\\USB0"}));
    // Opening another key closes this one: its names are not the other's.
    ASSERT_TRUE(reg_.OpenKey("\\SOFTWARE\\Valdorn", true));
    EXPECT_TRUE(reg_.GetValueNames().empty());
    ASSERT_TRUE(reg_.OpenKey("\\HARDWARE\\DeviceMap\\SerialComm", false));
    EXPECT_EQ(reg_.GetValueNames().size(), 3u);
}

TEST_F(MemoryRegistryTest, AFailedOpenLeavesNoKeyOpen) {
    ASSERT_TRUE(reg_.OpenKey("\\SOFTWARE\\Valdorn", true));
    EXPECT_FALSE(reg_.OpenKey("\\SOFTWARE\\Missing", false));
    EXPECT_FALSE(reg_.WriteString("TEMPIX_InstPath", "/opt/tempix"));
    ASSERT_TRUE(reg_.OpenKey("\\SOFTWARE\\Valdorn", false));
    EXPECT_TRUE(reg_.GetValueNames().empty());
}

TEST_F(MemoryRegistryTest, RefusedWritesFailAndTheOthersGoOn) {
    reg_.RefuseWrite = {"Diff"};
    ASSERT_TRUE(reg_.OpenKey("\\SOFTWARE\\Valdorn\\Tempix", true));
    EXPECT_TRUE(reg_.WriteInteger("State", 1));
    EXPECT_FALSE(reg_.WriteInteger("Diff", 120));
    EXPECT_FALSE(reg_.WriteString("DIFF", "120"));
    EXPECT_TRUE(reg_.WriteInteger("OneSync", 0));
    EXPECT_EQ(reg_.GetValueNames(), (Names{"State", "OneSync"}));
}

} // namespace
} // namespace tempix
