// Text files: the log written entry by entry, the replay file read as a stream.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tempix {

// A file that a log must never be, since creating the log would empty it
// (the replay file, the settings file); Role names it for messages.
struct TKeptFile {
    std::string Role;
    std::string Path;
};

// A symbolic link on the way to a file that is not followed: it lies in a
// folder that everybody may write to and belongs neither to this user, nor
// to the folder's owner, nor to root, so another user may have put it
// there to point the file at one of ours (what fs.protected_symlinks keeps
// the kernel from following in sticky folders such as /tmp).
struct TUnsafeLink {
    std::string Link;   // the link, with the links before it resolved
    std::string Folder; // the world-writable folder it lies in
    unsigned Owner = 0; // its owner's user id
};

// A text file open for writing. Every operation hands its bytes to the
// system before it returns, so each entry is in the file when the call
// ends, and an entry that fails is taken back out whole. The record is a
// plain value: copies carry the descriptor along but only the owner ever
// writes or closes it.
struct TextFile {
    int Fd = -1;
    std::string Name;
    // The files this one must not be; the list outlives every copy.
    const std::vector<TKeptFile>* Keep = nullptr;
    // Why the last TextCreate failed: errno, the kept file it named, or the
    // link it did not follow (then Error is EACCES).
    int Error = 0;
    TKeptFile Clash;
    TUnsafeLink Unsafe;
};

// Creates the file empty (an existing file is emptied); false on any error,
// also for an empty name, for a name of one of the kept files (the same
// file by device and inode, also through a link), which is left as it is,
// and for a name that leads through an unsafe link (also one that a link
// before it points to), which is refused before anything is opened. Other links are followed. Never
// raises, never waits (a FIFO without a reader fails at once).
bool TextCreate(TextFile& file, const std::string& name);
// Whether the file could be created for writing, leaving the disk as it
// was: an existing file keeps its content, a file made for the test is
// removed again. False on any error, also for an empty name and for a name
// that TextCreate would refuse for an unsafe link. Never raises.
bool TextCanCreate(const std::string& name);
// Appends text without a line end. Raises EInOutError on failure, also
// when the file has been removed (written on, it would only be lost).
void TextWrite(TextFile& file, std::string_view text);
// Appends text and CR LF. Raises EInOutError on failure.
void TextWriteLn(TextFile& file, std::string_view text);
// Appends CR LF alone. Raises EInOutError on failure.
void TextNewLine(TextFile& file);
// Closes the file. Raises EInOutError when the close fails.
void TextClose(TextFile& file);

// What a read of the replay file came to.
enum class ReadState : unsigned char {
    Data,        // bytes are buffered
    End,         // the file has no more
    Interrupted, // a termination signal came while waiting or reading on
};

// A text file open for reading as a stream of bytes through a buffer of a
// fixed size, so that no line, however long, is ever held whole. Opening
// never waits (a FIFO without a writer is waited for at the first read),
// and every wait and every refill gives way to a termination signal.
class TextReader {
  public:
    static constexpr std::size_t BufferSize = 1 << 16;

    TextReader() = default;
    ~TextReader();
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    // Opens the file; false with errno kept in OpenError() on failure.
    bool Open(const std::string& name);
    bool IsOpen() const { return fd_ >= 0; }
    int OpenError() const { return openError_; }
    const std::string& Name() const { return name_; }
    // Data when bytes wait in the buffer, refilling it when it is empty.
    // Raises EInOutError when the file could not be opened or a read fails.
    ReadState More();
    // The buffered bytes not yet taken.
    const char* Data() const { return buf_ + pos_; }
    std::size_t Available() const { return len_ - pos_; }
    void Take(std::size_t n) { pos_ += n; }
    void Close();

  private:
    ReadState Fill();
    [[noreturn]] void Fail(int err);
    int fd_ = -1;
    int openError_ = 0;
    std::string name_;
    char buf_[BufferSize];
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    bool end_ = false;
    bool awaitWriter_ = false;
};

} // namespace tempix
