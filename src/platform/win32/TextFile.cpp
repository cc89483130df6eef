// Text files on the C runtime's descriptors (binary mode): the log writer and the replay reader.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/EInOutError.h"
#include "platform/ProcessSignals.h"
#include "platform/TextFile.h"

namespace tempix {

namespace {

// A file is the same as another when the volume and the file index match
// (the Windows form of device and inode).
bool SameFile(HANDLE a, const std::string& other) {
    // Access 0 asks only for the file's information, and the full sharing keeps this open from
    // clashing with programs using the file. Backup semantics let a folder be opened as well.
    HANDLE b = CreateFileA(other.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // A path that cannot be opened, such as a kept file not made yet, counts as a different file.
    if (b == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION ia{};
    BY_HANDLE_FILE_INFORMATION ib{};
    const bool same = GetFileInformationByHandle(a, &ia) && GetFileInformationByHandle(b, &ib) &&
                      ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
                      ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
    CloseHandle(b);
    return same;
}

// Compares by identity, not by name, so another spelling of the path or a hard link is still
// recognised. The result points into the Keep list and is good only while that list is unchanged;
// the handle still belongs to fd.
const TKeptFile* KeptFileOf(const TextFile& file, int fd) {
    if (file.Keep == nullptr) {
        return nullptr;
    }
    const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    for (const TKeptFile& kept : *file.Keep) {
        if (!kept.Path.empty() && SameFile(h, kept.Path)) {
            return &kept;
        }
    }
    return nullptr;
}

void Write(TextFile& file, std::string_view text, bool lineEnd) {
    std::string entry(text);
    if (lineEnd) {
        // The descriptor is in binary mode, so the runtime adds no carriage return. Text and line
        // end go out in one write, so that a failure undoes both together.
        entry += "\r\n";
    }
    if (entry.empty()) {
        return;
    }
    // The length before the entry, kept for undoing a partial write: if 8 of 20 bytes reach a file
    // of 100, it is cut back to 100. It is -1 when the seek fails, and then nothing is cut.
    const long long before = _lseeki64(file.Fd, 0, SEEK_END);
    const int n = _write(file.Fd, entry.data(), static_cast<unsigned>(entry.size()));
    if (n != static_cast<int>(entry.size())) {
        // A short write sets no errno, so it is reported as a full disk. The code is taken before
        // the cut, which may change errno.
        const int err = n < 0 ? errno : ENOSPC;
        // A part of the entry may be in: back to the last whole entry.
        if (before >= 0) {
            _chsize_s(file.Fd, before);
        }
        RaiseInOutError(err, file.Name, "write to");
    }
}

} // namespace

// Opens the file without emptying it, compares it with the kept files, and only then cuts it to
// zero length. On false Fd stays -1; Error holds the reason, or 0 for an empty name, and Clash
// names the kept file that was hit.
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
    struct _stat64 before {};
    // Asked before the open, which creates a missing file; afterwards the two cases could not be
    // told apart.
    const bool existed = _stat64(name.c_str(), &before) == 0;
    // Emptied only once it is known not to be a kept file.
    const int fd = _open(name.c_str(), _O_WRONLY | _O_CREAT | _O_APPEND | _O_BINARY | _O_NOINHERIT,
                         _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        file.Error = errno;
        return false;
    }
    if (const TKeptFile* kept = KeptFileOf(file, fd)) {
        // Closed before the removal, since Windows does not delete a file that this descriptor
        // still holds open. Only a file this call created is removed.
        _close(fd);
        if (!existed) {
            _unlink(name.c_str());
        }
        file.Error = EEXIST;
        file.Clash = *kept;
        return false;
    }
    if (_chsize_s(fd, 0) != 0) {
        // Saved before _close, which may set errno itself.
        file.Error = errno;
        _close(fd);
        return false;
    }
    file.Fd = fd;
    return true;
}

// Tests by really opening, and leaves the disk as it was: a new file is removed again, an existing
// one keeps its content.
bool TextCanCreate(const std::string& name) {
    if (name.empty()) {
        return false;
    }
    // _O_EXCL makes the open fail if the file exists, so the _unlink below can only hit a file
    // made here.
    int fd = _open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd >= 0) {
        _close(fd);
        _unlink(name.c_str());
        return true;
    }
    if (errno != EEXIST) {
        return false;
    }
    fd = _open(name.c_str(), _O_WRONLY | _O_APPEND | _O_BINARY);
    if (fd < 0) {
        return false;
    }
    _close(fd);
    return true;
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
    // Cleared before the close, so that a failing close does not leave the record with a dead
    // descriptor.
    file.Fd = -1;
    if (_close(fd) != 0) {
        RaiseInOutError(errno, file.Name, "close");
    }
}

// Any file still open is closed first. After a failure no file is open and openError_ holds the
// reason.
bool TextReader::Open(const std::string& name) {
    Close();
    name_ = name;
    const int fd = _open(name.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        openError_ = errno;
        return false;
    }
    fd_ = fd;
    openError_ = 0;
    return true;
}

// Also clears the buffer position and the end mark, so the same reader can start on another file.
void TextReader::Close() {
    if (fd_ >= 0) {
        _close(fd_);
    }
    fd_ = -1;
    openError_ = 0;
    pos_ = 0;
    len_ = 0;
    end_ = false;
    awaitWriter_ = false;
}

// Replaces the buffer, so bytes not yet taken from it are lost; it is meant to be called once they
// are used up. The end is remembered, and later calls return End without reading again.
ReadState TextReader::Fill() {
    pos_ = 0;
    len_ = 0;
    if (end_) {
        return ReadState::End;
    }
    // Checked before each read, so a long replay can be stopped between two blocks. The end mark
    // stays clear, and a later call can read on.
    if (TerminationPending()) {
        return ReadState::Interrupted;
    }
    const int n = _read(fd_, buf_, sizeof buf_);
    if (n < 0) {
        Fail(errno);
    }
    if (n == 0) {
        end_ = true;
        return ReadState::End;
    }
    len_ = static_cast<std::size_t>(n);
    return ReadState::Data;
}

} // namespace tempix
