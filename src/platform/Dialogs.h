// Modal things the driver asks the user for: a file to open, a message.
#pragma once

#include <cstdio>
#include <string>

namespace tempix {

// An open-file dialog: true with the chosen path, false when cancelled.
class OpenDialog {
  public:
    virtual ~OpenDialog() = default;
    virtual bool Execute(std::string& fileName) = 0;
};

enum class MessageIcon { None, Error, Information };

// A message box (MessageBoxA on Windows, whose <windows.h> makes the name
// MessageBox a macro).

class UserMessageBox {
  public:
    virtual ~UserMessageBox() = default;
    virtual void Show(const std::string& text, const std::string& caption, MessageIcon icon) = 0;
};

// Reads one line of what a user typed, without its line end; false when
// the input had ended before it.
bool ReadConsoleLine(std::FILE* in, std::string& line);

// A dialog with a fixed answer: a path given in advance, or a cancel.
class FixedOpenDialog final : public OpenDialog {
  public:
    FixedOpenDialog(bool confirm, std::string path) : confirm_(confirm), path_(std::move(path)) {}
    bool Execute(std::string& fileName) override;
    int Calls() const { return calls_; }

  private:
    bool confirm_;
    std::string path_;
    int calls_ = 0;
};

// Asks for the path on the terminal; a cancel when standard input is not a
// terminal or the answer is empty.
class ConsoleOpenDialog final : public OpenDialog {
  public:
    bool Execute(std::string& fileName) override;
};

// Writes "caption: text" to standard error.
class ConsoleMessageBox final : public UserMessageBox {
  public:
    void Show(const std::string& text, const std::string& caption, MessageIcon icon) override;
};

} // namespace tempix
