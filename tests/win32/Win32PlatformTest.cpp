// The Win32 backends under Wine: the registry store under HKEY_LOCAL_MACHINE, the mutex, the clock.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include <cstdlib>

#include "platform/FileRegistry.h"
#include "platform/InstanceLock.h"
#include "platform/win32/Win32Platform.h"
#include "tempix/settings/OptChange.h"
#include "tempix/settings/Reg.h"
#include "tempix/view/ShowImag.h"

using namespace tempix;

namespace {

// A key of the tests' own beside the driver's, removed before each test.
constexpr const char* TestKey = "SOFTWARE\\Valdorn\\TempixTest";

// Both hooks delete the tree, so a key left by an aborted run can't satisfy the first open, and
// nothing stays behind afterwards. The delete's result is ignored because the key is normally
// absent at set-up. Only TestKey is removed; values saved under the driver's own key outlive each
// test.
class Win32RegistryTest : public ::testing::Test {
  protected:
    void SetUp() override { RegDeleteTreeA(HKEY_LOCAL_MACHINE, TestKey); }
    void TearDown() override { RegDeleteTreeA(HKEY_LOCAL_MACHINE, TestKey); }
    Win32Registry reg;
};

TEST_F(Win32RegistryTest, ValuesComeBackWithTheirTypesAndMissingOnesFollowTheRules) {
    ASSERT_FALSE(reg.OpenKey(TestKey, false)) << "opening without creating finds no key";
    // The key is created with a leading and a trailing backslash but reopened below without them,
    // so both spellings must reach the same key.
    ASSERT_TRUE(reg.OpenKey(std::string("\\") + TestKey + "\\", true));
    EXPECT_TRUE(reg.WriteInteger("Baud", 28));
    // The top bit is set, so as a signed number this is -2147483643; it must survive the DWORD
    // round trip bit for bit.
    EXPECT_TRUE(reg.WriteInteger("Colour", static_cast<std::int32_t>(0x80000005u)));
    EXPECT_TRUE(reg.WriteString("Logname", "C:\\logs\\tempix.log"));
    EXPECT_TRUE(reg.CloseKey());

    ASSERT_TRUE(reg.OpenKey(TestKey, false));
    std::int32_t n = 0;
    EXPECT_TRUE(reg.ReadInteger("Baud", n));
    EXPECT_EQ(n, 28);
    EXPECT_TRUE(reg.ReadInteger("Colour", n));
    EXPECT_EQ(static_cast<std::uint32_t>(n), 0x80000005u);
    std::string text = "old";
    EXPECT_TRUE(reg.ReadString("Logname", text));
    EXPECT_EQ(text, "C:\\logs\\tempix.log");
    // The variable still holds the log path here, so the empty result shows that the call clears
    // it rather than leaving it alone.
    EXPECT_TRUE(reg.ReadString("Missing", text)) << "a missing string reads as empty";
    EXPECT_EQ(text, "");
    EXPECT_FALSE(reg.ReadInteger("Missing", n));
    EXPECT_FALSE(reg.ReadInteger("Logname", n)) << "a string is no DWORD";
    EXPECT_FALSE(reg.ReadString("Baud", text)) << "a DWORD is no string";
    // The vector comparison checks order as well as content, and shows that reading "Missing"
    // created no value.
    EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"Baud", "Colour", "Logname"}));
    reg.CloseKey();
}

// No key is opened here before saving. The saved values stay in the registry after the test, and
// the export comparison at the end depends on them.
TEST_F(Win32RegistryTest, SettingsSavedToTheSystemRegistryLoadBackWhole) {
    TOptRec saved;
    SetDefaults(saved);
    saved.ComPort = 3;
    saved.Baud = 50;
    saved.Log.FileName = "C:\\tempix.log";
    saved.Log.Active = true;
    TColorSet colors;
    InitColors(colors, RGBColour(240, 240, 240));
    colors.BackColor = RGBColour(10, 20, 200);
    ASSERT_TRUE(SaveSettings(reg, saved, colors));

    // Loading goes into fresh records filled with defaults, so the values checked below can't
    // simply be left over from the saved ones.
    TOptRec loaded;
    SetDefaults(loaded);
    TColorSet loadedColors;
    InitColors(loadedColors, RGBColour(240, 240, 240));
    Win32Shell shell;
    std::string help = "HTML\\index.htm";
    bool readOk = false;
    bool checkOk = false;
    LoadSettings(reg, shell, loaded, loadedColors, help, readOk, checkOk);
    EXPECT_TRUE(readOk);
    EXPECT_TRUE(checkOk);
    EXPECT_EQ(loaded.ComPort, 3);
    EXPECT_EQ(loaded.Baud, 50);
    EXPECT_EQ(loaded.Log.FileName, "C:\\tempix.log");
    EXPECT_TRUE(loaded.Log.Active);
    EXPECT_EQ(loadedColors.BackColor, RGBColour(10, 20, 200));
}

