// Dialog backends without a window toolkit: fixed answers and the console.
#include "platform/Dialogs.h"

#include "platform/ProcessSignals.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace tempix {

bool FixedOpenDialog::Execute(std::string& fileName)
{
    ++calls_;
    if (!confirm_) {
        return false;
    }
    fileName = path_;
    return true;
}

bool ReadConsoleLine(std::FILE* in, std::string& line)
{
    char* buffer = nullptr;
    std::size_t capacity = 0;
    const ssize_t length = ::getline(&buffer, &capacity, in);
    line.clear();
    if (length > 0) {
        line.assign(buffer, static_cast<std::size_t>(length));
    }
    std::free(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    return length >= 0;
}

bool ConsoleOpenDialog::Execute(std::string& fileName)
{
    // Without a terminal nobody can answer (a service, a pipe): that is a
    // cancel, not a wait for input that never comes.
    if (::isatty(STDIN_FILENO) == 0) {
        return false;
    }
    std::fputs("Replay file: ", stderr);
    std::fflush(stderr);
    // A termination signal while the question is open is a cancel: the
    // driver then closes the normal way.
    if (!WaitReadable(STDIN_FILENO)) {
        std::fputc('\n', stderr);
        return false;
    }

    std::string answer;
    ReadConsoleLine(stdin, answer);
    if (answer.empty()) {
        return false;
    }
    fileName = answer;
    return true;
}

void ConsoleMessageBox::Show(const std::string& text, const std::string& caption, MessageIcon)
{
    // One write of the whole line so it is not interleaved with other output.
    const std::string line = caption + ": " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace tempix
