// Tick count, system clock and time zone through the Win32 calls.
#include <windows.h>

#include "platform/win32/Win32Platform.h"

namespace tempix {

namespace {

constexpr std::size_t kMaxZoneName = 32;

tempix::SYSTEMTIME FromWin(const ::SYSTEMTIME& w) {
    tempix::SYSTEMTIME t;
    t.Year = w.wYear;
    t.Month = w.wMonth;
    t.DayOfWeek = w.wDayOfWeek;
    t.Day = w.wDay;
    t.Hour = w.wHour;
    t.Minute = w.wMinute;
    t.Second = w.wSecond;
    t.Milliseconds = w.wMilliseconds;
    return t;
}

::SYSTEMTIME ToWin(const tempix::SYSTEMTIME& t) {
    ::SYSTEMTIME w{};
    w.wYear = t.Year;
    w.wMonth = t.Month;
    w.wDayOfWeek = t.DayOfWeek;
    w.wDay = t.Day;
    w.wHour = t.Hour;
    w.wMinute = t.Minute;
    w.wSecond = t.Second;
    w.wMilliseconds = t.Milliseconds;
    return w;
}

// Setting the clock needs the privilege enabled in the process's token,
// not only granted to the user.
bool EnableSystemTimePrivilege() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        return false;
    }
    TOKEN_PRIVILEGES p{};
    p.PrivilegeCount = 1;
    p.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    bool ok = LookupPrivilegeValueA(nullptr, SE_SYSTEMTIME_NAME, &p.Privileges[0].Luid) &&
              AdjustTokenPrivileges(token, FALSE, &p, 0, nullptr, nullptr) &&
              GetLastError() == ERROR_SUCCESS; // not ERROR_NOT_ALL_ASSIGNED
    CloseHandle(token);
    return ok;
}

} // namespace

std::uint32_t Win32TickClock::GetTickCount() {
    return ::GetTickCount();
}

tempix::SYSTEMTIME Win32SystemClock::GetSystemTime() {
    ::SYSTEMTIME w{};
    ::GetSystemTime(&w);
    return FromWin(w);
}

bool Win32SystemClock::SetSystemTime(const tempix::SYSTEMTIME& utc) {
    if (!IsValidTime(utc)) {
        return false;
    }
    // Without the privilege SetSystemTime fails with error 1314, which is
    // the failed setting the driver reports.
    EnableSystemTimePrivilege();
    const ::SYSTEMTIME w = ToWin(utc);
    return ::SetSystemTime(&w) != 0;
}

tempix::SYSTEMTIME Win32SystemClock::GetLocalTime() {
    ::SYSTEMTIME w{};
    ::GetLocalTime(&w);
    return FromWin(w);
}

std::string Win32SystemClock::TimeZoneName() {
    return LocalZoneName();
}

std::string LocalZoneName() {
    TIME_ZONE_INFORMATION zone{};
    GetTimeZoneInformation(&zone);
    char name[64] = {};
    WideCharToMultiByte(CP_ACP, 0, zone.StandardName, -1, name, sizeof name - 1, nullptr, nullptr);
    std::string text = name;
    if (text.size() > kMaxZoneName) {
        text.resize(kMaxZoneName);
    }
    return text;
}

// The system's zone and its rules for that year.
tempix::SYSTEMTIME EpochMsToLocal(std::int64_t ms) {
    const ::SYSTEMTIME utc = ToWin(EpochMsToUtc(ms));
    ::SYSTEMTIME local{};
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
        return EpochMsToUtc(ms);
    }
    return FromWin(local);
}

} // namespace tempix
