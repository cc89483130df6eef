// Single-instance lock backend: flock on "<name>.lock" in the user's runtime folder.
#include "platform/InstanceLock.h"

#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

std::string InstanceSocketName(const std::string& file) {
    const std::size_t room = sizeof(sockaddr_un::sun_path) - 1;
    const std::string plain = "tempix-instance:" + file;
    if (plain.size() <= room) {
        return plain;
    }
    std::uint64_t hash = 14695981039346656037ULL; // FNV-1a, 64 bits
    for (const char c : file) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "tempix-instance:%016llx", static_cast<unsigned long long>(hash));
    return buf;
}

namespace {

socklen_t AbstractAddress(const std::string& name, sockaddr_un& addr) {
    addr = {};
    addr.sun_family = AF_UNIX;
    name.copy(addr.sun_path + 1, name.size()); // sun_path[0] stays NUL: abstract
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

// Whether the socket bound to addr is a driver of this user: it listens,
// and the kernel says who made it. Anything else there (another user's
// socket that took the name first, one that does not listen, one that
// cannot answer) is not a driver, and the lock file alone decides.
bool HeldByThisUser(const sockaddr_un& addr, socklen_t len) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return false;
    }
    bool mine = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), len) == 0) {
        ucred peer{};
        socklen_t size = sizeof peer;
        mine = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
    }
    ::close(fd);
    return mine;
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

InstanceLock::~InstanceLock() {
    Release();
}

// Creates the folder with mode 0700, or takes one that is there when it is
// a real folder of this user that nobody else can write to.
bool InstanceLock::MakePrivateFolder() {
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

bool InstanceLock::Acquire() {
    if (fd_ >= 0) {
        return true;
    }
    lastError_ = 0;
    problem_.clear();
    if (place_.PrivateFolder && !MakePrivateFolder()) {
        return false;
    }
    int fd = -1;
    for (int tries = 0; fd < 0; ++tries) {
        if (tries == 8) {
            return Fail(EAGAIN, "the instance lock " + place_.File + " keeps being removed or replaced");
        }
        fd = LockFile();
        if (fd == -2) {
            return false;
        }
    }
    if (!TakeSocket()) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

// The descriptor of the locked file; -1 when the path no longer names the
// file that was locked (try again); -2 when refused, with the reason set
// unless another process holds the lock.
int InstanceLock::LockFile() {
    // Read-only is enough for flock. O_CLOEXEC: a program started from the
    // driver (a help viewer) must not keep the lock after the driver ends.
    // O_NOFOLLOW: the lock is this file, not whatever a link points to.
    int fd;
    do {
        fd = ::open(place_.File.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        Fail(errno, "cannot open the instance lock " + place_.File + ": " + std::strerror(errno));
        return -2;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        if (errno != EWOULDBLOCK) {
            Fail(errno, "cannot lock the instance lock " + place_.File + ": " + std::strerror(errno));
        }
        ::close(fd);
        return -2;
    }
    // The file may have been removed or replaced between the open and the
    // lock: a lock on a file that the path no longer names locks nothing.
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) != 0 || ::lstat(place_.File.c_str(), &named) != 0 || held.st_dev != named.st_dev ||
        held.st_ino != named.st_ino) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool InstanceLock::Fail(int error, const std::string& problem) {
    lastError_ = error;
    problem_ = problem;
    return false;
}

// The lock file can be removed while a driver holds it, and a second
// driver would then lock a new file of the same name. The socket cannot be
// removed: the kernel unbinds it only when the driver ends, so a driver
// that holds the file lock but finds its socket taken by a driver of the
// same user stands down.
bool InstanceLock::TakeSocket() {
    sockaddr_un addr{};
    const socklen_t len = AbstractAddress(InstanceSocketName(place_.File), addr);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return Fail(errno, std::string("cannot make the instance socket: ") + std::strerror(errno));
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), len) == 0) {
        if (::listen(fd, SOMAXCONN) != 0) {
            const int err = errno;
            ::close(fd);
            return Fail(err, std::string("cannot listen on the instance socket: ") + std::strerror(err));
        }
        socket_ = fd;
        return true;
    }
    const int err = errno;
    ::close(fd);
    if (err != EADDRINUSE) {
        return Fail(err, std::string("cannot bind the instance socket: ") + std::strerror(err));
    }
    return !HeldByThisUser(addr, len);
}

void InstanceLock::Release() {
    if (fd_ >= 0) {
        // Closing the only descriptor drops the lock. The file stays: removing
        // it would let a third process lock a new file while a second still
        // holds the old one.
        ::close(fd_);
        fd_ = -1;
    }
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
}

} // namespace tempix
