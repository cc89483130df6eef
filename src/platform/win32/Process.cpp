// The console's Ctrl+C and close events, the monotonic clock, and the named mutex "Tempix".
#include <windows.h>

#include <atomic>

#include "platform/InstanceLock.h"
#include "platform/PortSleep.h"
#include "platform/ProcessSignals.h"

namespace tempix {

namespace {

// The console calls its handler on a thread of its own, with no context:
// what it saw goes through this one flag and event of the process.
std::atomic<int> pendingEvent{-1};
HANDLE wakeEvent = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event) {
    pendingEvent.store(static_cast<int>(event));
    if (wakeEvent != nullptr) {
        SetEvent(wakeEvent);
    }
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // The process ends when the handler returns: give the driver's
        // loop the time to close the normal way first.
        Sleep(4000);
    }
    return TRUE;
}

} // namespace

std::int64_t MonotonicNs() {
    LARGE_INTEGER now{};
    LARGE_INTEGER freq{};
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&freq);
    const std::int64_t f = freq.QuadPart;
    return now.QuadPart / f * 1'000'000'000 + now.QuadPart % f * 1'000'000'000 / f;
}

bool TerminationPending() {
    return pendingEvent.load() >= 0;
}

int OpenTerminationSignalFd() {
    return -1;
}

bool WaitReadable(int /*fd*/) {
    return !TerminationPending();
}

TerminationSignals::TerminationSignals() {
    if (wakeEvent == nullptr) {
        wakeEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    }
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool TerminationSignals::Pending() {
    const int event = pendingEvent.exchange(-1);
    if (event < 0) {
        return false;
    }
    last_ = event;
    return true;
}

bool TerminationSignals::SleepUntil(std::int64_t deadlineNs) {
    for (;;) {
        if (TerminationPending()) {
            return true;
        }
        const std::int64_t left = deadlineNs - MonotonicNs();
        if (left <= 0) {
            return false;
        }
        const std::int64_t ms = left / 1'000'000 + 1;
        WaitForSingleObject(wakeEvent, ms > 0x7fffffff ? INFINITE : static_cast<DWORD>(ms));
    }
}

// The Windows loop polls the port at each tick: no wait on a descriptor.
PortSleep::PortSleep(TerminationSignals& terminations, ReadableSource& source)
    : signals_(terminations), source_(source) {}
PortSleep::~PortSleep() = default;
bool PortSleep::SleepUntil(std::int64_t deadlineNs) {
    return signals_.SleepUntil(deadlineNs);
}

// A named mutex in the session's namespace: the system drops it when the
// process ends, however it ends.
InstanceLock::InstanceLock(const std::string& name) {
    place_.File = name;
}

InstanceLock::~InstanceLock() {
    Release();
}

bool InstanceLock::Acquire() {
    if (mutex_ != nullptr) {
        return true;
    }
    HANDLE m = CreateMutexA(nullptr, TRUE, place_.File.c_str());
    const DWORD err = GetLastError();
    if (m == nullptr) {
        lastError_ = static_cast<int>(err);
        problem_ = "cannot create the mutex \"" + place_.File + "\"";
        return false;
    }
    if (err == ERROR_ALREADY_EXISTS) {
        CloseHandle(m);
        return false;
    }
    mutex_ = m;
    return true;
}

void InstanceLock::Release() {
    if (mutex_ != nullptr) {
        ReleaseMutex(mutex_);
        CloseHandle(mutex_);
        mutex_ = nullptr;
    }
}

} // namespace tempix
