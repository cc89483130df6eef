// Test helper: calls LinuxSystemClock::SetSystemTime once and prints the result.
//
//   settime_probe fake Y M D h m s ms   with the fake clock_settime preloaded
//   settime_probe nocap                 without CAP_SYS_TIME, at the current time
//
// Prints "result=<0|1> errno=<n>". Before calling, it makes sure the call
// cannot set the real clock: in "fake" mode clock_settime must resolve to the
// preloaded library; in "nocap" mode the process must lack CAP_SYS_TIME.
// Otherwise it exits with 3 and calls nothing.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <string>

#include "platform/SystemClock.h"

namespace {

constexpr int kCapSysTime = 25;

bool FakeInFront() {
    void* marker = dlsym(RTLD_DEFAULT, "tempix_fake_settime_loaded");
    void* settime = dlsym(RTLD_DEFAULT, "clock_settime");
    if (marker == nullptr || settime == nullptr) {
        return false;
    }
    Dl_info markerInfo{};
    Dl_info settimeInfo{};
    return dladdr(marker, &markerInfo) != 0 && dladdr(settime, &settimeInfo) != 0 &&
           markerInfo.dli_fbase == settimeInfo.dli_fbase;
}

// Reads CapEff from /proc; an unreadable status counts as "has it".
bool HasSysTime() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("CapEff:", 0) == 0) {
            const unsigned long long caps = std::strtoull(line.c_str() + 7, nullptr, 16);
            return ((caps >> kCapSysTime) & 1u) != 0;
        }
    }
    return true;
}

int Report(bool result, int error) {
    std::printf("result=%d errno=%d\n", result ? 1 : 0, error);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    tempix::LinuxSystemClock clock;
    if (argc == 9 && std::strcmp(argv[1], "fake") == 0) {
        if (!FakeInFront()) {
            std::fprintf(stderr, "settime_probe: the fake clock_settime is not in front; not calling\n");
            return 3;
        }
        tempix::SYSTEMTIME t;
        std::uint16_t* fields[] = {&t.Year, &t.Month, &t.Day, &t.Hour, &t.Minute, &t.Second, &t.Milliseconds};
        for (int i = 0; i < 7; ++i) {
            *fields[i] = static_cast<std::uint16_t>(std::strtoul(argv[2 + i], nullptr, 10));
        }
        errno = 0;
        const bool ok = clock.SetSystemTime(t);
        return Report(ok, errno);
    }
    if (argc == 2 && std::strcmp(argv[1], "nocap") == 0) {
        if (HasSysTime() || dlsym(RTLD_DEFAULT, "tempix_fake_settime_loaded") != nullptr) {
            std::fprintf(stderr, "settime_probe: CAP_SYS_TIME still held or fake loaded; not calling\n");
            return 3;
        }
        // The current time: were the refusal ever not to happen, the clock
        // would not move.
        const tempix::SYSTEMTIME now = clock.GetSystemTime();
        errno = 0;
        const bool ok = clock.SetSystemTime(now);
        return Report(ok, errno);
    }
    std::fprintf(stderr, "usage: settime_probe fake Y M D h m s ms | settime_probe nocap\n");
    return 2;
}
