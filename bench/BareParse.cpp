// The floor for replay speed: a bare parser of the log format that does the
// least a replay must do with every byte of the file.
//
// It reads the file in 64 KiB blocks and runs a per-byte state machine over
// them: decimal values ended by ',', text lines ("*" up to LF) skipped, CR
// and LF ignored. It sums the values, counts the zeros (minute markers) and
// the minutes of exactly 60 values between two markers, and prints them so
// that nothing of the work can be optimised away.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bare-parse FILE\n");
        return 2;
    }
    const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "bare-parse: %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    enum : std::uint8_t { LineStart, InValue, InText } state = LineStart;
    std::uint32_t value = 0;
    bool haveDigit = false;
    std::uint64_t sum = 0;
    std::uint64_t values = 0;
    std::uint64_t markers = 0;
    std::uint64_t fullMinutes = 0;
    std::uint64_t sinceMarker = 0;
    static unsigned char block[64 * 1024];
    for (;;) {
        const ssize_t got = read(fd, block, sizeof block);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            std::fprintf(stderr, "bare-parse: %s: %s\n", argv[1], std::strerror(errno));
            return 1;
        }
        if (got == 0) {
            break;
        }
        for (ssize_t i = 0; i < got; ++i) {
            const unsigned char c = block[i];
            if (state == InText) {
                if (c == '\n') {
                    state = LineStart;
                }
                continue;
            }
            if (c >= '0' && c <= '9') {
                value = value * 10 + (c - '0');
                haveDigit = true;
                state = InValue;
            } else if (c == ',') {
                if (haveDigit) {
                    sum += value;
                    ++values;
                    if (value == 0) {
                        fullMinutes += sinceMarker == 60 ? 1 : 0;
                        ++markers;
                        sinceMarker = 0;
                    }
                    ++sinceMarker;
                }
                value = 0;
                haveDigit = false;
            } else if (c == '*' && state == LineStart) {
                state = InText;
            } else if (c == '\n') {
                state = LineStart;
            }
        }
    }
    close(fd);
    std::printf("values %llu sum %llu markers %llu minutes %llu\n", static_cast<unsigned long long>(values),
                static_cast<unsigned long long>(sum), static_cast<unsigned long long>(markers),
                static_cast<unsigned long long>(fullMinutes));
    return 0;
}
