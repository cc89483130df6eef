// File registry: the registry kept in one text file, its place, its lock and its commits.
#include "platform/FileRegistry.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux/WriteAll.h"

namespace tempix {

namespace {

std::string SysError(const std::string& what, const std::string& path, int err) {
    return what + " " + path + ": " + std::strerror(err);
}

const char* KindOfFile(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(mode)) {
        return "a character device";
    }
    if (S_ISBLK(mode)) {
        return "a block device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "of an unknown kind";
}

// Reads the settings file whole. Only a regular file of at most maxSize
// bytes is read; it is opened without blocking, so that a FIFO put in its
// place cannot hang the program, and its size is checked on the open
// descriptor and again while reading, so that a file that grows stops too.
// missing is set when there is no file.
bool ReadSettingsFile(const std::string& path, std::size_t maxSize, std::string& text, std::string& error,
                      bool& missing) {
    missing = false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        missing = errno == ENOENT || errno == ENOTDIR;
        error = SysError("cannot read", path, errno);
        return false;
    }
    auto fail = [&](const std::string& why) {
        error = "cannot read " + path + ": " + why;
        ::close(fd);
        return false;
    };
    const std::string tooBig = "larger than " + std::to_string(maxSize / (1024 * 1024)) +
                               " MiB, which no settings file needs; it is not read";
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return fail(std::strerror(errno));
    }
    if (!S_ISREG(st.st_mode)) {
        return fail(std::string("not a regular file but ") + KindOfFile(st.st_mode) + "; it is not read");
    }
    if (static_cast<std::uint64_t>(st.st_size) > maxSize) {
        return fail(tooBig + " (" + std::to_string(st.st_size) + " bytes)");
    }
    text.clear();
    text.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(std::strerror(errno));
        }
        if (n == 0) {
            break;
        }
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > maxSize) {
            return fail(tooBig);
        }
    }
    ::close(fd);
    return true;
}

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    if (slash == 0) {
        return "/";
    }
    return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path leads to through symbolic links: a commit replaces that
// file, in its own folder, so that a linked settings file stays in use.
// A path that does not exist (also a dangling link's target) is the file
// to create.
bool FollowLinks(const std::string& path, std::string& target, int& err) {
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0) {
            if (errno == ENOENT || errno == ENOTDIR) {
                return true;
            }
            err = errno;
            return false;
        }
        if (!S_ISLNK(st.st_mode)) {
            return true;
        }
        char buf[PATH_MAX];
        ssize_t n = ::readlink(target.c_str(), buf, sizeof buf);
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof buf) {
            err = n < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        std::string link(buf, static_cast<std::size_t>(n));
        target = !link.empty() && link[0] == '/' ? link : FolderOf(target) + "/" + link;
    }
    err = ELOOP;
    return false;
}

// Removes the temporary files "<file>.tmpXXXXXX" of commits that died
// before their rename. Every commit holds the lock from making its
// temporary file to renaming or removing it, so under the lock any such
// file is dead.
void RemoveDeadTemporaries(const std::string& file) {
    const std::string prefix = BaseName(file) + ".tmp";
    DIR* dir = ::opendir(FolderOf(file).c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        // mkstemp fills the six places with letters and digits.
        const bool made =
            std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                        [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
        if (made) {
            ::unlinkat(::dirfd(dir), e->d_name, 0);
        }
    }
    ::closedir(dir);
}

// mkdir -p with 0755 for every folder made here.
bool MakeFolders(const std::string& folder, int& err) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            return true;
        }
        err = ENOTDIR;
        return false;
    }
    if (errno != ENOENT) {
        err = errno;
        return false;
    }
    std::string parent = FolderOf(folder);
    if (parent != folder && !MakeFolders(parent, err)) {
        return false;
    }
    if (::mkdir(folder.c_str(), 0755) != 0) {
        if (errno == EEXIST) {
            return true;
        }
        err = errno;
        return false;
    }
    ::chmod(folder.c_str(), 0755); // independent of the umask
    return true;
}

