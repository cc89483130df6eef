// Single-instance lock: only one driver runs on a machine at a time.
#pragma once

#include <string>

namespace tempix {

// flock on a lock file in $XDG_RUNTIME_DIR (else /tmp). The kernel drops
// the lock when the process dies, so a crash never leaves it stuck.
class InstanceLock {
public:
    explicit InstanceLock(std::string name);
    // The lock file "<name>.lock" in the given folder instead: tests use
    // their own folder so they never meet a driver that is running.
    InstanceLock(const std::string& directory, const std::string& name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this process now holds the lock; false when another holds it.
    bool Acquire();
    void Release();
    const std::string& Path() const { return path_; }
    // errno of the last Acquire that failed for another reason than the
    // lock being held elsewhere (lock file not openable); 0 otherwise.
    int LastError() const { return lastError_; }

private:
    std::string path_;
    int fd_ = -1;
    int lastError_ = 0;
};

} // namespace tempix
