// Disk space: the free bytes of a drive, by drive number (A is 1, C is 3).
#pragma once

#include <cstdint>
#include <map>

#include "platform/DriveMap.h"

namespace tempix {

class DiskSpace {
  public:
    virtual ~DiskSpace() = default;
    // Bytes the calling user may still write on the drive; -1 for a drive
    // number outside 1..26, a drive without a folder, or one that cannot be
    // asked.
    virtual std::int64_t FreeBytes(int drive) = 0;
};

// The drive's folder from the drive map, asked with statvfs: the blocks
// available to unprivileged users times the fragment size.
class DriveDiskSpace final : public DiskSpace {
  public:
    explicit DriveDiskSpace(const DriveMap& map) : map_(map) {}
    std::int64_t FreeBytes(int drive) override;

  private:
    const DriveMap& map_;
};

// Fixed answers per drive number; -1 for the rest. Records what was asked.
class FixedDiskSpace final : public DiskSpace {
  public:
    std::int64_t FreeBytes(int drive) override;
    std::map<int, std::int64_t> Free;
    std::vector<int> Asked;
};

} // namespace tempix
