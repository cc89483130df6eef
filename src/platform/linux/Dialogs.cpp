// The replay file asked for on a Linux terminal.
#include "platform/Dialogs.h"

#include "platform/ProcessSignals.h"

#include <cstdio>
#include <unistd.h>

namespace tempix {

bool ConsoleOpenDialog::Execute(std::string& fileName) {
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

} // namespace tempix