// Holds an exclusive flock on the lock file beside the store while alive.
class StoreLock {
  public:
    explicit StoreLock(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            err_ = errno;
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                err_ = errno;
                ::close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~StoreLock() {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool Held() const { return fd_ >= 0; }
    int Error() const { return err_; }

  private:
    int fd_ = -1;
    int err_ = 0;
};

} // namespace

bool FileRegistry::ReadStoreFile(const std::string& path, std::size_t maxSize, std::string& text,
                                 std::string& error, bool& missing) {
    return ReadSettingsFile(path, maxSize, text, error, missing);
}

bool FileRegistry::PrepareFolder() {
    // The commit writes beside the file that the path leads to.
    std::string target;
    int err = 0;
    if (!FollowLinks(path_, target, err)) {
        lastError_ = SysError("cannot follow", path_, err);
        return false;
    }
    std::string folder = FolderOf(target);
    if (!MakeFolders(folder, err)) {
        lastError_ = SysError("cannot create folder", folder, err);
        return false;
    }
    if (::access(folder.c_str(), W_OK) != 0) {
        lastError_ = SysError("cannot write to folder", folder, errno);
        return false;
    }
    return true;
}

bool FileRegistry::Commit() {
    // A linked settings file is replaced where it lies; the link stays.
    std::string file;
    int linkErr = 0;
    if (!FollowLinks(path_, file, linkErr)) {
        lastError_ = SysError("cannot follow", path_, linkErr);
        return false;
    }
    StoreLock lock(file + ".lock");
    if (!lock.Held()) {
        lastError_ = SysError("cannot lock", file + ".lock", lock.Error());
        return false;
    }
    RemoveDeadTemporaries(file);
    // Another program may have saved since OpenKey: start from what is
    // there now, so that its values outside this session's writes survive.
    RegFile now;
    std::string error;
    LoadResult r = Load(now, error);
    if (r == LoadResult::Failed) {
        lastError_ = error;
        return false;
    }
    RegValues& values = now.Keys.Ensure(openKey_);
    for (const auto& w : pending_) {
        values.Set(w.Name, w.Value);
    }
    std::string text = FormatRegText(now);

    std::string tmp = file + ".tmpXXXXXX";
    std::vector<char> tmpName(tmp.begin(), tmp.end());
    tmpName.push_back('\0');
    int fd = ::mkstemp(tmpName.data());
    if (fd < 0) {
        lastError_ = SysError("cannot create", tmp, errno);
        return false;
    }
    tmp = tmpName.data();
    auto failTmp = [&](const char* what) {
        lastError_ = SysError(what, tmp, errno);
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    };
    // A file the user made private stays private: the new file takes the
    // old one's mode; a new store is readable by all, like other settings.
    struct stat old {};
    const mode_t mode = ::stat(file.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    if (::fchmod(fd, mode) != 0) {
        return failTmp("cannot set the mode of");
    }
    if (!WriteAll(fd, text)) {
        return failTmp("cannot write");
    }
    if (::fsync(fd) != 0) {
        return failTmp("cannot sync");
    }
    if (::close(fd) != 0) {
        lastError_ = SysError("cannot close", tmp, errno);
        ::unlink(tmp.c_str());
        return false;
    }

    std::string note;
    if (r == LoadResult::Unparsable) {
        // Keep the unreadable file for the user to look at. A hard link keeps
        // the name in place until the rename below replaces it, so a reader
        // never finds the store missing; rename where links are not possible.
        std::string bad = file + ".bad";
        ::unlink(bad.c_str());
        if (::link(file.c_str(), bad.c_str()) != 0 && ::rename(file.c_str(), bad.c_str()) != 0) {
            lastError_ = SysError("cannot keep the unreadable file as", bad, errno);
            ::unlink(tmp.c_str());
            return false;
        }
        note = error + "; it was kept as " + bad + " and replaced";
    }
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        lastError_ = SysError("cannot rename", tmp, errno);
        ::unlink(tmp.c_str());
        return false;
    }
    std::string folder = FolderOf(file);
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Some file systems cannot sync a folder (EINVAL); the rename stands.
    if (dfd < 0 || (::fsync(dfd) != 0 && errno != EINVAL)) {
        lastError_ = SysError("cannot sync folder", folder, errno);
        if (dfd >= 0) {
            ::close(dfd);
        }
        return false;
    }
    ::close(dfd);
    lastError_ = note;
    content_ = std::move(now);
    return true;
}

RegistryPathEnv RegistryPathEnv::Current() {
    RegistryPathEnv env;
    for (const char* name : {"TEMPIX_REGISTRY", "XDG_CONFIG_HOME", "HOME"}) {
        if (const char* v = std::getenv(name)) {
            env.Vars[name] = v;
        }
    }
    if (env.Vars["HOME"].empty()) {
        struct passwd pw {};
        struct passwd* found = nullptr;
        std::vector<char> buf(16384);
        if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
            found->pw_dir != nullptr) {
            env.Vars["HOME"] = found->pw_dir;
        }
    }
    env.Root = ::geteuid() == 0;
    return env;
}

} // namespace tempix
