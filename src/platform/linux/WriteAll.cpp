// Writing every byte to a descriptor, however the kernel splits the write.
#include "platform/linux/WriteAll.h"

#include <cerrno>

#include <unistd.h>

namespace tempix {

bool WriteAll(int fd, iovec* iov, int count) {
    while (count > 0) {
        const ssize_t n = ::writev(fd, iov, count);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            // No progress on a non-empty write: report it rather than spin.
            errno = EIO;
            return false;
        }
        auto left = static_cast<std::size_t>(n);
        while (count > 0 && left >= iov->iov_len) {
            left -= iov->iov_len;
            ++iov;
            --count;
        }
        if (count > 0) {
            iov->iov_base = static_cast<char*>(iov->iov_base) + left;
            iov->iov_len -= left;
        }
        // Skip empty pieces so that a finished write is not retried.
        while (count > 0 && iov->iov_len == 0) {
            ++iov;
            --count;
        }
    }
    return true;
}

bool WriteAll(int fd, std::string_view text) {
    iovec piece{const_cast<char*>(text.data()), text.size()};
    return text.empty() || WriteAll(fd, &piece, 1);
}

} // namespace tempix
