// Linux serial port: open, lock, raw 8N1 at any rate through termios2, count and read bytes.
#include "platform/linux/LinuxSerialPort.h"

// termios2 and BOTHER come from the kernel's own headers; <termios.h>
// declares a different struct termios and must not be mixed with them.
#include <asm/ioctls.h>
#include <asm/termbits.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace tempix {

namespace {

std::string ErrorText(int err) {
    return std::strerror(err);
}

// Whether the terminal behind fd has hung up: a pulled-out USB adapter or a
// closed pseudo-terminal master.
bool HungUp(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Handles are the descriptor plus one, so that 0 never names an open port.
std::uint32_t HandleOf(int fd) {
    return static_cast<std::uint32_t>(fd) + 1U;
}

} // namespace

const char* ClampingDriverReason(const std::string& driver) {
    // Each of these takes a rate it cannot produce and runs at another one,
    // and the rate read back does not always show it. Ports of ch341 chips
    // name their driver ch341-uart in sysfs (ch341 is the USB interface's).
    if (driver == "ch341" || driver == "ch341-uart")
        return "reads back the rate asked for but runs at another one (28 baud runs at 46)";
    if (driver == "cp210x")
        return "replaces a rate it cannot produce by the nearest one it can";
    if (driver == "pl2303")
        return "falls back to 9600 baud on newer chips for rates it cannot produce";
    if (driver == "ftdi_sio")
        return "cannot go below 183 baud";
    return nullptr;
}

LinuxSerialPort::LinuxSerialPort(PortMap map, std::string sysRoot, PaceClock* clock)
    : map_(std::move(map)), sysRoot_(std::move(sysRoot)), clock_(clock != nullptr ? *clock : ownClock_) {}

LinuxSerialPort::~LinuxSerialPort() {
    for (const OpenHandle& h : open_)
        Release(h.Fd);
}

// Opens the device for this program alone; -1 with the reason in
// lastError_ otherwise.
int LinuxSerialPort::OpenLocked(const std::string& label, const std::string& path) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // EBUSY: another opener set TIOCEXCL and this program is not root.
        const int err = errno;
        lastError_ =
            label + (err == EBUSY ? ": in use by another program" : ": cannot open: " + ErrorText(err));
        return -1;
    }
    // flock first: it holds against root too, and only after it succeeded
    // may this program touch the exclusive flag of the terminal.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        lastError_ =
            label + (err == EWOULDBLOCK ? ": in use by another program" : ": cannot lock: " + ErrorText(err));
        ::close(fd);
        return -1;
    }
    // A program that holds the port through TIOCEXCL alone does not stop
    // root from opening it; its flag still says the port is taken.
    int exclusive = 0;
    if (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0) {
        lastError_ = label + ": in use by another program (held exclusively)";
        ::close(fd);
        return -1;
    }
    if (::ioctl(fd, TIOCEXCL) != 0) {
        const int err = errno;
        lastError_ =
            label + (err == ENOTTY ? ": not a serial port" : ": cannot take the port: " + ErrorText(err));
        ::close(fd);
        return -1;
    }
    return fd;
}

// Gives the port back. The exclusive flag is cleared by hand: a
// pseudo-terminal keeps it after the last close while its master is open,
// which would lock out every later opener that is not root.
void LinuxSerialPort::Release(int fd) {
    ::ioctl(fd, TIOCNXCL);
    ::close(fd); // also drops the flock
}

bool LinuxSerialPort::PortExists(const std::string& name) {
    const std::string path = map_.DevicePath(name);
    if (path.empty()) {
        lastError_ = "\"" + name + "\" is no port name (COM1 to COM20)";
        return false;
    }
    const int fd = OpenLocked(name + " (" + path + ")", path);
    if (fd < 0)
        return false;
    Release(fd);
    return true;
}

std::string LinuxSerialPort::PortLabel(const std::string& name) const {
    const std::string path = map_.DevicePath(name);
    return path.empty() ? name : name + " (" + path + ")";
}

void LinuxSerialPort::OpenPort(std::uint32_t& handle, const std::string& name, std::int32_t baud,
                               std::uint8_t& failed, bool raiseDtr) {
    failed = 1;
    const std::string path = map_.DevicePath(name);
    if (path.empty()) {
        lastError_ = "\"" + name + "\" is no port name (COM1 to COM20)";
        return;
    }
    const std::string label = PortLabel(name);
    const std::string driver = DriverOf(sysRoot_, TtyNameOf(path));
    if (const char* why = ClampingDriverReason(driver)) {
        lastError_ = label + ": refused: the adapter's driver " + driver + " " + why +
                     "; the receiver needs an adapter that runs at " + std::to_string(baud) + " baud";
        return;
    }
    // One open does what a test-open followed by a second open would: the
    // port is taken for good or not at all, and DTR is raised only once.
    const int fd = OpenLocked(label, path);
    if (fd < 0)
        return;
    // A refused setting closes the port again: the callers treat a failed
    // open as a closed port and would never close it, so it would stay taken.
    if (!SetLine(fd, label, baud, raiseDtr)) {
        Release(fd);
        return;
    }
    CheckFifo(label, TtyNameOf(path), baud);
    open_.push_back({fd, false, label});
    handle = HandleOf(fd);
    failed = 0;
}

