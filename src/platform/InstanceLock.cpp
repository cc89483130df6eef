// Single-instance lock backend: flock on "<name>.lock" in the user's runtime folder.
#include "platform/InstanceLock.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace tempix {

namespace {

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string Octal(unsigned mode) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04o", mode & 07777U);
    return buf;
}

} // namespace

LockPlace DefaultLockPlace(const std::string& name, const char* runtimeDir, unsigned uid,
                           const std::string& tmp) {
    if (runtimeDir != nullptr && *runtimeDir != '\0') {
        return {runtimeDir, std::string(runtimeDir) + "/" + name + ".lock", false};
    }
    if (uid == 0) {
        // /run is root's alone; its files are named in lower case.
        return {"/run", "/run/" + Lower(name) + ".lock", false};
    }
    // Not /tmp itself, where any local user could hold the lock first and
    // keep the driver from starting: a folder only this user can write.
    const std::string folder = tmp + "/" + Lower(name) + "-" + std::to_string(uid);
    return {folder, folder + "/" + name + ".lock", true};
}

InstanceLock::InstanceLock(const std::string& name)
    : InstanceLock(DefaultLockPlace(name, std::getenv("XDG_RUNTIME_DIR"), ::geteuid())) {}

InstanceLock::InstanceLock(const std::string& directory, const std::string& name)
    : InstanceLock(LockPlace{directory, directory + "/" + name + ".lock", false}) {}

InstanceLock::InstanceLock(LockPlace place) : place_(std::move(place)) {}

InstanceLock::~InstanceLock()
{
    Release();
}

// Creates the folder with mode 0700, or takes one that is there when it is
// a real folder of this user that nobody else can write to.
bool InstanceLock::MakePrivateFolder()
{
    const std::string& folder = place_.Folder;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        lastError_ = errno;
        problem_ = "cannot create the folder " + folder + " for the instance lock: " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) {
        lastError_ = errno;
        problem_ = "cannot check the folder " + folder + " of the instance lock: " + std::strerror(errno);
        return false;
    }
    std::string wrong;
    if (S_ISLNK(st.st_mode)) {
        wrong = "it is a symbolic link";
    } else if (!S_ISDIR(st.st_mode)) {
        wrong = "it is not a folder";
    } else if (st.st_uid != ::geteuid()) {
        wrong = "it belongs to user " + std::to_string(st.st_uid);
    } else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        wrong = "others may write to it (mode " + Octal(st.st_mode) + ")";
    }
    if (!wrong.empty()) {
        lastError_ = EPERM;
        problem_ = "the folder " + folder + " of the instance lock is not this user's own: " + wrong +
                   "; remove it, or set XDG_RUNTIME_DIR";
        return false;
    }
    return true;
}

bool InstanceLock::Acquire()
{
    if (fd_ >= 0) {
        return true;
    }
    lastError_ = 0;
    problem_.clear();
    if (place_.PrivateFolder && !MakePrivateFolder()) {
        return false;
    }
    // Read-only is enough for flock. O_CLOEXEC: a program started from the
    // driver (a help viewer) must not keep the lock after the driver ends.
    // O_NOFOLLOW: the lock is this file, not whatever a link points to.
    int fd;
    do {
        fd = ::open(place_.File.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        lastError_ = errno;
        problem_ = "cannot open the instance lock " + place_.File + ": " + std::strerror(errno);
        return false;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        if (errno != EWOULDBLOCK) {
            lastError_ = errno;
            problem_ = "cannot lock the instance lock " + place_.File + ": " + std::strerror(errno);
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
