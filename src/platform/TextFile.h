// Text files: the log written entry by entry, the replay file read by line.
#pragma once

#include <string>
#include <string_view>

namespace tempix {

// A text file open for writing. Every operation hands its bytes to the
// system before it returns, so each entry is in the file when the call
// ends. The record is a plain value: copies carry the descriptor along but
// only the owner ever writes or closes it.
struct TextFile {
    int Fd = -1;
    std::string Name;
};

// Creates the file empty (an existing file is emptied); false on any error,
// also for an empty name. Never raises.
bool TextCreate(TextFile& file, const std::string& name);
// Whether the file could be created for writing, leaving the disk as it
// was: an existing file keeps its content, a file made for the test is
// removed again. False on any error, also for an empty name. Never raises.
bool TextCanCreate(const std::string& name);
// Appends text without a line end. Raises EInOutError on failure.
void TextWrite(TextFile& file, std::string_view text);
// Appends text and CR LF. Raises EInOutError on failure.
void TextWriteLn(TextFile& file, std::string_view text);
// Appends CR LF alone. Raises EInOutError on failure.
void TextNewLine(TextFile& file);
// Closes the file. Raises EInOutError when the close fails.
void TextClose(TextFile& file);

// A text file open for reading line by line, with its own read buffer.
class TextReader {
public:
    TextReader() = default;
    ~TextReader();
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    // Opens the file; false with errno kept in OpenError() on failure.
    bool Open(const std::string& name);
    bool IsOpen() const { return fd_ >= 0; }
    int OpenError() const { return openError_; }
    const std::string& Name() const { return name_; }
    // True when no byte is left. Raises EInOutError when the file could not
    // be opened or a read fails.
    bool Eof();
    // Reads the next line without its CR LF or LF into line (empty at the
    // end). Raises EInOutError when the file could not be opened or a read
    // fails.
    void ReadLine(std::string& line);
    void Close();

private:
    bool Fill();
    [[noreturn]] void Fail(int err);
    int fd_ = -1;
    int openError_ = 0;
    std::string name_;
    char buf_[1 << 16];
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    bool end_ = false;
};

} // namespace tempix