bool LinuxSerialPort::SetLine(int fd, const std::string& label, std::int32_t baud, bool raiseDtr) {
    if (baud <= 0) {
        lastError_ = label + ": bit rate " + std::to_string(baud) + " is not valid";
        return false;
    }
    termios2 t{};
    if (::ioctl(fd, TCGETS2, &t) != 0) {
        const int err = errno;
        lastError_ = label + (err == ENOTTY ? ": not a serial port"
                                            : ": cannot read the line settings: " + ErrorText(err));
        return false;
    }
    // Raw 8N1: no line editing, echo, signals, output processing,
    // translation, stripping, software or hardware flow control.
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHOE | ECHOK | ECHONL | ISIG | IEXTEN);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_iflag &= ~static_cast<tcflag_t>(ISTRIP | IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR);
    // The minute marker is a pulse longer than a character: it ends in a
    // framing error or a break, which the terminal delivers as the byte 0x00
    // only while these are all clear. Ignoring (IGNBRK, IGNPAR), turning into
    // a signal (BRKINT), marking (PARMRK) or checking (INPCK) would drop or
    // alter that byte and lose the marker.
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | IGNPAR | PARMRK | INPCK);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CREAD | CLOCAL;
    // Any rate in both directions (28 baud has no B constant).
    t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    const auto rate = static_cast<speed_t>(baud);
    t.c_ispeed = rate;
    t.c_ospeed = rate;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (::ioctl(fd, TCSETS2, &t) != 0) {
        lastError_ = label + ": the driver refused the line settings: " + ErrorText(errno);
        return false;
    }
    // The driver answers with the rate it really set.
    termios2 back{};
    if (::ioctl(fd, TCGETS2, &back) != 0) {
        lastError_ = label + ": cannot read the line settings back: " + ErrorText(errno);
        return false;
    }
    if (back.c_ospeed != rate || back.c_ispeed != rate) {
        lastError_ = label + ": the driver did not take " + std::to_string(baud) + " baud (it set " +
                     std::to_string(back.c_ospeed) + " out, " + std::to_string(back.c_ispeed) + " in)";
        return false;
    }
    // The kernel raises DTR and RTS on open. The receiver is powered from DTR
    // and RTS stays low (the other way round when DTR is not to be raised).
    // A pseudo-terminal has no modem lines and says so with ENOTTY or EINVAL.
    int low = raiseDtr ? TIOCM_RTS : TIOCM_DTR;
    int high = raiseDtr ? TIOCM_DTR : TIOCM_RTS;
    const bool linesSet = (::ioctl(fd, TIOCMBIC, &low) == 0 || errno == ENOTTY || errno == EINVAL) &&
                          (::ioctl(fd, TIOCMBIS, &high) == 0 || errno == ENOTTY || errno == EINVAL);
    if (!linesSet)
        lastError_ = label + ": cannot set the modem lines: " + ErrorText(errno);
    return linesSet;
}

void LinuxSerialPort::ClosePort(std::uint32_t handle) {
    const auto it = std::find_if(open_.begin(), open_.end(),
                                 [&](const OpenHandle& h) { return HandleOf(h.Fd) == handle; });
    if (it == open_.end())
        return; // not ours: never close a descriptor someone else owns
    Release(it->Fd);
    open_.erase(it);
}

const LinuxSerialPort::OpenHandle* LinuxSerialPort::Find(std::uint32_t handle) const {
    for (const OpenHandle& h : open_)
        if (HandleOf(h.Fd) == handle)
            return &h;
    return nullptr;
}

LinuxSerialPort::OpenHandle* LinuxSerialPort::Find(std::uint32_t handle) {
    return const_cast<OpenHandle*>(std::as_const(*this).Find(handle));
}

bool LinuxSerialPort::Vanished() const {
    return std::any_of(open_.begin(), open_.end(), [](const OpenHandle& h) { return h.Gone; });
}

bool LinuxSerialPort::Vanished(std::uint32_t handle) const {
    const OpenHandle* h = Find(handle);
    return h != nullptr && h->Gone;
}

