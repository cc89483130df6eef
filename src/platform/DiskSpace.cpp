// Disk space with fixed answers, for tests.
#include "platform/DiskSpace.h"

namespace tempix {

std::int64_t FixedDiskSpace::FreeBytes(int drive) {
    Asked.push_back(drive);
    auto found = Free.find(drive);
    return found == Free.end() ? -1 : found->second;
}

} // namespace tempix
