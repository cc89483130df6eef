// Installing files: sources read only inside their folder, targets staged and put in place all at once.
#include "platform/InstallFiles.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/FileRegistry.h"
#include "platform/linux/WriteAll.h"

namespace tempix {

namespace {

std::string Reason(int err) {
    return std::strerror(err);
}

std::string Join(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The parts of a relative path, without empty ones.
std::vector<std::string> Parts(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (end > at) {
            parts.push_back(path.substr(at, end - at));
        }
        at = end + 1;
    }
    return parts;
}

void CloseFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// Opened without waiting (a FIFO would block an open for reading), then
// checked to be a regular file.
constexpr int ReadFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
// How often a source path's walk is tried when renames elsewhere race it.
constexpr int kOpenAttempts = 128;

bool TakeRegular(SourceFile& file, int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        file.Problem = Reason(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        file.Problem = "not a regular file";
        ::close(fd);
        return false;
    }
    file.Fd = fd;
    file.Mode = static_cast<unsigned>(info.st_mode) & 07777u;
    return true;
}

} // namespace

bool ReadFileUpTo(const std::string& path, std::size_t limit, std::string& content, std::string& error) {
    SourceFile file;
    const int fd = ::open(path.c_str(), ReadFlags);
    if (fd < 0) {
        error = path + ": " + Reason(errno);
        return false;
    }
    if (!TakeRegular(file, fd)) {
        error = path + ": " + file.Problem;
        return false;
    }
    // One byte more than allowed tells a file that is too large, also one
    // that grows while it is read.
    if (!ReadStart(file, limit + 1, content, error)) {
        error = path + ": " + error;
        return false;
    }
    if (content.size() > limit) {
        error = path + ": larger than " + std::to_string(limit) + " bytes";
        content.clear();
        return false;
    }
    return true;
}

SourceFile::SourceFile(SourceFile&& other) noexcept
    : Fd(other.Fd), Mode(other.Mode), Missing(other.Missing), Problem(std::move(other.Problem)) {
    other.Fd = -1;
}

SourceFile& SourceFile::operator=(SourceFile&& other) noexcept {
    if (this != &other) {
        CloseFd(Fd);
        Fd = other.Fd;
        other.Fd = -1;
        Mode = other.Mode;
        Missing = other.Missing;
        Problem = std::move(other.Problem);
    }
    return *this;
}

SourceFile::~SourceFile() {
    CloseFd(Fd);
}

bool ReadStart(const SourceFile& file, std::size_t limit, std::string& content, std::string& error) {
    content.clear();
    char buffer[1 << 16];
    while (content.size() < limit) {
        const std::size_t want = std::min(sizeof buffer, limit - content.size());
        const ssize_t n = ::pread(file.Fd, buffer, want, static_cast<off_t>(content.size()));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = Reason(errno);
            return false;
        }
        if (n == 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

SourceFolder::~SourceFolder() {
    CloseFd(fd_);
}

bool SourceFolder::Open(const std::string& folder, std::string& error) {
    CloseFd(fd_);
    path_ = folder;
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    char real[PATH_MAX];
    if (fd_ < 0 || ::realpath(folder.c_str(), real) == nullptr) {
        error = folder + ": " + Reason(errno);
        CloseFd(fd_);
        return false;
    }
    real_ = real;
    return true;
}

SourceFile SourceFolder::OpenFile(const std::string& below) const {
    SourceFile file;
    // The kernel resolves the path and its links and refuses every step out
    // of the folder, with nothing to race against. It refuses an absolute
    // link too (EXDEV), and a kernel without openat2 or a sandbox that
    // forbids it answers ENOSYS or EPERM: then the resolved path must lie in
    // the folder, and its last part is opened as no link.
    open_how how{};
    how.flags = ReadFlags;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    // A path with a ".." in it (written, or in a link) is refused with
    // EAGAIN when any rename or mount on the system raced its walk: the
    // kernel cannot then be sure the ".." stayed inside. On a busy machine
    // that is common and says nothing about the path, so the walk is tried
    // again; the bound keeps a machine renaming without pause from holding
    // the installer for ever, and then EAGAIN is the error reported.
    int fd = -1;
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        fd = static_cast<int>(::syscall(SYS_openat2, fd_, below.c_str(), &how, sizeof how));
        if (fd >= 0 || errno != EAGAIN) {
            break;
        }
    }
    if (fd < 0 && (errno == EXDEV || errno == ENOSYS || errno == EPERM)) {
        char real[PATH_MAX];
        if (::realpath(Join(path_, below).c_str(), real) == nullptr) {
            fd = -1;
        } else if (const std::string inside = Join(real_, "");
                   std::string(real).compare(0, inside.size(), inside) != 0) {
            fd = -1;
            errno = EXDEV;
        } else {
            fd = ::open(real, ReadFlags | O_NOFOLLOW);
        }
    }
    if (fd < 0) {
        file.Missing = errno == ENOENT;
        file.Problem = errno == EXDEV ? "a link that leads out of " + path_ : Reason(errno);
        return file;
    }
    TakeRegular(file, fd);
    return file;
}

StagedInstall::~StagedInstall() {
    Abandon();
    for (Folder& f : folders_) {
        CloseFd(f.Fd);
    }
    for (int& fd : opened_) {
        CloseFd(fd);
    }
}

bool StagedInstall::OpenFolder(const std::string& base, const std::string& sub, std::size_t& index,
                               std::string& error) {
    const std::string path = sub.empty() ? base : Join(base, sub);
    if (auto found = folderIndex_.find(path); found != folderIndex_.end()) {
        index = found->second;
        return true;
    }
    if (base.empty() || base[0] != '/') {
        error = base + ": not an absolute folder";
        return false;
    }
    int at = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (at < 0) {
        error = "/: " + Reason(errno);
        return false;
    }
    const std::vector<std::string> baseParts = Parts(base);
    std::vector<std::string> all = baseParts;
    for (std::string& p : Parts(sub)) {
        all.push_back(std::move(p));
    }
    std::string walked;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // The base is the system's folder, links and all; below it no link
        // is followed, so a folder swapped for a link leads nowhere.
        const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (i < baseParts.size() ? 0 : O_NOFOLLOW);
        walked += "/" + all[i];
        int next = ::openat(at, all[i].c_str(), flags);
        if (next < 0 && errno == ENOENT) {
            if (::mkdirat(at, all[i].c_str(), 0755) == 0) {
                made_.push_back({at, all[i]});
            } else if (errno != EEXIST) {
                error = walked + ": " + Reason(errno);
                opened_.push_back(at);
                return false;
            }
            next = ::openat(at, all[i].c_str(), flags | O_NOFOLLOW);
        }
        if (next < 0) {
            const int err = errno;
            struct stat info {};
            const bool link =
                ::fstatat(at, all[i].c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
            error = walked + ": " +
                    (link             ? std::string("a symbolic link, not a folder")
                     : err == ENOTDIR ? std::string("not a folder")
                                      : Reason(err));
            opened_.push_back(at); // the parent of what was made on the way
            return false;
        }
        opened_.push_back(at);
        at = next;
    }
    folders_.push_back({path, at});
    index = folders_.size() - 1;
    folderIndex_[path] = index;
    return true;
}

bool StagedInstall::PrepareFolder(const std::string& base, const std::string& sub, std::string& error) {
    std::size_t index = 0;
    return OpenFolder(base, sub, index, error);
}

int StagedInstall::CreateTemp(std::size_t folder, const std::string& name, std::string& temp,
                              std::string& error) {
    const Folder& f = folders_[folder];
    struct stat info {};
    if (::fstatat(f.Fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode)) {
        error = Join(f.Path, name) + ": a folder is in the way";
        return -1;
    }
    // A short name of its own, whatever the length of the target's: the
    // process and a counter, tried afresh if another file has it.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = ".tempix-new-" + std::to_string(::getpid()) + "-" + std::to_string(++counter_);
        const int fd =
            ::openat(f.Fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) {
            if (fd < 0) {
                error = Join(f.Path, name) + ": " + Reason(errno);
            }
            return fd;
        }
    }
    error = Join(f.Path, name) + ": no free temporary name";
    return -1;
}

template <typename Write>
bool StagedInstall::Stage(const std::string& base, const std::string& sub, const std::string& name,
                          unsigned mode, std::string& error, Write write) {
    std::size_t folder = 0;
    if (!OpenFolder(base, sub, folder, error)) {
        return false;
    }
    std::string temp;
    const int fd = CreateTemp(folder, name, temp, error);
    if (fd < 0) {
        return false;
    }
    // fchmod, not the creation mode: the umask must not take bits away
    // from a program that has to stay executable.
    std::string why;
    bool ok = write(fd, why);
    if (ok && (::fchmod(fd, static_cast<mode_t>(mode & 0777u)) != 0 || ::fsync(fd) != 0)) {
        why = Reason(errno);
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        why = Reason(errno);
        ok = false;
    }
    if (!ok) {
        ::unlinkat(folders_[folder].Fd, temp.c_str(), 0);
        error = Join(folders_[folder].Path, name) + ": " + why;
        return false;
    }
    staged_.push_back({folder, temp, name});
    return true;
}

bool StagedInstall::StageCopy(const std::string& base, const std::string& sub, const std::string& name,
                              const SourceFile& source, unsigned mode, std::string& error) {
    return Stage(base, sub, name, mode, error, [&](int fd, std::string& why) {
        char buffer[1 << 16];
        off_t at = 0;
        for (;;) {
            const ssize_t n = ::pread(source.Fd, buffer, sizeof buffer, at);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                why = "reading the source: " + Reason(errno);
                return false;
            }
            if (n == 0) {
                return true;
            }
            if (!WriteAll(fd, std::string_view(buffer, static_cast<std::size_t>(n)))) {
                why = Reason(errno);
                return false;
            }
            at += n;
        }
    });
}