// Counts a run-time failure (err 0: a call that found nothing but set no
// error code) and tells whether the device went away.
void LinuxSerialPort::RunFailure(OpenHandle& h, int err, const char* what) {
    ++failures_;
    if (err == EIO || err == ENXIO || err == ENODEV || HungUp(h.Fd)) {
        h.Gone = true;
        lastError_ =
            h.Label + ": the device is gone" + (err != 0 ? " (" + ErrorText(err) + ")" : std::string());
        return;
    }
    lastError_ = h.Label + ": " + what + (err != 0 ? ": " + ErrorText(err) : std::string());
}

std::uint32_t LinuxSerialPort::BytesWaiting(std::uint32_t handle) {
    OpenHandle* h = Find(handle);
    if (h == nullptr || h->Gone)
        return 0;
    int count = 0;
    const auto queued = static_cast<std::uint32_t>(h->Queue->Size());
    if (queued > 0) {
        // Bytes already taken count first; a device that hangs up behind
        // them is found once they are used up.
        if (::ioctl(h->Fd, FIONREAD, &count) != 0 || count < 0)
            count = 0;
        return queued + static_cast<std::uint32_t>(count);
    }
    if (::ioctl(h->Fd, FIONREAD, &count) != 0) {
        RunFailure(*h, errno, "cannot count the waiting bytes");
        return 0;
    }
    // An empty queue is the usual answer; only then is it worth asking
    // whether the device is still there.
    if (count == 0 && HungUp(h->Fd)) {
        RunFailure(*h, 0, "");
        return 0;
    }
    // The whole count: keeping only its low 8 bits would leave a backlog of
    // 256 bytes queued for good, and the driver that far behind the signal.
    return count > 0 ? static_cast<std::uint32_t>(count) : 0U;
}

std::uint8_t LinuxSerialPort::ReadPortByte(std::uint32_t handle) {
    OpenHandle* h = Find(handle);
    if (h == nullptr || h->Gone)
        return 0;
    if (!h->Queue->Empty())
        return h->Queue->Pop(lastArrivalNs_);
    unsigned char byte = 0;
    ssize_t got = 0;
    do {
        got = ::read(h->Fd, &byte, 1);
    } while (got < 0 && errno == EINTR);
    if (got == 1) {
        lastArrivalNs_ = clock_.RealtimeNs();
        return byte;
    }
    // With VMIN and VTIME 0 a live terminal reads 0 bytes when none is
    // waiting, just as a hung-up one does; RunFailure tells them apart.
    const int err = got == 0 ? 0 : errno;
    RunFailure(*h, err, err == 0 || err == EAGAIN ? "no byte to read" : "reading failed");
    return 0;
}

int LinuxSerialPort::WaitFd() {
    for (const OpenHandle& h : open_)
        if (!h.Gone)
            return h.Fd;
    return -1;
}

bool LinuxSerialPort::TakeArrived() {
    for (OpenHandle& h : open_)
        if (!h.Gone)
            return h.Queue->Fill(h.Fd, clock_) == ArrivalQueue::FillResult::Took;
    return false;
}

// A 16550's receive FIFO with a trigger level above 1 holds a lone byte
// until its receive timeout, four character times; at one byte a second
// the bytes come late or in bunches. Set to 1 where the system lets this
// program; otherwise say what it costs and how to fix it.
void LinuxSerialPort::CheckFifo(const std::string& label, const std::string& tty, std::int32_t baud) {
    fifoNotice_.clear();
    if (tty.empty() || tty == "." || tty == "..")
        return;
    const std::string file = sysRoot_ + "/class/tty/" + tty + "/rx_trig_bytes";
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    char text[32] = {};
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    const long found = got > 0 ? std::strtol(text, nullptr, 10) : 0;
    if (found <= 0) {
        fifoNotice_ = label + ": cannot read the receive FIFO trigger level in " + file;
        return;
    }
    if (found == 1) {
        fifoNotice_ = label + ": receive FIFO trigger level 1 byte";
        return;
    }
    const int out = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    const int err = out < 0 ? errno : 0;
    bool set = false;
    if (out >= 0) {
        set = ::write(out, "1\n", 2) == 2;
        ::close(out);
    }
    const std::string was = std::to_string(found);
    if (set) {
        fifoNotice_ = label + ": receive FIFO trigger level was " + was + " bytes, set to 1";
        return;
    }
    const long delayMs = baud > 0 ? 4L * 10L * 1000L / baud : 0;
    fifoNotice_ = label + ": receive FIFO trigger level is " + was + " bytes" +
                  (err != 0 ? " (cannot change it: " + ErrorText(err) + ")" : std::string()) +
                  "; a single byte waits up to " + std::to_string(delayMs) +
                  " ms (the receive timeout, four characters) before it is delivered, and bytes "
                  "may come in bunches; fix: echo 1 > " +
                  file;
}

} // namespace tempix
