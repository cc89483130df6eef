// Disk space on Linux: statvfs on the folder the drive map gives a drive.
#include "platform/DiskSpace.h"

#include <limits>
#include <sys/statvfs.h>

namespace tempix {

std::int64_t DriveDiskSpace::FreeBytes(int drive) {
    if (drive < 1 || drive > 26) {
        return -1;
    }
    const std::string folder = map_.Folder(static_cast<char>('A' + drive - 1));
    struct statvfs info {};
    if (folder.empty() || ::statvfs(folder.c_str(), &info) != 0) {
        return -1;
    }
    // f_bavail, not f_bfree: what an ordinary user may still write; the
    // blocks kept for root are left out also for root, on the safe side.
    // Clamped, not wrapped, on a huge volume.
    const unsigned long long blocks = info.f_bavail;
    const unsigned long long size = info.f_frsize;
    const auto most = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
    if (size != 0 && blocks > most / size) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(blocks * size);
}

} // namespace tempix
