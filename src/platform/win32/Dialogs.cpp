// The replay file asked for on the Windows console.
#include <io.h>

#include <cstdio>

#include "platform/Dialogs.h"

namespace tempix {

bool ConsoleOpenDialog::Execute(std::string& fileName) {
    // Without a console nobody can answer: that is a cancel.
    if (_isatty(_fileno(stdin)) == 0) {
        return false;
    }
    std::fputs("Replay file: ", stderr);
    std::fflush(stderr);
    std::string answer;
    ReadConsoleLine(stdin, answer);
    if (answer.empty()) {
        return false;
    }
    fileName = answer;
    return true;
}

} // namespace tempix
