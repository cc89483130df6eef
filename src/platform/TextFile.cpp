// Text files on POSIX descriptors: the log writer and the replay reader.
#include "platform/TextFile.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/EInOutError.h"
#include "platform/ProcessSignals.h"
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

void TextReader::Fail(int err) {
    if (fd_ < 0 && err != 0) {
        Raise(err, name_, "open");
    }
    Raise(err != 0 ? err : EBADF, name_, "read");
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

ReadState TextReader::More() {
    if (fd_ < 0) {
        Fail(openError_);
    }
    if (pos_ < len_) {
        return ReadState::Data;
    }
    return Fill();
}

} // namespace tempix
