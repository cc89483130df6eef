// Single-instance lock backend: flock on "<name>.lock" in the runtime folder.
#include "platform/InstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tempix {

namespace {

std::string DefaultLockFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0') {
        return runtime;
    }
    return "/tmp";
}

} // namespace

InstanceLock::InstanceLock(std::string name) : InstanceLock(DefaultLockFolder(), name) {}

InstanceLock::InstanceLock(const std::string& directory, const std::string& name)
    : path_(directory + "/" + name + ".lock")
{
}

InstanceLock::~InstanceLock()
{
    Release();
}

bool InstanceLock::Acquire()
{
    if (fd_ >= 0) {
        return true;
    }
    lastError_ = 0;
    // Read-only is enough for flock and lets every user open a lock file
    // another user created in /tmp. O_CLOEXEC: a program started from the
    // driver (a help viewer) must not keep the lock after the driver ends.
    int fd;
    do {
        fd = ::open(path_.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        lastError_ = errno;
        return false;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        if (errno != EWOULDBLOCK) {
            lastError_ = errno;
        }
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void InstanceLock::Release()
{
    if (fd_ >= 0) {
        // Closing the only descriptor drops the lock. The file stays: removing
        // it would let a third process lock a new file while a second still
        // holds the old one.
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace tempix