bool StagedInstall::StageText(const std::string& base, const std::string& sub, const std::string& name,
                              const std::string& content, unsigned mode, std::string& error) {
    return Stage(base, sub, name, mode, error, [&](int fd, std::string& why) {
        if (!WriteAll(fd, content)) {
            why = Reason(errno);
            return false;
        }
        return true;
    });
}

bool StagedInstall::Commit(std::string& error) {
    std::size_t done = 0;
    for (; done < staged_.size(); ++done) {
        const Staged& s = staged_[done];
        const int fd = folders_[s.Folder].Fd;
        if (::renameat(fd, s.Temp.c_str(), fd, s.Name.c_str()) != 0) {
            error = Join(folders_[s.Folder].Path, s.Name) + ": " + Reason(errno) + " (" +
                    std::to_string(done) + " of " + std::to_string(staged_.size()) +
                    " files were already in place)";
            break;
        }
    }
    staged_.erase(staged_.begin(), staged_.begin() + static_cast<std::ptrdiff_t>(done));
    const bool ok = staged_.empty();
    if (!ok) {
        Abandon();
    }
    made_.clear(); // the folders hold the files now
    // The renames are kept only once the folders are synced.
    for (const Folder& f : folders_) {
        ::fsync(f.Fd);
    }
    return ok;
}

