// Writing every byte to a descriptor, however the kernel splits the write.
#pragma once

#include <string_view>

#include <sys/uio.h>

namespace tempix {

// Hands every byte of the pieces to the system, retrying short and
// interrupted writes; false with errno set when a write fails (EIO when it
// makes no progress). The pieces are used up on the way.
bool WriteAll(int fd, iovec* iov, int count);
bool WriteAll(int fd, std::string_view text);

} // namespace tempix
