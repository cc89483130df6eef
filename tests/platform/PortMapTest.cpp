// Tests of the port map: default and stored devices, names, and the port list from a fake sysfs.
#include "platform/PortMap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Registry.h"
#include "support/TempDir.h"

namespace tempix {
namespace {

namespace fs = std::filesystem;

TEST(PortMapTest, DefaultsAreTheOnBoardPorts) {
    const PortMap map;
    const struct {
        const char* Name;
        const char* Path;
    } cases[] = {
        {"COM1", "/dev/ttyS0"}, {"COM2", "/dev/ttyS1"}, {"COM10", "/dev/ttyS9"}, {"COM20", "/dev/ttyS19"}};
    for (const auto& c : cases) {
        EXPECT_EQ(map.DevicePath(c.Name), c.Path) << c.Name;
        EXPECT_FALSE(map.IsOverridden(PortMap::PortNumber(c.Name))) << c.Name;
    }
}

TEST(PortMapTest, NamesOutsideComOneToTwentyHaveNoDevice) {
    const PortMap map;
    for (const char* name : {"COM0", "COM21", "COM100", "COM", "COM01", "com1", "Com1", " COM1", "COM1 ",
                             "COM1x", "COM-1", "COM+1", "LPT1", "", "/dev/ttyS0", "ttyS0"}) {
        EXPECT_EQ(PortMap::PortNumber(name), 0) << '"' << name << '"';
        EXPECT_EQ(map.DevicePath(name), "") << '"' << name << '"';
    }
    EXPECT_EQ(map.DevicePath(0), "");
    EXPECT_EQ(map.DevicePath(21), "");
}

TEST(PortMapTest, SetDevicePathTakesOnlyPortsAndAbsolutePaths) {
    PortMap map;
    EXPECT_TRUE(map.SetDevicePath(3, "/dev/ttyUSB0"));
    EXPECT_EQ(map.DevicePath("COM3"), "/dev/ttyUSB0");
    EXPECT_TRUE(map.IsOverridden(3));
    EXPECT_FALSE(map.SetDevicePath(0, "/dev/ttyUSB1"));
    EXPECT_FALSE(map.SetDevicePath(21, "/dev/ttyUSB1"));
    EXPECT_FALSE(map.SetDevicePath(3, "ttyUSB1"));
    EXPECT_FALSE(map.SetDevicePath(3, ""));
    EXPECT_EQ(map.DevicePath("COM3"), "/dev/ttyUSB0");
}

// A store with one key and string values.
MemoryRegistry StoreWith(const std::vector<std::pair<std::string, RegValue>>& values) {
    MemoryRegistry reg;
    EXPECT_TRUE(reg.OpenKey(PortMapKey, true));
    reg.CloseKey();
    reg.Data.Keys[NormaliseKey(PortMapKey)].Values = values;
    return reg;
}

RegValue Text(const std::string& s) {
    RegValue v;
    v.Kind = RegValue::Type::String;
    v.Text = s;
    return v;
}

RegValue Dword(std::uint32_t d) {
    RegValue v;
    v.Kind = RegValue::Type::Dword;
    v.Dword = d;
    return v;
}

TEST(PortMapTest, LoadTakesStoredDevicesAndNamesWhatItRefused) {
    MemoryRegistry reg = StoreWith({{"COM3", Text("/dev/ttyUSB0")},
                                    {"com4", Text("/dev/serial/by-id/usb-receiver-if00-port0")},
                                    {"COM5", Dword(1)},
                                    {"COM6", Text("ttyUSB1")},
                                    {"COM7", Text("")},
                                    {"COM21", Text("/dev/ttyUSB2")},
                                    {"Baud", Text("/dev/ttyUSB3")}});
    PortMap map;
    const std::vector<std::string> problems = map.Load(reg);

    EXPECT_EQ(map.DevicePath("COM3"), "/dev/ttyUSB0");
    EXPECT_EQ(map.DevicePath("COM4"), "/dev/serial/by-id/usb-receiver-if00-port0"); // value names ignore case
    EXPECT_EQ(map.DevicePath("COM5"), "/dev/ttyS4");
    EXPECT_EQ(map.DevicePath("COM6"), "/dev/ttyS5");
    EXPECT_EQ(map.DevicePath("COM7"), "/dev/ttyS6"); // empty means the default
    EXPECT_EQ(map.DevicePath("COM1"), "/dev/ttyS0");

    ASSERT_EQ(problems.size(), 4U);
    EXPECT_NE(problems[0].find("\"COM5\" is not a string"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("\"ttyUSB1\" is not an absolute device path"), std::string::npos)
        << problems[1];
    EXPECT_NE(problems[2].find("\"COM21\" is no port name"), std::string::npos) << problems[2];
    EXPECT_NE(problems[3].find("\"Baud\" is no port name"), std::string::npos) << problems[3];
}

TEST(PortMapTest, LoadWithoutTheKeyKeepsTheDefaultsAndCreatesNothing) {
    MemoryRegistry reg;
    PortMap map;
    EXPECT_TRUE(map.Load(reg).empty());
    EXPECT_EQ(map.DevicePath("COM1"), "/dev/ttyS0");
    EXPECT_FALSE(reg.OpenKey(PortMapKey, false));
}

TEST(PortMapTest, TtyNameFollowsLinks) {
    test::TempDir dir("tempix-platform");
    std::ofstream(dir.File("ttyUSB7")).put('x');
    fs::create_directory(dir.File("by-id"));
    fs::create_symlink("../ttyUSB7", dir.File("by-id/usb-receiver-port0"));
    EXPECT_EQ(TtyNameOf(dir.File("by-id/usb-receiver-port0")), "ttyUSB7");
    EXPECT_EQ(TtyNameOf("/dev/no-such-dir/ttyUSB9"), "ttyUSB9"); // unresolvable: as given
}

// A sysfs tree under a temp folder: class/tty/<tty>/device, with a driver
// link when a driver is given.
class FakeSys {
  public:
    void Add(const std::string& tty, const std::string& driver) {
        const fs::path device = fs::path(dir_.Path()) / "class" / "tty" / tty / "device";
        fs::create_directories(device);
        if (!driver.empty())
            fs::create_symlink("../../../../bus/usb-serial/drivers/" + driver, device / "driver");
    }
    const std::string& Root() const { return dir_.Path(); }

  private:
    test::TempDir dir_{"tempix-platform"};
};

TEST(PortMapTest, DriverComesFromTheDeviceLink) {
    FakeSys sys;
    sys.Add("ttyUSB0", "ch341-uart");
    sys.Add("ttyS1", "");
    EXPECT_EQ(DriverOf(sys.Root(), "ttyUSB0"), "ch341-uart");
    EXPECT_EQ(DriverOf(sys.Root(), "ttyS1"), "");
    EXPECT_EQ(DriverOf(sys.Root(), "ttyS9"), "");
    EXPECT_EQ(DriverOf(sys.Root(), ".."), "");
    EXPECT_EQ(DriverOf(sys.Root(), ""), "");
}

TEST(PortMapTest, PortListHoldsMappedPortsWithADriverOrAStoredDevice) {
    FakeSys sys;
    sys.Add("ttyS0", "serial8250");
    sys.Add("ttyS1", "");           // a placeholder without hardware
    sys.Add("ttyUSB0", "cdc_acm");  // mapped to COM5
    sys.Add("ttyACM0", "cdc_acm");  // mapped to no port
    sys.Add("ttyUSB3", "ftdi_sio"); // mapped to COM8 and COM9

    PortMap map;
    map.SetDevicePath(5, "/dev/ttyUSB0");
    map.SetDevicePath(7, "/dev/receiver"); // stored on purpose, not in sysfs
    map.SetDevicePath(8, "/dev/ttyUSB3");
    map.SetDevicePath(9, "/dev/ttyUSB3");

    const std::vector<SerialCommEntry> list = ListSerialComm(map, sys.Root());
    const std::vector<std::pair<std::string, std::string>> expected = {{"\\Device\\ttyS0", "COM1"},
                                                                       {"\\Device\\ttyUSB0", "COM5"},
                                                                       {"\\Device\\receiver", "COM7"},
                                                                       {"\\Device\\ttyUSB3", "COM8"}};
    ASSERT_EQ(list.size(), expected.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].ValueName, expected[i].first) << i;
        EXPECT_EQ(list[i].PortName, expected[i].second) << i;
    }
}

TEST(PortMapTest, PortListWithoutSysfsIsEmpty) {
    test::TempDir empty("tempix-platform");
    EXPECT_TRUE(ListSerialComm(PortMap(), empty.Path()).empty());
}

TEST(PortMapTest, WrittenPortListReadsBackInOrder) {
    const std::vector<SerialCommEntry> list = {{"\\Device\\ttyS0", "COM1"}, {"\\Device\\ttyUSB0", "COM5"}};
    MemoryRegistry reg;
    ASSERT_TRUE(WriteSerialComm(reg, list));

    ASSERT_TRUE(reg.OpenKey(SerialCommKey, false));
    const std::vector<std::string> names = reg.GetValueNames();
    ASSERT_EQ(names.size(), 2U);
    std::string port;
    EXPECT_EQ(names[0], "\\Device\\ttyS0");
    EXPECT_TRUE(reg.ReadString(names[0], port));
    EXPECT_EQ(port, "COM1");
    EXPECT_EQ(names[1], "\\Device\\ttyUSB0");
    EXPECT_TRUE(reg.ReadString(names[1], port));
    EXPECT_EQ(port, "COM5");
    reg.CloseKey();
}

TEST(PortMapTest, WritingThePortListReportsARefusedKey) {
    MemoryRegistry reg;
    reg.RefuseOpen.push_back(NormaliseKey(SerialCommKey));
    EXPECT_FALSE(WriteSerialComm(reg, {{"\\Device\\ttyS0", "COM1"}}));
}

} // namespace
} // namespace tempix
