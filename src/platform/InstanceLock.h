// Single-instance lock: only one driver of a user runs at a time.
#pragma once

#include <string>

namespace tempix {

// Where the lock file lies. Folder is created and checked to be the user's
// own before the lock is taken when PrivateFolder is set.
struct LockPlace {
    std::string Folder;
    std::string File; // the full path of the lock file
    bool PrivateFolder = false;
};

// The lock file of the given name for a user: "<name>.lock" in runtimeDir
// ($XDG_RUNTIME_DIR) when that is set and not empty; else for root
// /run/<name in lower case>.lock; else for everyone else "<name>.lock" in
// the private folder <tmp>/<name in lower case>-<uid>.
LockPlace DefaultLockPlace(const std::string& name, const char* runtimeDir, unsigned uid,
                           const std::string& tmp = "/tmp");

// The name in the abstract namespace of the socket beside a lock file
// (without its leading NUL): the file's path after "tempix-instance:", or
// a hash of the path when that does not fit. `ss -xl` shows it.
std::string InstanceSocketName(const std::string& file);

// flock on the lock file, and beside it a listening unix socket in the
// abstract namespace named after the file, which nobody can remove from
// under a running driver as the file can be removed. The kernel drops both
// when the process dies, so a crash never leaves them stuck. A socket of
// that name that another user made first does not keep the driver from
// starting: only one that this user's driver listens on counts.
class InstanceLock {
  public:
    // The usual place for this process's user (DefaultLockPlace).
    explicit InstanceLock(const std::string& name);
    // The lock file "<name>.lock" in the given folder instead: tests use
    // their own folder so they never meet a driver that is running.
    InstanceLock(const std::string& directory, const std::string& name);
    explicit InstanceLock(LockPlace place);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this process now holds the lock; false when another holds
    // it or, with Problem() saying why, when the lock cannot be taken.
    bool Acquire();
    void Release();
    const std::string& Path() const { return place_.File; }
    // errno of the last Acquire that failed for another reason than the
    // lock being held elsewhere (lock file not openable, folder not the
    // user's own); 0 otherwise.
    int LastError() const { return lastError_; }
    // What was wrong then, naming the file or folder; empty otherwise.
    const std::string& Problem() const { return problem_; }

  private:
    bool MakePrivateFolder();
    int LockFile();
    bool TakeSocket();
    bool Fail(int error, const std::string& problem);

    LockPlace place_;
    int fd_ = -1;
    int socket_ = -1;
    void* mutex_ = nullptr; // Windows: the named mutex's handle
    int lastError_ = 0;
    std::string problem_;
};

} // namespace tempix
