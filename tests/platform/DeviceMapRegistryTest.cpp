// The settings store with the synthesised port list key in front of it.
#include "platform/DeviceMapRegistry.h"

#include <gtest/gtest.h>

namespace tempix {
namespace {

TEST(DeviceMapRegistry, ThePortListIsMadeAtEachOpenAndNeverReachesTheStore) {
    MemoryRegistry store;
    std::vector<SerialCommEntry> ports = {{"\\Device\\ttyS0", "COM1"}};
    DeviceMapRegistry reg(store, [&] { return ports; });

    ASSERT_TRUE(reg.OpenKey("\\HARDWARE\\DeviceMap\\SerialComm\\", true));
    EXPECT_EQ(reg.GetValueNames(), std::vector<std::string>{"\\Device\\ttyS0"});
    std::string name;
    EXPECT_TRUE(reg.ReadString("\\Device\\ttyS0", name));
    EXPECT_EQ(name, "COM1");
    EXPECT_TRUE(reg.CloseKey());

    // A device plugged in since: the next open lists it, the old list is gone.
    ports = {{"\\Device\\ttyUSB0", "COM5"}};
    ASSERT_TRUE(reg.OpenKey("hardware\\devicemap\\serialcomm", false));
    EXPECT_EQ(reg.GetValueNames(), std::vector<std::string>{"\\Device\\ttyUSB0"});
    EXPECT_TRUE(reg.CloseKey());
    EXPECT_TRUE(store.Data.Keys.empty());

    // Every other key is the store's.
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Valdorn\\Tempix", true));
    EXPECT_TRUE(reg.WriteInteger("State", 2));
    EXPECT_TRUE(reg.CloseKey());
    ASSERT_TRUE(store.OpenKey("\\SOFTWARE\\Valdorn\\Tempix", false));
    std::int32_t state = 0;
    EXPECT_TRUE(store.ReadInteger("State", state));
    EXPECT_EQ(state, 2);
    store.CloseKey();
    EXPECT_FALSE(reg.OpenKey("\\SOFTWARE\\Missing", false));
}

} // namespace
} // namespace tempix
