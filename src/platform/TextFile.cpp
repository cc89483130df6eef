// The replay reader's buffer and errors, the same on every system; the
// system's opens, reads and closes are in linux/ and win32/.
#include "platform/TextFile.h"

#include <cerrno>

#include "platform/EInOutError.h"

namespace tempix {

TextReader::~TextReader() {
    Close();
}

void TextReader::Fail(int err) {
    if (fd_ < 0 && err != 0) {
        RaiseInOutError(err, name_, "open");
    }
    RaiseInOutError(err != 0 ? err : EBADF, name_, "read");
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
