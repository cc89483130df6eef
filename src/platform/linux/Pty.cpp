// Pseudo-terminal backend: posix_openpt and friends, raw termios.
#include "platform/linux/Pty.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace tempix {

namespace {

bool Fail(TPty& pty, std::string& error, const char* step) {
    error = std::string(step) + ": " + std::strerror(errno);
    const int saved = errno;
    ClosePty(pty);
    errno = saved;
    return false;
}

} // namespace

bool OpenPty(TPty& pty, std::string& error) {
    ClosePty(pty);
    pty.Master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (pty.Master < 0) {
        return Fail(pty, error, "posix_openpt");
    }
    if (grantpt(pty.Master) != 0) {
        return Fail(pty, error, "grantpt");
    }
    if (unlockpt(pty.Master) != 0) {
        return Fail(pty, error, "unlockpt");
    }
    char name[128];
    if (ptsname_r(pty.Master, name, sizeof name) != 0) {
        return Fail(pty, error, "ptsname_r");
    }
    pty.SlavePath = name;
    // The line settings of a pair live on its slave side; set through the
    // master they hold before anybody else opens the slave.
    termios tio{};
    if (tcgetattr(pty.Master, &tio) != 0) {
        return Fail(pty, error, "tcgetattr");
    }
    cfmakeraw(&tio);
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (tcsetattr(pty.Master, TCSANOW, &tio) != 0) {
        return Fail(pty, error, "tcsetattr");
    }
    pty.Slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (pty.Slave < 0) {
        return Fail(pty, error, (std::string("open ") + name).c_str());
    }
    const int flags = fcntl(pty.Master, F_GETFL);
    if (flags < 0 || fcntl(pty.Master, F_SETFL, flags | O_NONBLOCK) != 0) {
        return Fail(pty, error, "fcntl O_NONBLOCK");
    }
    return true;
}

PtyWriteResult PtyWriteByte(TPty& pty, std::uint8_t value, std::string& error) {
    for (;;) {
        const ssize_t n = write(pty.Master, &value, 1);
        if (n == 1) {
            return PtyWriteResult::Written;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return PtyWriteResult::Full;
        }
        error = std::string("write to pseudo-terminal ") + pty.SlavePath + ": " +
                (n < 0 ? std::strerror(errno) : "nothing written");
        return PtyWriteResult::Failed;
    }
}

void ClosePty(TPty& pty) {
    if (pty.Slave >= 0) {
        close(pty.Slave);
        pty.Slave = -1;
    }
    if (pty.Master >= 0) {
        close(pty.Master);
        pty.Master = -1;
    }
}

} // namespace tempix
