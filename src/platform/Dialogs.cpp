// Dialogs without a window toolkit: fixed answers, and the console.
#include "platform/Dialogs.h"

#include <cstdio>

namespace tempix {

bool FixedOpenDialog::Execute(std::string& fileName) {
    ++calls_;
    if (!confirm_) {
        return false;
    }
    fileName = path_;
    return true;
}

bool ReadConsoleLine(std::FILE* in, std::string& line) {
    line.clear();
    int c = 0;
    bool any = false;
    while ((c = std::fgetc(in)) != EOF) {
        any = true;
        if (c == '\n') {
            break;
        }
        line.push_back(static_cast<char>(c));
    }
    while (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return any;
}

void ConsoleMessageBox::Show(const std::string& text, const std::string& caption, MessageIcon) {
    // One write of the whole line so it is not interleaved with other output.
    const std::string line = caption + ": " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace tempix
