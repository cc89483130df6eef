// Text files on POSIX descriptors: the log writer and the replay reader.
#include "platform/TextFile.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/EInOutError.h"
#include "platform/ProcessSignals.h"
#include "platform/linux/WriteAll.h"

namespace tempix {

namespace {

constexpr char LineEnd[] = "\r\n";

void Write(TextFile& file, std::string_view text, bool lineEnd) {
    iovec iov[2];
    int count = 0;
    if (!text.empty()) {
        iov[count].iov_base = const_cast<char*>(text.data());
        iov[count].iov_len = text.size();
        ++count;
    }
    if (lineEnd) {
        iov[count].iov_base = const_cast<char*>(LineEnd);
        iov[count].iov_len = 2;
        ++count;
    }
    struct stat st {};
    if (::fstat(file.Fd, &st) != 0) {
        RaiseInOutError(errno, file.Name, "write to");
    }
    const bool regular = S_ISREG(st.st_mode);
    if (regular && st.st_nlink == 0) {
        // Its folder or the file itself was removed: nobody will ever read
        // what goes in now.
        throw EInOutError(ENOENT, file.Name, "Cannot write to file \"" + file.Name + "\": it was removed");
    }
    if (count == 0) {
        return;
    }
    if (!WriteAll(file.Fd, iov, count)) {
        const int err = errno;
        // A part of the entry may be in: take the file back to the last
        // whole entry, so that what it holds stays readable.
        if (regular) {
            while (::ftruncate(file.Fd, st.st_size) != 0 && errno == EINTR) {
            }
        }
        RaiseInOutError(err, file.Name, "write to");
    }
}

// The kept file that fd is, or nullptr.
const TKeptFile* KeptFileOf(const TextFile& file, int fd) {
    if (file.Keep == nullptr) {
        return nullptr;
    }
    struct stat mine {};
    if (::fstat(fd, &mine) != 0) {
        return nullptr;
    }
    for (const TKeptFile& kept : *file.Keep) {
        struct stat other {};
        if (!kept.Path.empty() && ::stat(kept.Path.c_str(), &other) == 0 && other.st_dev == mine.st_dev &&
            other.st_ino == mine.st_ino) {
            return &kept;
        }
    }
    return nullptr;
}

std::string Parent(const std::string& folder) {
    const std::size_t slash = folder.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
}

// Puts the parts of path on the stack of parts still to walk, the first
// part on top.
void PushParts(const std::string& path, std::vector<std::string>& parts) {
    std::size_t end = path.size();
    while (end > 0) {
        const std::size_t slash = path.find_last_of('/', end - 1);
        const std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
        if (end > begin) {
            parts.push_back(path.substr(begin, end - begin));
        }
        if (slash == std::string::npos) {
            break;
        }
        end = slash;
    }
}

// O_NONBLOCK: a FIFO without a reader fails instead of waiting where no
// signal could end the wait.
int OpenForLog(const std::string& name, int follow) {
    int fd;
    do {
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | follow, 0644);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// The first unsafe link on the way to name, also one that a link before
// it points to; false when there is none (or the walk ends at a part of
// the path that is not there, which opening then reports).
bool FindUnsafeLink(const std::string& name, TUnsafeLink& found) {
    // The walk goes part by part as the kernel's does, so that the folder
    // reached is always a real one and ".." after a link leaves the folder
    // the link led to.
    std::string folder = "/";
    if (name.empty() || name[0] != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd) == nullptr) {
            return false;
        }
        folder = cwd;
    }
    std::vector<std::string> parts;
    PushParts(name, parts);
    const uid_t me = ::geteuid();
    for (int links = 0; !parts.empty();) {
        const std::string part = std::move(parts.back());
        parts.pop_back();
        if (part == ".") {
            continue;
        }
        if (part == "..") {
            folder = Parent(folder);
            continue;
        }
        const std::string next = (folder == "/" ? "" : folder) + "/" + part;
        struct stat st {};
        if (::lstat(next.c_str(), &st) != 0) {
            return false;
        }
        if (!S_ISLNK(st.st_mode)) {
            folder = next;
            continue;
        }
        struct stat dir {};
        if (::stat(folder.c_str(), &dir) == 0 && (dir.st_mode & S_IWOTH) != 0 && st.st_uid != me &&
            st.st_uid != dir.st_uid && st.st_uid != 0) {
            found = {next, folder, static_cast<unsigned>(st.st_uid)};
            return true;
        }
        char target[PATH_MAX];
        const ssize_t n = ::readlink(next.c_str(), target, sizeof target);
        if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target || ++links > 40) {
            return false; // opening reports what is wrong with it
        }
        if (target[0] == '/') {
            folder = "/";
        }
        PushParts(std::string(target, static_cast<std::size_t>(n)), parts);
    }
    return false;
}

} // namespace

