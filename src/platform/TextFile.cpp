// Text files on POSIX descriptors: the log writer and the replay line reader.
#include "platform/TextFile.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "platform/EInOutError.h"
#include "platform/WriteAll.h"

namespace tempix {

namespace {

constexpr char LineEnd[] = "\r\n";

[[noreturn]] void Raise(int err, const std::string& name, const char* action) {
    std::string what = "Cannot ";
    what += action;
    what += " file \"";
    what += name;
    what += "\": ";
    what += std::generic_category().message(err);
    throw EInOutError(err, name, what);
}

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
    if (count == 0) {
        // Nothing to write; a file that is not open still fails, like any
        // other write to it.
        if (::write(file.Fd, LineEnd, 0) < 0) {
            Raise(errno, file.Name, "write to");
        }
        return;
    }
    if (!WriteAll(file.Fd, iov, count)) {
        Raise(errno, file.Name, "write to");
    }
}

} // namespace

bool TextCreate(TextFile& file, const std::string& name) {
    // The record may be a copy that carries the live record's descriptor;
    // that one is not ours to close.
    file.Fd = -1;
    file.Name = name;
    if (name.empty()) {
        return false;
    }
    int fd;
    do {
        // Appending keeps the log free of a run of zero bytes when somebody
        // else empties the file while it is open (the preferences dialog's
        // test of a file name empties the file it is given, also the live
        // log's own): the next entry then goes to the new end, not to the
        // old offset.
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return false;
    }
    file.Fd = fd;
    return true;
}

bool TextCanCreate(const std::string& name) {
    if (name.empty()) {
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

void TextWrite(TextFile& file, std::string_view text) { Write(file, text, false); }

void TextWriteLn(TextFile& file, std::string_view text) { Write(file, text, true); }

void TextNewLine(TextFile& file) { Write(file, {}, true); }

void TextClose(TextFile& file) {
    const int fd = file.Fd;
    file.Fd = -1;
    // Linux releases the descriptor even when close reports an error, so it
    // is never retried; EINTR means the descriptor is gone and the data was
    // already handed over by the writes.
    if (::close(fd) < 0 && errno != EINTR) {
        Raise(errno, file.Name, "close");
    }
}

TextReader::~TextReader() { Close(); }

bool TextReader::Open(const std::string& name) {
    Close();
    name_ = name;
    int fd;
    do {
        fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        openError_ = errno;
        return false;
    }
    fd_ = fd;
    openError_ = 0;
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
}

void TextReader::Fail(int err) {
    if (fd_ < 0 && err != 0) {
        Raise(err, name_, "open");
    }
    Raise(err != 0 ? err : EBADF, name_, "read");
}

bool TextReader::Fill() {
    pos_ = 0;
    len_ = 0;
    if (end_) {
        return false;
    }
    for (;;) {
        const ssize_t n = ::read(fd_, buf_, sizeof buf_);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail(errno);
        }
        if (n == 0) {
            end_ = true;
            return false;
        }
        len_ = static_cast<std::size_t>(n);
        return true;
    }
}

bool TextReader::Eof() {
    if (fd_ < 0) {
        Fail(openError_);
    }
    if (pos_ < len_) {
        return false;
    }
    return !Fill();
}

void TextReader::ReadLine(std::string& line) {
    // clear() keeps the capacity, so a reused line string stops allocating
    // once it has grown to the longest line.
    line.clear();
    if (fd_ < 0) {
        Fail(openError_);
    }
    for (;;) {
        if (pos_ == len_ && !Fill()) {
            return; // end of file: the last line had no line end
        }
        const char* start = buf_ + pos_;
        const std::size_t avail = len_ - pos_;
        const void* lf = std::memchr(start, '\n', avail);
        if (lf == nullptr) {
            line.append(start, avail);
            pos_ = len_;
            continue;
        }
        const auto n = static_cast<std::size_t>(static_cast<const char*>(lf) - start);
        line.append(start, n);
        pos_ += n + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        return;
    }
}

} // namespace tempix
