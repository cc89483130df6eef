// The recording shell of the tests.
#include "platform/Shell.h"

#include <algorithm>

namespace tempix {

bool RecordingShell::FileExists(const std::string& path) {
    return std::find(Existing.begin(), Existing.end(), path) != Existing.end();
}

bool RecordingShell::OpenDocument(const std::string& path) {
    if (CannotOpen) {
        return false;
    }
    Opened.push_back(path);
    return true;
}

} // namespace tempix
