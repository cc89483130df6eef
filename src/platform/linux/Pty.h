// Pseudo-terminal pair that stands in for the receiver's serial line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tempix {

// Both ends stay open while the record lives: holding the slave open keeps
// the line up, so bytes written before a reader opens SlavePath wait in the
// slave's input queue instead of being lost or raising EIO on the master.
struct TPty {
    int Master = -1;
    int Slave = -1;
    std::string SlavePath; // e.g. /dev/pts/3
};

// Opens a new pair: posix_openpt, grantpt, unlockpt, ptsname_r; raw mode so
// that every byte value passes unchanged; close-on-exec on both ends; the
// master non-blocking. False with the failing step in error.
bool OpenPty(TPty& pty, std::string& error);

enum class PtyWriteResult { Written, Full, Failed };

// Writes one byte to the master. Full: the slave's queue holds all the
// kernel will buffer (nobody has read for a long time); the byte is not sent.
PtyWriteResult PtyWriteByte(TPty& pty, std::uint8_t value, std::string& error);

// Closes both ends (those that are open).
void ClosePty(TPty& pty);

} // namespace tempix
