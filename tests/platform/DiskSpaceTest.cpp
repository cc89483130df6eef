// Tests of the free space of a drive: through the drive map and statvfs.
#include "platform/DiskSpace.h"

#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include "support/TempDir.h"

namespace tempix {
namespace {

TEST(DriveDiskSpace, AsksTheDrivesFolder) {
    test::TempDir dir("tempix-platform");
    DriveMap map;
    ASSERT_TRUE(map.SetFolder('D', dir.Path()));
    ASSERT_TRUE(map.SetFolder('E', dir.File("missing")));
    DriveDiskSpace disks(map);

    struct statvfs info {};
    ASSERT_EQ(::statvfs(dir.Path().c_str(), &info), 0);
    const auto expected = static_cast<std::int64_t>(info.f_bavail * info.f_frsize);
    // Other programs write meanwhile: the answer is near what statvfs says.
    const std::int64_t free = disks.FreeBytes(4);
    EXPECT_GT(free, 0);
    EXPECT_LT(std::llabs(free - expected), 64LL << 20);
    EXPECT_GT(disks.FreeBytes(3), 0); // C: is "/"

    for (int drive : {0, -1, 27, 35, 28, 5 /* E: lacks its folder */, 6 /* F: unmapped */}) {
        EXPECT_EQ(disks.FreeBytes(drive), -1) << drive;
    }
}

TEST(FixedDiskSpace, AnswersWhatItWasGivenAndRecords) {
    FixedDiskSpace disks;
    disks.Free[3] = 1'000'000;
    EXPECT_EQ(disks.FreeBytes(3), 1'000'000);
    EXPECT_EQ(disks.FreeBytes(4), -1);
    EXPECT_EQ(disks.Asked, (std::vector<int>{3, 4}));
}

} // namespace
} // namespace tempix
