// Tests of the registry that answers the system's own values: the program-files folder.
#include "platform/SystemFolders.h"

#include <gtest/gtest.h>

namespace tempix {
namespace {

const std::string CurrentVersion = NormaliseKey(CurrentVersionKey);

TEST(SystemRegistry, AnswersTheProgramFilesFolderWhenTheStoreHasNone) {
    MemoryRegistry store;
    SystemRegistry reg(store);
    std::string folder;
    ASSERT_TRUE(ReadProgramFilesDir(reg, folder));
    EXPECT_EQ(folder, "C:\\opt");
    EXPECT_EQ(DefaultProgramFilesDir(), "C:\\opt");
    EXPECT_TRUE(store.Data.Keys.empty()); // answered, not written

    ASSERT_TRUE(reg.OpenKey("\\software\\microsoft\\windows\\currentversion\\", false));
    EXPECT_EQ(reg.GetValueNames(), std::vector<std::string>{"ProgramFilesDir"});
    std::int32_t number = 0;
    EXPECT_FALSE(reg.ReadInteger("ProgramFilesDir", number));
    EXPECT_TRUE(reg.ReadString("CommonFilesDir", folder)); // missing: empty, as the store reads it
    EXPECT_EQ(folder, "");
    reg.CloseKey();
}

TEST(SystemRegistry, AStoredValueWins) {
    const struct {
        RegValue Stored;
        bool Reads;
        std::string Folder;
    } cases[] = {
        {RegValue::OfText("D:\\Apps"), true, "D:\\Apps"},
        {RegValue::OfText(""), true, ""},
        {RegValue::OfDword(5), false, ""},
    };
    for (const auto& c : cases) {
        MemoryRegistry store;
        SetValue(store.Data.Keys[CurrentVersion].Values, "programfilesdir", c.Stored);
        SystemRegistry reg(store);
        std::string folder = "unchanged";
        EXPECT_EQ(ReadProgramFilesDir(reg, folder), c.Reads);
        if (c.Reads) {
            EXPECT_EQ(folder, c.Folder);
        }
    }
}

TEST(SystemRegistry, OtherKeysAreTheStores) {
    MemoryRegistry store;
    SystemRegistry reg(store);
    EXPECT_FALSE(reg.OpenKey("\\SOFTWARE\\Valdorn", false));
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Valdorn", true));
    EXPECT_TRUE(reg.WriteString("TEMPIX_InstPath", "C:\\opt\\Tempix"));
    EXPECT_TRUE(reg.WriteInteger("N", 3));
    EXPECT_TRUE(reg.CloseKey());
    const auto& values = store.Data.Keys["SOFTWARE\\VALDORN"].Values;
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].second.Text, "C:\\opt\\Tempix");

    store.RefuseOpen.push_back("\\SOFTWARE\\Refused");
    EXPECT_FALSE(reg.OpenKey("\\SOFTWARE\\Refused", true));
    std::string text;
    EXPECT_FALSE(reg.ReadString("x", text));
    EXPECT_FALSE(reg.WriteString("x", "y"));
    EXPECT_TRUE(reg.GetValueNames().empty());
}

TEST(SystemRegistry, AWriteToAnAnsweredKeyGoesToTheStore) {
    MemoryRegistry store;
    SystemRegistry reg(store);
    ASSERT_TRUE(reg.OpenKey(CurrentVersionKey, false));
    EXPECT_TRUE(reg.WriteString("ProgramFilesDir", "E:\\Programs"));
    reg.CloseKey();
    std::string folder;
    ASSERT_TRUE(ReadProgramFilesDir(reg, folder));
    EXPECT_EQ(folder, "E:\\Programs");
    EXPECT_EQ(store.Data.Keys[CurrentVersion].Values.size(), 1u);
}

} // namespace
} // namespace tempix