// Both locks live in one thread, where waiting on a mutex it already owns would succeed, so the
// refusal has to rest on the name existing.
TEST(Win32InstanceLock, TheNamedMutexIsHeldOnceUntilReleased) {
    InstanceLock first("TempixTestMutex");
    InstanceLock second("TempixTestMutex");
    ASSERT_TRUE(first.Acquire());
    EXPECT_FALSE(second.Acquire()) << "the mutex exists already";
    // Being refused because another holder exists is not reported as a problem.
    EXPECT_TRUE(second.Problem().empty());
    // A named mutex lasts until its last handle is closed, so the second Acquire succeeds only if
    // neither this release nor the refused attempt leaves a handle open.
    first.Release();
    EXPECT_TRUE(second.Acquire());
}

TEST(Win32SystemClock, ReadsTheSystemTimeAndRefusesATimeThatDoesNotExist) {
    Win32SystemClock clock;
    // The qualifier is needed because windows.h declares a global SYSTEMTIME, which the using
    // directive would make ambiguous.
    const tempix::SYSTEMTIME now = clock.GetSystemTime();
    EXPECT_TRUE(IsValidTime(now));
    EXPECT_GE(now.Year, 2020);
    // Only the month differs from a time just found valid, so it alone can cause the refusal.
    tempix::SYSTEMTIME bad = now;
    bad.Month = 13;
    EXPECT_FALSE(clock.SetSystemTime(bad)) << "refused before the system is asked";
    EXPECT_FALSE(clock.TimeZoneName().empty());
}

// Drives count from 1 for A, so 3 is C and 26 is Z; 0 and 27 lie just outside. The answer -1 stays
// distinct from 0, a full disk.
TEST(Win32DiskSpace, AnswersForDriveCAndNotForDriveNumbersOutsideTheAlphabet) {
    Win32DiskSpace disks;
    EXPECT_GT(disks.FreeBytes(3), 0);
    EXPECT_EQ(disks.FreeBytes(0), -1);
    EXPECT_EQ(disks.FreeBytes(27), -1);
}

TEST(Win32SerialPort, APortThatIsNotThereFailsAndLeavesTheHandleAlone) {
    Win32SerialPort port;
    // An arbitrary marker, which shows whether the failed open wrote to the handle. The test needs
    // a machine without COM19.
    std::uint32_t handle = 1234;
    std::uint8_t failed = 0;
    port.OpenPort(handle, "COM19", 28, failed, true);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(handle, 1234u);
    EXPECT_FALSE(port.LastError().empty());
}

} // namespace

namespace {

// Run by tools/windows-checks.sh with the export "wine regedit /E" made of
// the driver's key after the test above saved it.
TEST_F(Win32RegistryTest, ARegeditExportReadsInTheTextStoreAsTheSystemRegistryHoldsIt) {
    // Without the variable the test is skipped, so an ordinary run needs no export.
    const char* exported = std::getenv("TEMPIX_REGEDIT_EXPORT");
    if (exported == nullptr) {
        GTEST_SKIP() << "TEMPIX_REGEDIT_EXPORT names no export";
    }
    FileRegistry text(exported);
    ASSERT_TRUE(text.OpenKey("\\SOFTWARE\\Valdorn\\Tempix", false)) << text.LastError();
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Valdorn\\Tempix", false));
    const std::vector<std::string> names = reg.GetValueNames();
    // Equal counts catch values present only in the export, which the loop over the registry's
    // names would not notice.
    EXPECT_EQ(text.GetValueNames().size(), names.size());
    // Guards against a nearly empty key, with which the loop would pass having compared next to
    // nothing.
    EXPECT_GE(names.size(), 20u);
    for (const std::string& name : names) {
        std::int32_t a = 0;
        std::int32_t b = 0;
        std::string s;
        std::string t;
        // The type is found by trying: ReadInteger fails on a string, so such a value falls
        // through to the string comparison.
        if (reg.ReadInteger(name, a)) {
            EXPECT_TRUE(text.ReadInteger(name, b)) << name;
            EXPECT_EQ(a, b) << name;
        } else {
            EXPECT_TRUE(reg.ReadString(name, s));
            EXPECT_TRUE(text.ReadString(name, t)) << name;
            EXPECT_EQ(s, t) << name;
        }
    }
    text.CloseKey();
    reg.CloseKey();
}

} // namespace