bool TextCreate(TextFile& file, const std::string& name) {
    // The record may be a copy that carries the live record's descriptor;
    // that one is not ours to close.
    file.Fd = -1;
    file.Name = name;
    file.Error = 0;
    file.Clash = {};
    file.Unsafe = {};
    if (name.empty()) {
        return false;
    }
    if (FindUnsafeLink(name, file.Unsafe)) {
        file.Error = EACCES;
        return false;
    }
    struct stat before {};
    const bool existed = ::stat(name.c_str(), &before) == 0;
    // Appending keeps the log free of a run of zero bytes when somebody
    // else empties the file while it is open (the preferences dialog's test
    // of a file name empties the file it is given, also the live log's
    // own): the next entry then goes to the new end, not to the old offset.
    // The file is emptied only once it is known not to be a kept one. The
    // name itself is opened without following a link first: a link put
    // there since the walk above is walked again before it is followed.
    int fd = OpenForLog(name, O_NOFOLLOW);
    if (fd < 0 && errno == ELOOP) {
        if (FindUnsafeLink(name, file.Unsafe)) {
            file.Error = EACCES;
            return false;
        }
        fd = OpenForLog(name, 0);
    }
    if (fd < 0) {
        file.Error = errno;
        return false;
    }
    if (const TKeptFile* kept = KeptFileOf(file, fd)) {
        ::close(fd);
        if (!existed) {
            ::unlink(name.c_str()); // made just now by the open: leave no trace
        }
        file.Error = EEXIST;
        file.Clash = *kept;
        return false;
    }
    struct stat st {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || (S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        file.Error = errno;
        ::close(fd);
        return false;
    }
    file.Fd = fd;
    return true;
}

bool TextCanCreate(const std::string& name) {
    TUnsafeLink unsafe;
    if (name.empty() || FindUnsafeLink(name, unsafe)) {
        return false;
    }
    for (;;) {
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(name.c_str());
            return true;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EEXIST) {
            return false;
        }
        // No O_TRUNC: the content of an existing file stays as it is; a
        // FIFO without a reader answers at once instead of blocking.
        fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        // Removed between the two opens: try again.
        if (errno != ENOENT && errno != EINTR) {
            return false;
        }
    }
}

void TextWrite(TextFile& file, std::string_view text) {
    Write(file, text, false);
}

void TextWriteLn(TextFile& file, std::string_view text) {
    Write(file, text, true);
}

void TextNewLine(TextFile& file) {
    Write(file, {}, true);
}

void TextClose(TextFile& file) {
    const int fd = file.Fd;
    file.Fd = -1;
    // Linux releases the descriptor even when close reports an error, so it
    // is never retried; EINTR means the descriptor is gone and the data was
    // already handed over by the writes.
    if (::close(fd) < 0 && errno != EINTR) {
        RaiseInOutError(errno, file.Name, "close");
    }
}

bool TextReader::Open(const std::string& name) {
    Close();
    name_ = name;
    int fd;
    do {
        // Without O_NONBLOCK the open of a FIFO waits for a writer, and no
        // signal could end that wait; the reads wait instead (see Fill).
        fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        openError_ = errno;
        return false;
    }
    fd_ = fd;
    openError_ = 0;
    // A FIFO read before its writer came reports the end at once; the poll
    // in Fill waits for the writer, as a blocking open would have.
    struct stat st {};
    awaitWriter_ = ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
    return true;
}

void TextReader::Close() {
    if (fd_ >= 0) {
        ::close(fd_); // read-only: nothing can be lost
    }
    fd_ = -1;
    openError_ = 0;
    pos_ = 0;
    len_ = 0;
    end_ = false;
    awaitWriter_ = false;
}

ReadState TextReader::Fill() {
    pos_ = 0;
    len_ = 0;
    if (end_) {
        return ReadState::End;
    }
    for (;;) {
        // Also between two blocks of an endless source (/dev/zero), so that
        // the driver can close while a long line is skipped.
        if (TerminationPending()) {
            return ReadState::Interrupted;
        }
        if (awaitWriter_) {
            if (!WaitReadable(fd_)) {
                return ReadState::Interrupted;
            }
            awaitWriter_ = false;
        }
        const ssize_t n = ::read(fd_, buf_, sizeof buf_);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN) {
                if (!WaitReadable(fd_)) {
                    return ReadState::Interrupted;
                }
                continue;
            }
            Fail(errno);
        }
        if (n == 0) {
            end_ = true;
            return ReadState::End;
        }
        len_ = static_cast<std::size_t>(n);
        return ReadState::Data;
    }
}

} // namespace tempix