void StagedInstall::Abandon() {
    for (const Staged& s : staged_) {
        ::unlinkat(folders_[s.Folder].Fd, s.Temp.c_str(), 0);
    }
    staged_.clear();
    // Newest first, so that a folder is empty when its turn comes; one that
    // is not stays.
    for (auto m = made_.rbegin(); m != made_.rend(); ++m) {
        ::unlinkat(m->Parent, m->Name.c_str(), AT_REMOVEDIR);
    }
    made_.clear();
}

std::vector<std::string> StagedInstall::Targets() const {
    std::vector<std::string> targets;
    for (const Staged& s : staged_) {
        targets.push_back(Join(folders_[s.Folder].Path, s.Name));
    }
    return targets;
}

DataDirEnv DataDirEnv::Current() {
    DataDirEnv env;
    for (const char* name : {"XDG_DATA_DIRS", "XDG_DATA_HOME", "HOME"}) {
        if (const char* v = std::getenv(name)) {
            env.Vars[name] = v;
        }
    }
    // The home folder as the store's location finds it, from the password
    // database when HOME is unset.
    const RegistryPathEnv registryEnv = RegistryPathEnv::Current();
    if (auto home = registryEnv.Vars.find("HOME"); home != registryEnv.Vars.end()) {
        env.Vars["HOME"] = home->second;
    }
    env.Root = registryEnv.Root;
    return env;
}

std::string DesktopDataDir(const DataDirEnv& env) {
    auto var = [&](const char* name) {
        auto it = env.Vars.find(name);
        return it == env.Vars.end() ? std::string() : it->second;
    };
    auto trimmed = [](std::string s) {
        while (s.size() > 1 && s.back() == '/') {
            s.pop_back();
        }
        return s;
    };
    if (env.Root) {
        const std::string dirs = var("XDG_DATA_DIRS");
        std::size_t b = 0;
        while (b <= dirs.size()) {
            std::size_t e = dirs.find(':', b);
            if (e == std::string::npos) {
                e = dirs.size();
            }
            const std::string entry = dirs.substr(b, e - b);
            if (!entry.empty() && entry[0] == '/') {
                return trimmed(entry);
            }
            b = e + 1;
        }
        return "/usr/local/share";
    }
    if (std::string xdg = var("XDG_DATA_HOME"); !xdg.empty() && xdg[0] == '/') {
        return trimmed(xdg);
    }
    if (std::string home = var("HOME"); !home.empty()) {
        return trimmed(home) + "/.local/share";
    }
    return {};
}

} // namespace tempix
