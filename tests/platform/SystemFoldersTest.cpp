// Tests of the registry that answers the system's own values: the program-files folder.
#include "platform/SystemFolders.h"

#include <gtest/gtest.h>

namespace tempix {
namespace {

bool HasKey(Registry& store, const std::string& key) {
    const bool open = store.OpenKey(key, false);
    store.CloseKey();
    return open;
}

TEST(SystemRegistry, AnswersTheProgramFilesFolderWhenTheStoreHasNone) {
    MemoryRegistry store;
    SystemRegistry reg(store);
    std::string folder;
    ASSERT_TRUE(ReadProgramFilesDir(reg, folder));
    EXPECT_EQ(folder, "C:\\opt");
    EXPECT_EQ(DefaultProgramFilesDir(), "C:\\opt");
    EXPECT_FALSE(HasKey(store, CurrentVersionKey)); // answered, not written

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
        bool Text;
        std::string Folder; // stored when Text; otherwise a number is
        bool Reads;
    } cases[] = {
        {true, "D:\\Apps", true},
        {true, "", true},
        {false, "", false},
    };
    for (const auto& c : cases) {
        MemoryRegistry store;
        ASSERT_TRUE(store.OpenKey(CurrentVersionKey, true));
        ASSERT_TRUE(c.Text ? store.WriteString("programfilesdir", c.Folder)
                           : store.WriteInteger("programfilesdir", 5));
        store.CloseKey();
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
    ASSERT_TRUE(store.OpenKey("\\SOFTWARE\\Valdorn", false));
    EXPECT_EQ(store.GetValueNames(), (std::vector<std::string>{"TEMPIX_InstPath", "N"}));
    std::string text;
    EXPECT_TRUE(store.ReadString("TEMPIX_InstPath", text));
    EXPECT_EQ(text, "C:\\opt\\Tempix");
    store.CloseKey();

    store.RefuseOpen.push_back("\\SOFTWARE\\Refused");
    EXPECT_FALSE(reg.OpenKey("\\SOFTWARE\\Refused", true));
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
    ASSERT_TRUE(store.OpenKey(CurrentVersionKey, false));
    EXPECT_EQ(store.GetValueNames(), std::vector<std::string>{"ProgramFilesDir"});
    store.CloseKey();
}

} // namespace
} // namespace tempix
