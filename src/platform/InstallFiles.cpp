// Installing files: reading a whole file, replacing one atomically with its mode, making folders.
#include "platform/InstallFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileRegistry.h"
#include "platform/WriteAll.h"

namespace tempix {

namespace {

std::string Reason(int err) {
    return std::strerror(err);
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

bool ReadWholeFile(const std::string& path, std::string& content, unsigned& mode, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": " + Reason(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = path + ": " + (S_ISREG(info.st_mode) ? Reason(errno) : std::string("not a regular file"));
        ::close(fd);
        return false;
    }
    content.clear();
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = path + ": " + Reason(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    mode = static_cast<unsigned>(info.st_mode) & 07777u;
    return true;
}

bool ReplaceFile(const std::string& target, const std::string& content, unsigned mode, std::string& error) {
    std::string temp = target + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = target + ": " + Reason(errno);
        return false;
    }
    // fchmod, not the creation mode: the umask must not take bits away
    // from a program that has to stay executable.
    const bool ok = WriteAll(fd, content) && ::fchmod(fd, static_cast<mode_t>(mode)) == 0 && ::fsync(fd) == 0;
    const int err = errno;
    if (::close(fd) != 0 || !ok) {
        error = target + ": " + Reason(ok ? errno : err);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        error = target + ": " + Reason(errno);
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself is kept only once the folder is synced.
    const int dir = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool MakeFolders(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "empty folder name";
        return false;
    }
    std::size_t at = 0;
    while (at != std::string::npos) {
        at = path.find('/', at + 1);
        const std::string part = path.substr(0, at);
        struct stat info {};
        if (::stat(part.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) {
                error = part + ": not a folder";
                return false;
            }
            continue;
        }
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            error = part + ": " + Reason(errno);
            return false;
        }
    }
    return true;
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
